#pragma once

#include <string>

namespace Kestovar::Testing
{

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Absolute path, without a trailing '/'.
    const std::string& path() const { return mPath; }
    // path() + "/" + relative (one leading '/' of `relative` is dropped).
    std::string file(const std::string& relative) const;
    // Writes the bytes to path()/relative, creating folders on the way; returns the full path.
    std::string write(const std::string& relative, const std::string& bytes) const;

private:
    std::string mPath;
};

} // namespace Kestovar::Testing
