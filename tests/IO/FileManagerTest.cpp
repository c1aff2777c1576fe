/*
 * Sends requests through the manager's search and checks which names each handler is asked for, in
 * which order, and that each caller gets exactly one answer. With ScriptedHandler the whole search
 * runs inside readFile or fileExists, so the results can be checked right after the call. With
 * DeferredHandler requests stay pending, and the test chooses the order in which they fail or
 * succeed. Reads and existence queries are mostly tested side by side because they must follow the
 * same rules.
 */
#include "FileManagerFixture.h"

namespace KestovarTest
{
namespace
{

struct OrderCase
{
    const char* label;
    Device device;
    std::string request;
    FileManager::PlatformPolicy policy;
    std::vector<std::string> redirect; // {from, to} or empty
    // Entries have the form "handler:name". The name in the last one is also the path expected in
    // the final "not found" answer.
    std::vector<std::string> expectedAsked;
};

// The order in which handlers and tagged names are asked when nothing is found.
TEST_F(FileManagerTest, AsksRedirectThenEachHandlerWithAllTagsBeforeTheNext)
{
    // On the high-resolution tablet three handlers times four names make twelve questions. The
    // .wav case has five: one plain name at CLOUD, then two names each at FS and ZIP. Tags go
    // before the last dot; a name without one is expected to appear on both sides of the tag, so
    // "/Data/README" becomes "/Data/README-HD/Data/README".
    const std::vector<OrderCase> cases = {
        {"tagged, high-resolution tablet",
         Device::TabletHD,
         "/Data/SN_Game.xml",
         FileManager::PLATFORM_TAGGED,
         {},
         {"CLOUD:/Data/SN_Game-TabHD.xml", "CLOUD:/Data/SN_Game-Tab.xml", "CLOUD:/Data/SN_Game-HD.xml",
          "CLOUD:/Data/SN_Game.xml", "FS:/Data/SN_Game-TabHD.xml", "FS:/Data/SN_Game-Tab.xml",
          "FS:/Data/SN_Game-HD.xml", "FS:/Data/SN_Game.xml", "ZIP:/Data/SN_Game-TabHD.xml", "ZIP:/Data/SN_Game-Tab.xml",
          "ZIP:/Data/SN_Game-HD.xml", "ZIP:/Data/SN_Game.xml"}},
        {"tagged, plain phone",
         Device::Phone,
         "/Data/a.xml",
         FileManager::PLATFORM_TAGGED,
         {},
         {"CLOUD:/Data/a.xml", "FS:/Data/a.xml", "ZIP:/Data/a.xml"}},
        {"exact path is untagged at every handler",
         Device::TabletHD,
         "/Data/a.xml",
         FileManager::EXACT_PATH,
         {},
         {"CLOUD:/Data/a.xml", "FS:/Data/a.xml", "ZIP:/Data/a.xml"}},
        {".wav untagged at the first handler only",
         Device::PhoneHD,
         "/Audio/beep.wav",
         FileManager::PLATFORM_TAGGED,
         {},
         {"CLOUD:/Audio/beep.wav", "FS:/Audio/beep-HD.wav", "FS:/Audio/beep.wav", "ZIP:/Audio/beep-HD.wav",
          "ZIP:/Audio/beep.wav"}},
        {"name without a dot",
         Device::PhoneHD,
         "/Data/README",
         FileManager::PLATFORM_TAGGED,
         {},
         {"CLOUD:/Data/README-HD/Data/README", "CLOUD:/Data/README", "FS:/Data/README-HD/Data/README",
          "FS:/Data/README", "ZIP:/Data/README-HD/Data/README", "ZIP:/Data/README"}},
        {"redirect applies once, before tags",
         Device::PhoneHD,
         "/A.xml",
         FileManager::PLATFORM_TAGGED,
         {"/A.xml", "/B.xml"},
         {"CLOUD:/B-HD.xml", "CLOUD:/B.xml", "FS:/B-HD.xml", "FS:/B.xml", "ZIP:/B-HD.xml", "ZIP:/B.xml"}},
    };

    // None of the three has any files, so every search runs to its end and the log shows the full
    // order. Lower priority numbers are asked first: CLOUD at 25, FS at 50, ZIP at 51.
    ScriptedHandler zip("ZIP"), fs("FS"), cloud("CLOUD");
    // Added out of order on purpose: priority decides, not the order of adding.
    add(51, &zip);
    add(50, &fs);
    add(25, &cloud);
    mManager->addRedirectEntry("/B.xml", "/C.xml"); // never followed from /A.xml

    for (const OrderCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        useDevice(c.device);
        if (!c.redirect.empty())
            mManager->addRedirectEntry(c.redirect[0], c.redirect[1]);
        // The log is shared by all cases and by both kinds of request, so it is emptied before
        // each search.
        askedLog().clear();
        Capture capture;
        PropertyList userData;
        // The value travels with the request through every failed question and must arrive
        // unchanged in the final answer.
        userData.setValueForKey("Level", Kestovar::Property(7));
        mManager->readFile(c.request, capture.readCallback(), userData, c.policy);

        EXPECT_EQ(askedLog(), c.expectedAsked);
        // Stops the test here if the number of answers is wrong, since the lines below use the
        // first one.
        ASSERT_EQ(capture.mAnswers.size(), 1u);
        const Answer& a = capture.mAnswers[0];
        EXPECT_EQ(a.handlerName, "NOT_FOUND");
        EXPECT_FALSE(a.hasBuffer);
        EXPECT_EQ(a.length, 0u);
        // Takes the part after the first colon: "ZIP:/Data/SN_Game.xml" gives "/Data/SN_Game.xml".
        // In the redirect case this is "/B.xml", so the answer names the redirected path and not
        // the one requested.
        EXPECT_EQ(a.path, c.expectedAsked.back().substr(c.expectedAsked.back().find(':') + 1));
        EXPECT_EQ(a.actualPath, a.path);
        EXPECT_EQ(a.userData["Level"].asInt(), 7);

        // Existence queries walk the same road.
        askedLog().clear();
        Capture exists;
        mManager->fileExists(c.request, exists.existsCallback(), userData, c.policy);
        EXPECT_EQ(askedLog(), c.expectedAsked);
        ASSERT_EQ(exists.mAnswers.size(), 1u);
        EXPECT_FALSE(exists.mAnswers[0].exists);
        EXPECT_EQ(exists.mAnswers[0].handlerName, "NOT_FOUND");
    }
}

struct HitCase
{
    const char* label;
    std::map<std::string, std::string> cloudFiles;
    std::map<std::string, std::string> fsFiles;
    FileManager::PlatformPolicy policy;
    std::string expectedHandler; // "NOT_FOUND" when nothing answers
    // The name that was actually found, tag included, or the plain name when nothing was.
    std::string expectedPath;
    std::string expectedBytes;
};

// The first hit wins; within one handler the most specific tag wins.
TEST_F(FileManagerTest, FirstHitInTagThenHandlerOrderWins)
{
    // The device is the high-resolution tablet chosen in SetUp. In the first case CLOUD is asked
    // for all four names before FS is asked for anything, so its plain "/t.png" wins over the
    // closer match "/t-TabHD.png" at FS. In the second case "-TabHD" is missing, and "-Tab" comes
    // before "-HD".
    const std::vector<HitCase> cases = {
        {"plain name at an earlier handler beats a tagged one later",
         {{"/t.png", "cloud plain"}},
         {{"/t-TabHD.png", "fs tabhd"}},
         FileManager::PLATFORM_TAGGED,
         "CLOUD",
         "/t.png",
         "cloud plain"},
        {"more specific tag first",
         {},
         {{"/t-HD.png", "hd"}, {"/t-Tab.png", "tab"}, {"/t.png", "plain"}},
         FileManager::PLATFORM_TAGGED,
         "FS",
         "/t-Tab.png",
         "tab"},
        {"exact path ignores tagged variants",
         {},
         {{"/t-TabHD.png", "tabhd"}, {"/t.png", "plain"}},
         FileManager::EXACT_PATH,
         "FS",
         "/t.png",
         "plain"},
        {"exact path with only a tagged variant finds nothing",
         {},
         {{"/t-HD.png", "hd"}},
         FileManager::EXACT_PATH,
         "NOT_FOUND",
         "/t.png",
         ""},
        {"empty file", {}, {{"/t.png", ""}}, FileManager::PLATFORM_TAGGED, "FS", "/t.png", ""},
    };
    for (const HitCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        ScriptedHandler fs("FS"), cloud("CLOUD");
        cloud.mFiles = c.cloudFiles;
        fs.mFiles = c.fsFiles;
        // Registered directly and not through add, because these handlers live for one pass of the
        // loop and must be removed before it ends.
        mManager->addFileHandler(25, &cloud);
        mManager->addFileHandler(50, &fs);

        Capture capture;
        mManager->readFile("/t.png", capture.readCallback(), PropertyList(), c.policy);
        ASSERT_EQ(capture.mAnswers.size(), 1u);
        const Answer& a = capture.mAnswers[0];
        EXPECT_EQ(a.handlerName, c.expectedHandler);
        EXPECT_EQ(a.path, c.expectedPath);
        EXPECT_EQ(a.bytes, c.expectedBytes);
        // This separates the empty file from a miss: both have no bytes and length 0, but only the
        // empty file comes with a buffer.
        EXPECT_EQ(a.hasBuffer, c.expectedHandler != "NOT_FOUND");
        EXPECT_EQ(a.length, c.expectedBytes.size());

        mManager->removeFileHandler(&cloud);
        mManager->removeFileHandler(&fs);
    }
}

TEST_F(FileManagerTest, HandlersOfEqualPriorityKeepTheOrderAdded)
{
    ScriptedHandler first("FIRST"), second("SECOND");
    add(50, &first);
    add(50, &second);
    // A plain phone has no tags, so each handler is asked for just one name and the log shows only
    // the order of handlers.
    useDevice(Device::Phone);
    Capture capture;
    mManager->readFile("/x.xml", capture.readCallback(), PropertyList());
    EXPECT_EQ(askedLog(), (std::vector<std::string>{"FIRST:/x.xml", "SECOND:/x.xml"}));
}

// A handler registered twice is asked once per registration and the search
// still ends.
TEST_F(FileManagerTest, HandlerRegisteredTwiceIsAskedPerRegistrationAndTheSearchEnds)
{
    ScriptedHandler twice("TWICE");
    add(50, &twice);
    // The same pointer is now in the list twice. A search that found its place by the pointer
    // alone could take the second miss for the first and ask the second registration again without
    // end.
    add(60, &twice);
    useDevice(Device::Phone);
    Capture capture;
    mManager->readFile("/x.xml", capture.readCallback(), PropertyList());
    EXPECT_EQ(askedLog(), (std::vector<std::string>{"TWICE:/x.xml", "TWICE:/x.xml"}));
    ASSERT_EQ(capture.mAnswers.size(), 1u);
    EXPECT_EQ(capture.mAnswers[0].handlerName, "NOT_FOUND");
    mManager->removeFileHandler(&twice);
}

TEST_F(FileManagerTest, WithoutAnyHandlerTheCallerIsAnsweredNotFound)
{
    // SetUp has removed the default handler and none is added here, so there is nobody to ask and
    // the manager itself has to answer.
    Capture read, exists;
    mManager->readFile("/x.xml", read.readCallback(), PropertyList());
    mManager->fileExists("/x.xml", exists.existsCallback(), PropertyList());
    ASSERT_EQ(read.mAnswers.size(), 1u);
    EXPECT_EQ(read.mAnswers[0].handlerName, "NOT_FOUND");
    ASSERT_EQ(exists.mAnswers.size(), 1u);
    EXPECT_FALSE(exists.mAnswers[0].exists);
    // A request without a callback is simply dropped.
    mManager->readFile("/x.xml", SharedPtr<Callback>(), PropertyList());
}

// Two requests for the same name pending at a background handler at once are
// kept apart: each goes on to the next handler with its own callback and data,
// whichever order the answers come in.
TEST_F(FileManagerTest, SameNameRequestsPendingTogetherAreAnsweredSeparately)
{
    // Without tags one failure is enough to send a request on to FS. With tags the first failure
    // would bring the next name back to the deferred handler.
    useDevice(Device::Phone);
    DeferredHandler deferred;
    ScriptedHandler fs("FS");
    fs.mFiles["/same.xml"] = "data";
    add(25, &deferred);
    add(50, &fs);

    // Both passes use the same handlers. Each pass ends with the deferred list empty, so the
    // indices start from 0 again.
    for (bool exists : {false, true})
    {
        SCOPED_TRACE(exists ? "exists" : "read");
        Capture first, second;
        PropertyList data1, data2;
        // Name and handler are the same for both requests, so the Id is what shows whether each
        // caller got its own data back.
        data1.setValueForKey("Id", Kestovar::Property(1));
        data2.setValueForKey("Id", Kestovar::Property(2));
        if (exists)
        {
            mManager->fileExists("/same.xml", first.existsCallback(), data1);
            mManager->fileExists("/same.xml", second.existsCallback(), data2);
        }
        else
        {
            mManager->readFile("/same.xml", first.readCallback(), data1);
            mManager->readFile("/same.xml", second.readCallback(), data2);
        }
        ASSERT_EQ(deferred.mPending.size(), 2u);
        // Nothing may be answered while the handler still holds the requests.
        EXPECT_TRUE(first.mAnswers.empty());
        // Failing index 1 first leaves the earlier request at index 0. If the manager matched
        // failures by name alone, this one could be charged to the first request, and the Ids
        // below would come out swapped.
        deferred.fail(1); // the later request answers first
        deferred.fail(0);

        for (Capture* c : {&first, &second})
        {
            ASSERT_EQ(c->mAnswers.size(), 1u);
            EXPECT_EQ(c->mAnswers[0].handlerName, "FS");
            // Holds for reads too, since Capture sets it when a buffer arrived.
            EXPECT_TRUE(c->mAnswers[0].exists);
        }
        EXPECT_EQ(first.mAnswers[0].userData["Id"].asInt(), 1);
        EXPECT_EQ(second.mAnswers[0].userData["Id"].asInt(), 2);
        if (!exists)
        {
            EXPECT_EQ(first.mAnswers[0].bytes, "data");
        }
    }
}

// A background handler that answers two reads of one name out of order, one
// found and one not, answers each caller exactly once: the success drops the
// record of the request it answers, not the first one under that name.
TEST_F(FileManagerTest, OutOfOrderSuccessAndFailureOfOneNameAnswerEachCallerOnce)
{
    // Again without tags, so the one failure in each case leads straight to FS.
    useDevice(Device::Phone);
    DeferredHandler deferred;
    ScriptedHandler fs("FS");
    fs.mFiles["/same.xml"] = "from fs";
    add(25, &deferred);
    add(50, &fs);

    struct Case
    {
        const char* what;
        bool exists;
        std::size_t succeeding; // which held request the handler finds
    };
    // All four combinations are needed. A manager that dropped the first record under the name
    // would still pass when the earlier request succeeds; only the "later found" cases expose it,
    // as the first caller's record would then be gone before its own failure came in.
    for (const Case& c : {Case{"read, later found", false, 1}, Case{"read, earlier found", false, 0},
                          Case{"exists, later found", true, 1}, Case{"exists, earlier found", true, 0}})
    {
        SCOPED_TRACE(c.what);
        Capture first, second;
        PropertyList data1, data2;
        data1.setValueForKey("Id", Kestovar::Property(1));
        data2.setValueForKey("Id", Kestovar::Property(2));
        if (c.exists)
        {
            mManager->fileExists("/same.xml", first.existsCallback(), data1);
            mManager->fileExists("/same.xml", second.existsCallback(), data2);
        }
        else
        {
            mManager->readFile("/same.xml", first.readCallback(), data1);
            mManager->readFile("/same.xml", second.readCallback(), data2);
        }
        ASSERT_EQ(deferred.mPending.size(), 2u);
        deferred.succeed(c.succeeding, "from deferred");
        // Only one request is left, and it is at index 0 in either case: it was there already when
        // request 1 succeeded, and moved down from 1 when request 0 did.
        deferred.fail(0);

        // The found request is answered by the deferred handler itself; the other fails there and
        // is searched for further, so FS answers it.
        Capture* found = c.succeeding == 0 ? &first : &second;
        Capture* searched = c.succeeding == 0 ? &second : &first;
        ASSERT_EQ(found->mAnswers.size(), 1u);
        ASSERT_EQ(searched->mAnswers.size(), 1u);
        EXPECT_EQ(found->mAnswers[0].handlerName, "DEFERRED");
        EXPECT_EQ(searched->mAnswers[0].handlerName, "FS");
        EXPECT_EQ(found->mAnswers[0].userData["Id"].asInt(), c.succeeding == 0 ? 1 : 2);
        EXPECT_EQ(searched->mAnswers[0].userData["Id"].asInt(), c.succeeding == 0 ? 2 : 1);
        if (!c.exists)
        {
            // The two sources give different bytes, so contents delivered to the wrong caller
            // would show.
            EXPECT_EQ(found->mAnswers[0].bytes, "from deferred");
            EXPECT_EQ(searched->mAnswers[0].bytes, "from fs");
        }
        // Checked in every case, so that a leftover record is reported under the case that caused
        // it and not only in TearDown.
        EXPECT_EQ(mManager->getPendingCount(), 0u);
    }
}

// A failure reported for a name that has no pending request is answered at
// once instead of stopping the program.
TEST_F(FileManagerTest, FailureWithoutPendingRequestIsAnsweredNotFoundOnce)
{
    ScriptedHandler fs("FS");
    add(50, &fs);
    Capture read, exists;
    // The fail calls are made directly, with no readFile or fileExists before them, so the manager
    // has no record to continue from. The caller must still hear back, and only once.
    mManager->_readFail("/stray.xml", &fs, read.readCallback(), PropertyList());
    mManager->_existFail("/stray.xml", &fs, exists.existsCallback(), PropertyList());
    ASSERT_EQ(read.mAnswers.size(), 1u);
    EXPECT_EQ(read.mAnswers[0].handlerName, "NOT_FOUND");
    ASSERT_EQ(exists.mAnswers.size(), 1u);
    EXPECT_EQ(exists.mAnswers[0].handlerName, "NOT_FOUND");
    EXPECT_FALSE(exists.mAnswers[0].exists);
}

// A handler removed while a request waits at it ends that request.
TEST_F(FileManagerTest, HandlerRemovedWhileRequestPendingEndsItNotFound)
{
    // With the "-HD" tag the request waits at its first name, "/x-HD.xml", with the plain name and
    // a whole further handler still to come.
    useDevice(Device::PhoneHD);
    DeferredHandler deferred;
    ScriptedHandler fs("FS");
    // FS has the file, so a search that went on after the removal would find it. The expected "not
    // found" shows that the request ends instead.
    fs.mFiles["/x.xml"] = "data";
    // Registered directly because the test removes it itself halfway through.
    mManager->addFileHandler(25, &deferred);
    add(50, &fs);
    Capture capture;
    mManager->readFile("/x.xml", capture.readCallback(), PropertyList());
    mManager->removeFileHandler(&deferred);
    // The removed handler still holds the question and reports on it late, as background work
    // already under way would. There must be one answer in total, neither none nor two.
    deferred.fail(0);
    ASSERT_EQ(capture.mAnswers.size(), 1u);
    EXPECT_EQ(capture.mAnswers[0].handlerName, "NOT_FOUND");
}

TEST_F(FileManagerTest, TagStepWalksTheListThenReportsTheEnd)
{
    useDevice(Device::TabletHD);
    std::string name;
    // The value -1 means "before the first tag" on the way in, and the walk also ends with it. The
    // end can therefore be told only from the return value: calling again with the final index
    // would start over.
    int index = -1;
    std::vector<std::string> names;
    // The same variable serves as the position to continue from and as the place for the new one,
    // so each call picks up where the last one stopped. Four calls return true, the last of them
    // with the plain name, and the fifth returns false.
    while (mManager->_appendNextPlatformTag("/a/b.png", name, index, index))
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"/a/b-TabHD.png", "/a/b-Tab.png", "/a/b-HD.png", "/a/b.png"}));
    EXPECT_EQ(index, -1);
    // After the final call the name still holds the untagged path.
    EXPECT_EQ(name, "/a/b.png");
}

} // namespace
} // namespace KestovarTest
