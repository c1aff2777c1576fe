#pragma once

#include <cstdlib>
#include <string>

namespace Kestovar::Testing
{

// Sets an environment variable (or removes it, for a null value) for the life
// of the object, then puts the old value back (or removes it when there was
// none).
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : mName(name)
    {
        if (const char* old = std::getenv(name))
        {
            mOld = old;
            mHadOld = true;
        }
        if (value)
        {
            setenv(name, value, 1);
        }
        else
        {
            unsetenv(name);
        }
    }

    ~ScopedEnv()
    {
        if (mHadOld)
        {
            setenv(mName.c_str(), mOld.c_str(), 1);
        }
        else
        {
            unsetenv(mName.c_str());
        }
    }

    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string mName;
    std::string mOld;
    bool mHadOld = false;
};

} // namespace Kestovar::Testing
