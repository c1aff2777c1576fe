// Every level the main game ships, left alone for a minute of game time and
// then dug at random for half a minute, from its own content: after every
// step each fluid particle is a finite number and no further outside the
// level than a quarter of its length, and no step takes more than a small
// multiple of the run's usual step (a watchdog for steps that grow with how
// far a particle has flown; the figures themselves are bench_soak's).

#include "SoakOndrel.h"

#include "IO/FileManager.h"
#include "Utilities/Logger.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class SoakLevels : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        mSeverity = Kestovar::Logger::mMinimalSeverityToLog;
        Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Fatal;
        mContent.addBasePath(SOAK_CONTENT_DIR, 0);
        mContent.addBasePath(SOAK_BUILT_CONTENT_DIR, 1);
        Kestovar::FileManager::getInstancePtr()->addFileHandler(60, &mContent);
    }
    void TearDown() override
    {
        Kestovar::FileManager::getInstancePtr()->removeFileHandler(&mContent);
        Kestovar::Logger::mMinimalSeverityToLog = mSeverity;
    }

    Kestovar::FileManager::FH_StandardFileSystem mContent;
    int mSeverity = 0;
};

TEST_P(SoakLevels, StaysInPlayIdleAndWhileDug)
{
    std::string error;
    std::unique_ptr<Ondrel::World> world = SoakTest::loadOndrelLevel(GetParam(), error);
    ASSERT_NE(world, nullptr) << error;
    SoakTest::SoakWorld soak = SoakTest::adapt(*world);
    Kestovar::Random digging(SoakTest::kDiggingSeed);
    for (const bool dig : {false, true})
    {
        SCOPED_TRACE(dig ? "dug" : "idle");
        const SoakTest::SoakResult run = SoakTest::soak(soak, dig ? 30 : 60, dig, digging);
        SoakTest::expectInPlay(run);
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, SoakLevels, ::testing::ValuesIn(SoakTest::levelsIn(SOAK_LEVELS_DIR)),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
