/*
 * Forks and executes a program with its standard output joined to a pipe that the parent reads.
 * Reading takes output up to the end of the pipe, and wait collects the exit status. A program
 * that cannot be executed still counts as started and exits with 127.
 */
#include "support/host/ChildProcess.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace Kestovar::Testing
{

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
{
    int fds[2];
    // Both members stay at -1, so started() is false and reads end at once.
    if (::pipe(fds) != 0)
        return;
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    mPid = ::fork();
    if (mPid == 0)
    {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    mOut = fds[0];
}

ChildProcess::~ChildProcess()
{
    if (mPid > 0 && !mReaped)
    {
        kill();
        wait();
    }
    if (mOut >= 0)
        ::close(mOut);
}

bool ChildProcess::readLine(std::string& line)
{
    line.clear();
    char c;
    while (mOut >= 0 && ::read(mOut, &c, 1) == 1)
    {
        if (c == '\n')
            return true;
        line += c;
    }
    // Text after the last line break stays in line although the result is false.
    return false;
}

std::string ChildProcess::readAll()
{
    std::string all;
    char buffer[4096];
    ssize_t n;
    while (mOut >= 0 && (n = ::read(mOut, buffer, sizeof buffer)) > 0)
        all.append(buffer, static_cast<size_t>(n));
    return all;
}

void ChildProcess::kill()
{
    if (mPid > 0)
        ::kill(mPid, SIGKILL);
}

int ChildProcess::wait()
{
    int status = 0;
    if (mPid <= 0 || ::waitpid(mPid, &status, 0) != mPid)
        return -1;
    mReaped = true;
    // Exit code 3 gives 3; death by SIGKILL gives -9.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

} // namespace Kestovar::Testing
