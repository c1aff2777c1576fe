// Paths named by level content stay inside the content roots.

#include "World/ContentRoots.h"

#include "support/engine/QuietLogs.h"

#include <gtest/gtest.h>

using namespace Ondrel;

using ContentRootsTest = Kestovar::Testing::QuietLogs;

TEST_F(ContentRootsTest, OnlyPathsBelowTheRootsPass)
{
    struct Case
    {
        const char* path;
        bool inside;
    };
    // The last entry shares its first letters with a root, so a root must match as a whole folder
    // name.
    const Case cases[] = {
        {"/Objects/spout.hs", true},         {"/Textures/dirt.jpg", true},
        {"/Levels/pack/one.png", true},      {"/Objects/", false},          // the root itself names no file
        {"/Objects/../Data/x.hs", false},                                   // parent folder
        {"/Objects/./spout.hs", false},      {"/Objects//spout.hs", false}, // empty component
        {"/Objects/a\\..\\..\\x.hs", false},                                // backslashes
        {"Objects/spout.hs", false},                                        // relative
        {"/home/player/spout.hs", false},                                   // a host path
        {"C:/Objects/spout.hs", false},      {"/Data/SN_Game.xml", false},  // another content folder
        {"/ObjectsExtra/spout.hs", false},
    };
    for (const Case& c : cases)
    {
        // Only the three roots listed here are open to this call, which is why the /Data path
        // fails.
        EXPECT_EQ(ContentRoots::checkPath(c.path, {ContentRoots::OBJECTS, ContentRoots::TEXTURES, ContentRoots::LEVELS},
                                          "test"),
                  c.inside)
            << c.path;
    }
    // The explicit length of 15 keeps the zero byte and the text after it; built from the bare
    // literal, the string would end as "/Objects/a" and the case would test nothing.
    EXPECT_FALSE(ContentRoots::isContentPath(std::string("/Objects/a\0b.hs", 15)));
    // isContentPath takes no list of roots, and a file directly under "/" passes it.
    EXPECT_TRUE(ContentRoots::isContentPath("/metaTemp.xml"));
}
