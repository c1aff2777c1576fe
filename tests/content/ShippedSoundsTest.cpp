// The shipped sound list against the game's code: every sound group the game
// plays or asks for is in "/Audio/sounds.xml", loops where the world starts,
// pauses and resumes it, and has as many entries as the code picks from by
// place, each of which plays. A missing group plays nothing at all.
// (Sound/SoundListTest checks that every file the list names plays.)

#include "Containers/MemberCallback.h"
#include "IO/FileManager.h"
#include "Sound/SoundManager.h"
#include "support/host/ScopedEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Kestovar::SoundManager;

namespace
{

// The groups the game's code names, with the number of entries it picks from
// by place (1 where it lets the sound manager choose). Looping groups are the
// ones the world starts, pauses and resumes.
struct Use
{
    // The number getSoundGroup and newSoundSpecific look the group up by. The numbers have gaps,
    // so a row's place in the table means nothing.
    int group;
    // A lower bound, not an exact count: group 11 needs 4 because the code picks entry 3, so a
    // fifth entry would pass and a list of three would fail.
    size_t entries;
    // Checked both ways against each entry of the group: a one-shot entry in a looping group
    // fails, and so does a looping entry in a one-shot group.
    bool loop;
    // Used only in the failure trace, to lead from a group number back to the code that plays it.
    const char* where;
};

// Kept by hand, in rising group order. The test walks these rows and nothing else, so a group the
// code starts to use goes unchecked until it gets a row here.
const Use kUses[] = {
    {0, 1, false, "digging: a tap"},
    {1, 1, true, "digging: the drag loop"},
    {10, 1, false, "goal items, pack select bounce, menu confirm, reset taps, main menu note"},
    {11, 4, false, "errors: goal items pick entries 0 and 3, the menus' wrong tune and the reset page entry 1"},
    {12, 1, false, "goal takes a particle"},
    {14, 1, false, "goal item squeak"},
    {15, 1, false, "result popup notice"},
    {20, 1, true, "flow into the goal"},
    {21, 1, false, "goal item fill, main menu water drop"},
    {30, 1, true, "algae growing"},
    {31, 1, true, "algae eaten"},
    {32, 1, true, "algae burning"},
    {42, 1, true, "fluids meeting (slot 2)"},
    {43, 1, true, "fluids meeting (slot 3)"},
    {44, 1, true, "fluids meeting (slot 4)"},
    {50, 1, false, "goal item spoiled by steam"},
    {51, 1, false, "goal item spoiled by water"},
    {52, 1, false, "goal item spoiled by mud"},
    {53, 1, false, "goal item spoiled by bad water"},
    {54, 1, false, "goal item spoiled by lava"},
    {60, 1, false, "bomb fuse"},
    {61, 1, false, "bomb explosion"},
    {70, 1, true, "spout pouring steam"},
    {71, 1, true, "spout pouring water"},
    {72, 1, true, "spout pouring mud"},
    {73, 1, true, "spout pouring bad water"},
    {74, 1, true, "spout pouring lava"},
    {80, 1, false, "spout starts: steam"},
    {81, 1, false, "spout starts: water"},
    {82, 1, false, "spout starts: mud; mud balloon bursts"},
    {83, 1, false, "spout starts: bad water"},
    {84, 1, false, "spout starts: lava"},
    {90, 1, false, "spout touched"},
    {91, 1, false, "spout let go"},
    {100, 1, false, "switch pressed"},
    {101, 1, false, "switch released"},
    {110, 1, true, "object motor"},
    {111, 1, false, "object path bump"},
    {113, 1, true, "switched platforms"},
    {120, 1, false, "result curtain, main menu curtain"},
    {121, 1, false, "result tunes"},
    {130, 1, false, "one goal filled"},
    {131, 1, false, "two goals filled"},
    {132, 1, false, "three goals filled, pack opened"},
    {140, 1, false, "button pressed"},
    {141, 1, false, "button released"},
    {142, 1, false, "age wheel"},
    {170, 1, false, "converter tapped"},
    {171, 1, false, "converter rolls"},
    {180, 1, true, "steam hiss"},
    {190, 1, false, "badge note 1"},
    {191, 1, false, "badge note 2"},
    {192, 1, false, "badge note 3"},
    {193, 1, false, "badge note 4"},
    {194, 1, false, "badge note 5"},
    {200, 1, false, "balloon let go"},
    {201, 1, true, "balloon filling"},
    {202, 1, true, "balloon steaming"},
    {203, 3, false, "balloon pop by size"},
    {204, 3, false, "balloon splash by size"},
    {205, 3, false, "balloon steam puff by size"},
    {210, 1, false, "level button unwrapped"},
    {211, 1, false, "level opened"},
    {212, 1, false, "present"},
    {240, 1, false, "second character's result curtain"},
    {241, 1, false, "second character's result curtain, back"},
    {242, 1, false, "result curtain dust"},
    {243, 1, false, "result popup cue"},
    {250, 1, true, "fans"},
    {260, 1, true, "drains"},
    {261, 1, true, "balloon on a spout"},
    {270, 2, false, "Y-switch left and right"},
    {271, 1, true, "flow through a Y-switch"},
    {280, 2, false, "giant goal item"},
    {281, 2, false, "little goal item"},
    {282, 2, false, "jumping goal item"},
    {283, 1, false, "goal item vanishes"},
    {284, 1, false, "goal item teleport"},
    {285, 1, true, "digging scrapes rock"},
    {286, 1, false, "special goal item poof"},
    {287, 1, false, "goal item dash"},
    {288, 1, false, "goal item note"},
    {290, 2, false, "mystery cave, mystery spout"},
    {295, 1, false, "mystery result tune"},
    {300, 1, false, "drying mud burst"},
    {301, 1, true, "drying mud loop"},
    {302, 1, false, "dirty wall crumbles"},
    {400, 1, false, "collectible chest"},
};

// Collects the instances a sound request hands over.
struct Received
{
    // A vector, so that a request answered twice or not at all can be told from one answered once.
    // The shared pointers hold the instances while their length is read.
    std::vector<Kestovar::SharedPtr<Kestovar::SoundEffectInstance>> instances;

    // The callback passes its argument untyped, and the static_cast checks nothing: this may only
    // be bound to requests that hand over SoundInstanceLoadedParameters. A null instance is stored
    // too, so it counts as an answer and is caught by its own check.
    void ready(void* data)
    {
        instances.push_back(static_cast<SoundManager::SoundInstanceLoadedParameters*>(data)->mInstance);
    }
};

class ShippedSoundsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager is shared by the whole test program, so one left by an earlier test goes
        // first, and init below works on a new one.
        SoundManager::teardown();
        // Must come before init, whose "/Audio/sounds.xml" is a path below this folder.
        Kestovar::FileManager::getInstancePtr()->mDefaultHandler->addBasePath(ONDREL_SOURCE_DIR "/content", 0);
        SoundManager::getInstancePtr()->init("/Audio/sounds.xml", 16000);
    }
    void TearDown() override { SoundManager::teardown(); }

    // As a member it is set up before SetUp runs and destroyed after TearDown, so the setting
    // covers the manager's whole life.
    Kestovar::Testing::ScopedEnv mSilent{"KESTOVAR_AUDIO_OUTPUT", "silent"};
};

TEST_F(ShippedSoundsTest, EveryGroupTheGamePlaysIsThere)
{
    SoundManager* manager = SoundManager::getInstancePtr();
    for (const Use& use : kUses)
    {
        SCOPED_TRACE(std::to_string(use.group) + " (" + use.where + ")");
        const SoundManager::SoundGroup* group = manager->getSoundGroup(use.group);
        // Ends the whole test at the first missing group, as the lines below read through the
        // pointer; later rows are then not looked at in that run.
        ASSERT_NE(nullptr, group) << "no sound group " << use.group;
        EXPECT_TRUE(group->mMissingSounds.empty());
        ASSERT_GE(group->mSounds.size(), use.entries);
        // Goes through all entries, also those beyond use.entries.
        for (size_t index = 0; index < group->mSounds.size(); ++index)
        {
            const SoundManager::SoundInfo& sound = group->mSounds[index];
            EXPECT_EQ(use.loop, sound.mLoop) << sound.mFileName;
            // New for each entry, so the count below is about this request alone. The callback
            // keeps its address, so it must not be called after this pass of the loop.
            Received received;
            manager->newSoundSpecific(use.group, static_cast<int>(index),
                                      Kestovar::SharedPtr<Kestovar::Callback>(
                                          new Kestovar::MemberCallback<Received>(&received, &Received::ready)),
                                      Kestovar::PropertyList());
            // Nothing waits here: the request has to call back before newSoundSpecific returns.
            ASSERT_EQ(1u, received.instances.size()) << sound.mFileName;
            ASSERT_FALSE(received.instances[0].isNull()) << sound.mFileName;
            // The bound is strict, so an entry that loads but has no length fails.
            EXPECT_GT(received.instances[0]->getDuration(), 0.02f) << sound.mFileName;
        }
    }
}

} // namespace
