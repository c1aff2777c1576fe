#pragma once

// Counts the calls a test makes (through any code linked into it) of the GL
// state and texture functions below, so a test can check that a cache issues
// no GL call for a state that has not changed. The counted functions are
// defined in the test program itself, which puts them in front of the GL
// library's; each counts and forwards to the real one.
//
// Counted: glEnable, glDisable, glBlendFunc, glEnableClientState,
// glDisableClientState, glActiveTexture, glClientActiveTexture, glBindTexture,
// glTexEnvi, glViewport, glTexParameteri, glGenTextures, glDeleteTextures,
// glTexImage2D, glCompressedTexImage2D.

#include <string>

namespace Kestovar::Testing
{

class GLCallCounter
{
public:
    // Sets every count to 0.
    static void reset();
    // Calls of one function since the last reset.
    static int count(const std::string& function);
    // Calls of all counted functions since the last reset.
    static int total();
};

} // namespace Kestovar::Testing
