#pragma once

// A program a test runs as a child process, its standard output read through
// a pipe; a child still running when the test lets go of it is killed and
// reaped.

#include <string>
#include <sys/types.h>
#include <vector>

namespace Kestovar::Testing
{

class ChildProcess
{
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return mPid > 0 && mOut >= 0; }

    // The next line of output, without its line break; false at the end.
    bool readLine(std::string& line);
    // Everything it prints from now until it ends.
    std::string readAll();

    void kill();
    // The exit status, or -signal when killed.
    int wait();

private:
    pid_t mPid = -1;
    int mOut = -1;
    bool mReaped = false;
};

} // namespace Kestovar::Testing
