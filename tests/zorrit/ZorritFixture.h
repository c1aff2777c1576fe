#pragma once

// A fresh copy of the sibling test database (db/zorrit's schema with the test
// rows of tests/fixtures/ZorritDatabase) opened as database 1000, a small
// database 0 holding the shared Settings rows, the sibling play state reset,
// a recorder of category-16 messages, a recorder of the transitions that
// commits start, and screen loaders: the sibling game's own (which builds the
// menu backdrop) and a recording one for the other sibling ids.

#include "Containers/SharedPtr.h"
#include "Screens/ScreenLoader.h"
#include "Screens/ScreenManager.h"
#include "support/engine/CommitRecorders.h"
#include "support/engine/QuietLogs.h"
#include "support/engine/ScreenFixtures.h"
#include "support/engine/TempDatabase.h"

#include <memory>
#include <string>
#include <vector>

namespace ZorritTest
{

using Kestovar::Testing::MessageRecorder;
using Kestovar::Testing::SentMessage;
using Kestovar::Testing::StartedTransition;

// Resets the sibling play state and the current language.
void resetSiblingState();

class ZorritProgressTest : public Kestovar::Testing::QuietLogs
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The queue in short: "popAll", "pop", "push 517".
    std::vector<std::string> queueSummary() const;
    // The numbers of the transitions started since the last clear.
    std::vector<unsigned int> transitionNames() const;
    // Builds this stack (bottom first) and applies it; the queue, the
    // transitions and the messages start empty afterwards.
    void buildStack(const std::vector<unsigned int>& ids);
    // Forgets what was queued and started, keeping the stack.
    void clearQueue();
    // The properties of the queued push of that id; null without one.
    const Kestovar::PropertyList* pushedProperties(unsigned int id) const;
    // These ids are left to nobody from now on: the real loader stands down
    // and the recording loader drops them.
    void refuseScreens(const std::vector<unsigned int>& ids);
    // Loads a text table: "KEY\tText\n" rows for ENGLISH.
    static void loadTexts(const std::string& rows);

    // A row count or value of the sibling database, read directly.
    std::string scalar(const std::string& sql) const { return mDb.scalar(sql); }
    bool exec(const std::string& sql) const { return mDb.exec(sql); }
    std::string sharedScalar(const std::string& sql) const { return mShared.scalar(sql); }
    bool sharedExec(const std::string& sql) const { return mShared.exec(sql); }

    Kestovar::Testing::TempDatabase mDb;
    Kestovar::Testing::TempDatabase mShared{"CREATE TABLE Settings (Name TEXT PRIMARY KEY NOT NULL, Value INTEGER);"};
    std::unique_ptr<MessageRecorder> mMessages;
    std::vector<StartedTransition> mTransitions;
    Kestovar::Testing::Journal mJournal;
    Zorrit::ScreenLoader mLoader;

private:
    Kestovar::SharedPtr<Kestovar::Callback> mRealLoader;
    Kestovar::SharedPtr<Kestovar::Callback> mRecordingLoader;
    std::unique_ptr<Kestovar::Testing::TransitionRecorder> mTransitionRecorder;
};

} // namespace ZorritTest
