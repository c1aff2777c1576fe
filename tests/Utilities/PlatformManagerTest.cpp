/*
 * Checks how the platform manager turns device settings into an ordered list of file name tags,
 * and how it strips such tags from names again. Class and tier setters feed a combined flag word,
 * and the tag list follows from that word. The manager is a singleton, so changes made by one test
 * would be seen by the next.
 */
#include <gtest/gtest.h>

#include "Utilities/PlatformManager.h"

using Kestovar::PlatformManager;

namespace
{

// Only the flag word is saved and restored; the classes and tiers set by a test stay in the
// singleton.
class PlatformManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPm = PlatformManager::getInstancePtr();
        mSavedFlags = mPm->mPlatformFlags;
    }
    void TearDown() override { mPm->mPlatformFlags = mSavedFlags; }

    PlatformManager* mPm = nullptr;
    int mSavedFlags = 0;
};

TEST_F(PlatformManagerTest, TagOrderFollowsTabletAndResolutionBits)
{
    struct Case
    {
        int resolution;
        int device;
        int performance;
        int memory;
        std::vector<std::string> tags;
    };
    // Tags run from most specific to least, ending with the empty tag for the plain file. A tablet
    // lists "-HD" even at standard resolution, while a phone needs high resolution for it.
    // Performance and memory vary between rows but add no tags.
    const Case cases[] = {
        {PlatformManager::ResolutionHigh, PlatformManager::DeviceTablet, 32, 1024, {"-TabHD", "-Tab", "-HD", ""}},
        {PlatformManager::ResolutionStandard, PlatformManager::DeviceTablet, 8, 256, {"-Tab", "-HD", ""}},
        {PlatformManager::ResolutionHigh, PlatformManager::DevicePhone, 16, 512, {"-HD", ""}},
        {PlatformManager::ResolutionStandard, PlatformManager::DevicePhone, 1, 64, {""}},
    };
    for (const Case& c : cases)
    {
        mPm->setResolutionClass(c.resolution);
        mPm->setDeviceClass(c.device);
        mPm->setPerformanceTier(c.performance);
        mPm->setMemoryTier(c.memory);
        // The setters come first, because this call combines their values into the flag word
        // checked next.
        mPm->updatePlatformFlags();
        EXPECT_EQ(c.resolution | c.device | c.performance | c.memory, mPm->mPlatformFlags);
        EXPECT_EQ(c.tags, mPm->getPrioritizedPlatformTags()) << "flags " << mPm->mPlatformFlags;
    }

    // Setting the word directly bypasses the classes and tiers; with no bits set only the untagged
    // name remains.
    mPm->setPlatformFlags(0);
    EXPECT_EQ(std::vector<std::string>{""}, mPm->getPrioritizedPlatformTags());
}

TEST_F(PlatformManagerTest, StripRemovesTagsStandingJustBeforeTheExtension)
{
    struct Case
    {
        const char* name;
        const char* stripped;
    };
    // The search starts 7 characters before the dot and everything from the tag up to the dot is
    // cut. In "Big-HDx.png" the dot is at 7 and the tag at 3, so "-HDx" goes. In
    // "Levels-HD/longname.xml" the dot is at 18, so the search starts at 11, past the tag at 6.
    const Case cases[] = {
        {"Textures/Menus/Title-TabHD.png", "Textures/Menus/Title.png"},
        {"Textures/Menus/Title-HD.png", "Textures/Menus/Title.png"},
        {"Textures/Menus/Title-Tab.png", "Textures/Menus/Title.png"},
        {"Textures/Menus/Title.png", "Textures/Menus/Title.png"},
        {"Textures/Menus/Title", "Textures/Menus/Title"},
        {"a-HD.png", "a-HD.png"},                             // the dot is fewer than 7 characters in
        {"abcd-HD.png", "abcd.png"},                          // exactly 7: the window starts at 0
        {"Big-HDx.png", "Big.png"},                           // what stands between tag and dot goes too
        {"Levels-HD/longname.xml", "Levels-HD/longname.xml"}, // tag too far from the dot
        {"abcdefgh.png-HD", "abcdefgh.png-HD"},               // a tag after the dot is no variant
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.stripped, mPm->stripPlatformSpecificFilename(c.name)) << c.name;
    }
}

TEST_F(PlatformManagerTest, OnlyExactWavIsExemptFromTags)
{
    // The match is case-sensitive and covers the whole extension including its dot, so a bare
    // "wav" does not qualify.
    EXPECT_TRUE(mPm->extensionShouldBeIgnored("Audio/click.wav"));
    EXPECT_FALSE(mPm->extensionShouldBeIgnored("Audio/click.WAV"));
    EXPECT_FALSE(mPm->extensionShouldBeIgnored("Audio/click.wave"));
    EXPECT_FALSE(mPm->extensionShouldBeIgnored("Audio/music.ogg"));
    EXPECT_FALSE(mPm->extensionShouldBeIgnored("wav"));
}

TEST(PlatformManagerDefaultsTest, FreshValues)
{
    // The singleton is first created here or in the fixture above; neither
    // changes these members.
    PlatformManager* pm = PlatformManager::getInstancePtr();
    EXPECT_EQ(pm, PlatformManager::getInstancePtr());
    // Six is the length of "-TabHD", the longest tag; a longer tag would need this raised for
    // stripping to find it.
    EXPECT_EQ(6, pm->mMaxTagLength);
    EXPECT_EQ(std::set<std::string>{".wav"}, pm->mIgnoredExtensions);
    EXPECT_EQ(0, pm->mIsSimulator);
    EXPECT_FLOAT_EQ(1.0f, pm->mScreenScale);
}

} // namespace
