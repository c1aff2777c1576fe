// The sound list: groups and their flags, found and missing files, language
// folders and subtitles.

#include "SoundTestFixture.h"

#include "IO/FileManager.h"

using namespace soundtest;
using Kestovar::SharedPtr;
using Kestovar::SoundManager;

namespace
{

// Each group stands for one case. Group 1 has a missing file between two found ones, group 2 is
// kept in memory, and groups 3 and 4 carry the music and voice marks. The group without an id, the
// sound without a filename, the volume "loud", the unknown element and the language "Klingon" are
// entries the reader has to get past without losing the rest.
const char* const kList = R"(<?xml version="1.0"?>
<SoundList>
  <Group id="1">
    <Sound filename="/Audio/a.wav"/>
    <Sound filename="/Audio/missing.wav"/>
    <Sound filename="/Audio/b.wav" volume="0.5"/>
  </Group>
  <Group id="2" loop="true" alwaysInMemory="">
    <Sound filename="/Audio/loop.wav"/>
  </Group>
  <Group id="3" isMusic="false">
    <Sound filename="/Audio/m.wav"/>
  </Group>
  <Group id="4" isVO="">
    <Sound filename="/Audio/VO/line.wav"/>
  </Group>
  <Group>
    <Sound filename="/Audio/a.wav"/>
  </Group>
  <Group id="5">
    <Sound/>
    <Sound filename="/Audio/a.wav" volume="loud"/>
  </Group>
  <Unknown id="6"/>
  <FolderMappings>
    <Mapping language="French" folder="fr"/>
    <Mapping language="Klingon" folder="kl"/>
  </FolderMappings>
</SoundList>
)";

class SoundListTest : public SoundManagerTest
{
protected:
    // Stores every file the list names except missing.wav, then starts the manager. The files must
    // be there first, because reading the list sorts sounds into found and missing. Each holds
    // 1600 samples at a level of 0.5, the base for the levels and durations expected below.
    SoundManager* startWithFiles()
    {
        for (const char* name :
             {"/Audio/a.wav", "/Audio/b.wav", "/Audio/loop.wav", "/Audio/m.wav", "/Audio/VO/line.wav"})
        {
            mFiles.setFile(name, levelWav(0.5f, 1600));
        }
        return start(kList);
    }
};

TEST_F(SoundListTest, GroupsHoldTheirFoundSoundsInListOrder)
{
    SoundManager* manager = startWithFiles();
    // Counts cover found sounds only. The missing file takes no index, so b.wav, third in the
    // list, is sound 1.
    EXPECT_EQ(manager->soundCountForGroup(1), 2);
    EXPECT_EQ(manager->getLiveTracksInSoundGroup(1), 2);
    const SoundManager::SoundGroup* group = manager->getSoundGroup(1);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->mSounds[0].mFileName, "/Audio/a.wav");
    EXPECT_EQ(group->mSounds[1].mFileName, "/Audio/b.wav");
    EXPECT_FLOAT_EQ(group->mSounds[1].mBaseVolume, 0.5f);
    ASSERT_EQ(group->mMissingSounds.size(), 1u);
    EXPECT_EQ(group->mMissingSounds[0].mFileName, "/Audio/missing.wav");
    // Nothing is read until it is played...
    EXPECT_TRUE(group->mSounds[0].mResource.isNull());
    EXPECT_EQ(mFiles.readCount("/Audio/a.wav"), 0);

    // ...except the sounds of groups that stay in memory.
    const SoundManager::SoundGroup* looping = manager->getSoundGroup(2);
    ASSERT_NE(looping, nullptr);
    EXPECT_TRUE(looping->mSounds[0].mLoop);
    EXPECT_FALSE(looping->mSounds[0].mResource.isNull());

    EXPECT_TRUE(manager->getSoundGroup(3)->mSounds[0].mIsMusic);
    EXPECT_TRUE(manager->getSoundGroup(4)->mSounds[0].mIsVoice);
    EXPECT_FALSE(manager->getSoundGroup(1)->mSounds[0].mIsMusic);

    // Broken entries are skipped or given the default, the rest still loads.
    EXPECT_EQ(manager->soundCountForGroup(5), 1);
    EXPECT_FLOAT_EQ(manager->getSoundGroup(5)->mSounds[0].mBaseVolume, 1.0f);
    // Id 6 appears only on an element that is not a Group, and 99 and -1 are not in the list.
    // Asking for them gives 0 and not an error.
    EXPECT_EQ(manager->soundCountForGroup(6), 0);
    EXPECT_EQ(manager->soundCountForGroup(99), 0);
    EXPECT_EQ(manager->soundCountForGroup(-1), 0);
}

TEST_F(SoundListTest, EachKindOfGroupPlaysOnItsChannelGroup)
{
    SoundManager* manager = startWithFiles();
    // The two volumes differ from each other and from 1, so the level heard tells which channel
    // group a sound went through.
    manager->setVoiceVolume(0.5f);
    manager->setMusicVolume(0.2f);
    struct Case
    {
        int group;
        // File level times group volume: 0.5 for group 1, which neither volume touches, 0.5 * 0.2
        // = 0.1 for music and 0.5 * 0.5 = 0.25 for voice.
        float heard;
    };
    // Group 3 is marked isMusic="false": the mark counts, not its value.
    for (const Case c : {Case{1, 0.5f}, Case{3, 0.1f}, Case{4, 0.25f}})
    {
        SCOPED_TRACE(c.group);
        Received received;
        manager->newSoundSpecific(c.group, 0, received.groupCallback(), Kestovar::PropertyList());
        ASSERT_EQ(received.instances.size(), 1u);
        received.instances[0]->play(1.0f);
        EXPECT_NEAR(heard(), c.heard, 1e-4f);
        // A sound left playing would be added to the level measured for the next case.
        received.instances[0]->stop();
    }
}

// Ids and volumes are whole texts: a number followed by other words, a
// negative id, a NaN or infinite volume are refused with a line naming the
// file, and the group is skipped or the volume is 1.
TEST_F(SoundListTest, RefusedIdsSkipTheGroupAndRefusedVolumesPlayAt1)
{
    // The file exists, so an empty group below can only come from its refused id.
    mFiles.setFile("/Audio/a.wav", levelWav(0.5f, 100));
    ::testing::internal::CaptureStderr();
    SoundManager* manager = start(R"(<SoundList>
  <Group id="7x"><Sound filename="/Audio/a.wav"/></Group>
  <Group id="-3"><Sound filename="/Audio/a.wav"/></Group>
  <Group id="8">
    <Sound filename="/Audio/a.wav" volume="nan"/>
    <Sound filename="/Audio/a.wav" volume="inf"/>
    <Sound filename="/Audio/a.wav" volume="0.5x"/>
  </Group>
</SoundList>)");
    // Ends the capture before an ASSERT can leave the test, since googletest allows only one open
    // capture of stderr at a time.
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(manager->soundCountForGroup(7), 0);
    EXPECT_EQ(manager->soundCountForGroup(-3), 0);
    // A refused volume does not cost the sound its place: all three entries stay in the group.
    ASSERT_EQ(manager->soundCountForGroup(8), 3);
    for (const auto& sound : manager->getSoundGroup(8)->mSounds)
    {
        EXPECT_FLOAT_EQ(sound.mBaseVolume, 1.0f);
    }
    EXPECT_NE(log.find("line 2: attribute \"id\" of <Group> is not a whole number: \"7x\""), std::string::npos) << log;
    EXPECT_NE(log.find("line 3: attribute \"id\" of <Group> must be at least 0"), std::string::npos) << log;
    EXPECT_NE(log.find("line 5: attribute \"volume\" of <Sound> is not a finite number: \"nan\""), std::string::npos)
        << log;
}

// Whatever is wrong with the list, the manager must start with no groups, and playing from one
// must do nothing.
TEST_F(SoundListTest, BrokenOrMissingListLeavesEveryGroupEmpty)
{
    struct Case
    {
        const char* name;
        const char* contents; // null: no list file at all
    };
    const Case cases[] = {
        {"missing", nullptr},
        {"empty", ""},
        {"not xml", "this is not a sound list"},
        {"other root", "<Sounds><Group id=\"1\"><Sound filename=\"/Audio/a.wav\"/></Group></Sounds>"},
        {"cut short", "<SoundList><Group id=\"1\"><Sound filename=\"/Audio/a.wav\""},
    };
    // The file that the broken lists name does exist, so the silence comes from the list alone.
    mFiles.setFile("/Audio/a.wav", levelWav(0.5f, 100));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The manager is a single instance, so it is torn down to keep one case's groups from
        // showing up in the next.
        SoundManager::teardown();
        SoundManager* manager = SoundManager::getInstancePtr();
        if (c.contents)
        {
            mFiles.setFile("/Audio/sounds.xml", c.contents);
        }
        else
        {
            mFiles.removeFile("/Audio/sounds.xml");
        }
        manager->init("/Audio/sounds.xml", kRate);
        EXPECT_EQ(manager->soundCountForGroup(1), 0);
        manager->playSoundFromGroup(1, 1.0f, 1.0f);
        EXPECT_FLOAT_EQ(heard(), 0.0f);
        // Playing from an unknown group must not leave a load waiting either.
        EXPECT_EQ(manager->getPendingLoadCount(), 0u);
    }
}

TEST_F(SoundListTest, LanguageFolderIsTriedBeforeThePlainPath)
{
    struct Case
    {
        const char* name;
        Kestovar::Language language;
        bool localisedFileExists;
        float heard;
        // Counts attempts, not successes. French without its own file still tries the fr path once
        // before falling back, while German has no folder mapping and never tries it, even though
        // the file is there.
        int localisedReads;
    };
    const Case cases[] = {
        {"French with its own file", Kestovar::FRENCH_NTSC, true, 0.25f, 1},
        {"French without its own file", Kestovar::FRENCH_NTSC, false, 0.5f, 1},
        {"a language with no folder", Kestovar::GERMAN, true, 0.5f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Drops sounds loaded by the case before, which would otherwise be heard again without a
        // new read.
        SoundManager::teardown();
        Kestovar::Testing::MemoryFileHandler files(5);
        files.setFile("/Audio/VO/line.wav", levelWav(0.5f, 1600));
        if (c.localisedFileExists)
        {
            // Half the level of the plain file, so that what is heard shows which of the two was
            // loaded.
            files.setFile("/Audio/VO/fr/line.wav", levelWav(0.25f, 1600));
        }
        SoundManager* manager = startWithFiles();
        // Set after the list was read: the folder is chosen when the sound is loaded, and group 4
        // is not loaded until it is asked for.
        Kestovar::TextManager::mCurrentLanguage = c.language;

        Received received;
        manager->newSoundSpecific(4, 0, received.groupCallback(), Kestovar::PropertyList());
        ASSERT_EQ(received.instances.size(), 1u);
        received.instances[0]->play(1.0f);
        EXPECT_NEAR(heard(), c.heard, 1e-4f);
        received.instances[0]->stop();
        EXPECT_EQ(files.readCount("/Audio/VO/fr/line.wav"), c.localisedReads);

        // Sounds played by path follow the same rule.
        manager->getSoundFile("/Audio/VO/line.wav", received.fileCallback(), Kestovar::PropertyList(), true);
        ASSERT_EQ(received.instances.size(), 2u);
        // The caller gets back the path it asked for, even when the sound came from the language
        // folder.
        EXPECT_EQ(received.fileNames[0], "/Audio/VO/line.wav");
        received.instances[1]->play(1.0f);
        EXPECT_NEAR(heard(), c.heard, 1e-4f);
        received.instances[1]->stop();
        EXPECT_EQ(manager->getPendingLoadCount(), 0u);
    }
}

TEST_F(SoundListTest, VoiceLinesAnnounceTheirSubtitles)
{
    // A header row and one line, separated by tabs. The reference "line" matches
    // /Audio/VO/line.wav by its name without folder and extension.
    const std::string table = "SOUND_FILE_REFERENCE\tcharacter_name\tENGLISH\t\nline\tBob\tHello there\t\n";
    ASSERT_TRUE(Kestovar::TextManager::parseSubtitleTable(table.data(), table.size()));
    SoundManager* manager = startWithFiles();
    // Gives the sounds of the list their subtitle keys, so both the table and the list have to be
    // read before it.
    manager->initDefaultSubtitleText();
    EXPECT_EQ(manager->getSoundGroup(4)->mSounds[0].mSubtitleKey, "line");
    EXPECT_EQ(manager->getSoundGroup(1)->mSounds[0].mSubtitleKey, "");

    struct Heard
    {
        std::vector<std::string> keys;
        std::vector<float> durations;
        // Called with a pointer to the parameters; both values are copied here and the pointer is
        // not kept.
        void played(void* data)
        {
            auto* params = static_cast<SoundManager::SubtitlePlayedParameters*>(data);
            keys.push_back(params->mSubtitleKey);
            durations.push_back(params->mDuration);
        }
    } subtitles;
    manager->setSubtitleCallback(
        SharedPtr<Kestovar::Callback>(new Kestovar::MemberCallback<Heard>(&subtitles, &Heard::played)));

    // Two of these four are announced: the sound from the voice group and the file played with the
    // last argument true. Group 1 and the same file played with false stay quiet.
    manager->playSoundSpecific(4, 0, 1.0f);
    manager->playSoundSpecific(1, 0, 1.0f);
    manager->playSoundFile("/Audio/VO/line.wav", 1.0f, 1.0f, true);
    manager->playSoundFile("/Audio/VO/line.wav", 1.0f, 1.0f, false);
    ASSERT_EQ(subtitles.keys.size(), 2u);
    EXPECT_EQ(subtitles.keys[0], "line");
    EXPECT_EQ(subtitles.keys[1], "line");
    // The 1600 samples of the file last 0.1 s.
    EXPECT_NEAR(subtitles.durations[0], 0.1f, 1e-6f);
}

TEST_F(SoundListTest, RefreshMakesAnArrivedFileUsable)
{
    SoundManager* manager = startWithFiles();
    // The file appears only after the list was read, so until the refresh it is still recorded as
    // missing.
    mFiles.setFile("/Audio/missing.wav", levelWav(0.25f, 1600));
    manager->refreshSound("/Audio/missing.wav", true, -1);
    ASSERT_EQ(manager->soundCountForGroup(1), 3);
    const SoundManager::SoundGroup* group = manager->getSoundGroup(1);
    EXPECT_TRUE(group->mMissingSounds.empty());
    // An arrived sound goes to the end of the group, not back to its place in the list, so the
    // indices of the others stay the same.
    EXPECT_EQ(group->mSounds[2].mFileName, "/Audio/missing.wav");
    EXPECT_FALSE(group->mSounds[2].mResource.isNull());

    // A found sound is read again, whatever `load` says.
    manager->refreshSound("/Audio/a.wav", false, 1);
    // Nothing had read a.wav before, so the one read is the refresh itself.
    EXPECT_EQ(mFiles.readCount("/Audio/a.wav"), 1);
    EXPECT_FALSE(group->mSounds[0].mResource.isNull());
    // Unknown names and groups change nothing.
    manager->refreshSound("/Audio/none.wav", true, -1);
    manager->refreshSound("/Audio/b.wav", true, 42);
    EXPECT_EQ(manager->soundCountForGroup(1), 3);
    // b.wav is in group 1, but the refresh named group 42, so it was not read.
    EXPECT_EQ(mFiles.readCount("/Audio/b.wav"), 0);
}

TEST_F(SoundListTest, ShippedListNamesOnlyFilesThatPlay)
{
    // The shipped content, behind the test's memory files, for this case
    // only: a later case's missing list must stay missing.
    struct ShippedContent
    {
        ShippedContent()
        {
            folders.addBasePath(KESTOVAR_CONTENT_DIR, 0);
            Kestovar::FileManager::getInstancePtr()->addFileHandler(40, &folders);
        }
        // Runs when an ASSERT leaves the test early as well, so the folders never stay registered.
        ~ShippedContent()
        {
            // Nothing of the manager may read through the folders once they go.
            SoundManager::teardown();
            Kestovar::FileManager::getInstancePtr()->removeFileHandler(&folders);
        }
        Kestovar::FileManager::FH_StandardFileSystem folders;
    } shipped;
    SoundManager* manager = SoundManager::getInstancePtr();
    manager->init("/Audio/sounds.xml", kRate);
    int groups = 0;
    // Ids may have gaps, so the range is tried one by one and unused ids are skipped. A group with
    // an id of 1000 or more would not be checked.
    for (int id = 0; id < 1000; ++id)
    {
        const SoundManager::SoundGroup* group = manager->getSoundGroup(id);
        if (!group)
        {
            continue;
        }
        ++groups;
        EXPECT_TRUE(group->mMissingSounds.empty()) << id;
        for (int index = 0; index < static_cast<int>(group->mSounds.size()); ++index)
        {
            Received received;
            manager->newSoundSpecific(id, index, received.groupCallback(), Kestovar::PropertyList());
            ASSERT_EQ(received.instances.size(), 1u) << group->mSounds[static_cast<std::size_t>(index)].mFileName;
            // A length above zero shows that the file was really decoded and not just found.
            EXPECT_GT(received.instances[0]->getDuration(), 0.0f);
        }
    }
    // Without this the test would pass with nothing checked if the list could not be read.
    EXPECT_GT(groups, 0);
    // These music groups have to exist, hold no missing track and start playing.
    for (int id : {0, 1, 3, 4})
    {
        const SoundManager::MusicGroup* music = manager->getMusicGroup(id);
        ASSERT_NE(music, nullptr) << id;
        EXPECT_TRUE(music->mMissingTracks.empty()) << id;
        EXPECT_TRUE(manager->playMusicFromGroup(id, false)) << id;
    }
}

} // namespace
