/*
 * Counts GL calls by defining functions with the same names as the library's, each of which adds
 * one to a table and then forwards to the real function. The wrappers at the end fill the table,
 * and the class methods read or clear it. The table is shared by the whole process and has no
 * lock, so GL calls and queries belong on one thread.
 */
#include "support/host/GLCallCounter.h"

#include <GLES/gl.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace Kestovar::Testing
{

namespace
{

std::map<std::string, int>& counts()
{
    // Built on first use, so a wrapper called during static initialisation finds a ready table.
    static std::map<std::string, int> table;
    return table;
}

template <class F>
F realFunction(const char* name)
{
    // RTLD_NEXT searches the objects loaded after this one. An ordinary lookup could find the
    // wrapper itself, which would then call itself without end.
    void* symbol = dlsym(RTLD_NEXT, name);
    if (symbol == nullptr)
    {
        std::fprintf(stderr, "GLCallCounter: no %s in the GL library\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(symbol);
}

} // namespace

void GLCallCounter::reset()
{
    counts().clear();
}

int GLCallCounter::count(const std::string& function)
{
    auto it = counts().find(function);
    // Looking up with find rather than [] keeps a question about an uncalled function from adding
    // an entry.
    return it == counts().end() ? 0 : it->second;
}

int GLCallCounter::total()
{
    int sum = 0;
    for (const auto& entry : counts())
    {
        sum += entry.second;
    }
    return sum;
}

} // namespace Kestovar::Testing

// The args parameter brings its own parentheses, so "real args" becomes a call such as real(cap).
// The real address is looked up once, on the first call of each function, and a new table entry
// starts from 0.
#define KESTOVAR_COUNTED_GL(ret, name, params, args)                                                                   \
    extern "C" GL_API ret GL_APIENTRY name params                                                                      \
    {                                                                                                                  \
        using Fn = ret(GL_APIENTRY*) params;                                                                           \
        static Fn real = Kestovar::Testing::realFunction<Fn>(#name);                                                   \
        ++Kestovar::Testing::counts()[#name];                                                                          \
        return real args;                                                                                              \
    }

// Only functions listed here are counted; for another name count() gives 0 even if it was called.
KESTOVAR_COUNTED_GL(void, glEnable, (GLenum cap), (cap))
KESTOVAR_COUNTED_GL(void, glDisable, (GLenum cap), (cap))
KESTOVAR_COUNTED_GL(void, glBlendFunc, (GLenum s, GLenum d), (s, d))
KESTOVAR_COUNTED_GL(void, glEnableClientState, (GLenum array), (array))
KESTOVAR_COUNTED_GL(void, glDisableClientState, (GLenum array), (array))
KESTOVAR_COUNTED_GL(void, glActiveTexture, (GLenum unit), (unit))
KESTOVAR_COUNTED_GL(void, glClientActiveTexture, (GLenum unit), (unit))
KESTOVAR_COUNTED_GL(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))
KESTOVAR_COUNTED_GL(void, glTexEnvi, (GLenum target, GLenum pname, GLint param), (target, pname, param))
KESTOVAR_COUNTED_GL(void, glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
KESTOVAR_COUNTED_GL(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))
KESTOVAR_COUNTED_GL(void, glGenTextures, (GLsizei n, GLuint* names), (n, names))
KESTOVAR_COUNTED_GL(void, glDeleteTextures, (GLsizei n, const GLuint* names), (n, names))
KESTOVAR_COUNTED_GL(void, glTexImage2D,
                    (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
                     GLenum format, GLenum type, const void* pixels),
                    (target, level, internalformat, width, height, border, format, type, pixels))
KESTOVAR_COUNTED_GL(void, glCompressedTexImage2D,
                    (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border,
                     GLsizei imageSize, const void* data),
                    (target, level, internalformat, width, height, border, imageSize, data))
