#pragma once

// A fresh copy of the test player database (built at build time from
// db/ondrel/schema.sql and tests/fixtures/PlayerDatabase/) opened as the
// main game's database, with the progress store's state reset, a screen
// loader for every screen id, a recorder of category-16 messages and a
// recorder of the transitions that commits start.

#include "Containers/SharedPtr.h"
#include "Screens/ScreenManager.h"
#include "support/engine/CommitRecorders.h"
#include "support/engine/QuietLogs.h"
#include "support/engine/ScreenFixtures.h"
#include "support/engine/TempDatabase.h"

#include <memory>
#include <string>
#include <vector>

namespace OndrelTest
{

using Kestovar::Testing::MessageRecorder;
using Kestovar::Testing::SentMessage;
using Kestovar::Testing::StartedTransition;

// Copies the fixture database to a temporary file and opens it as key 0.
class FixtureDatabase
{
public:
    FixtureDatabase();
    ~FixtureDatabase();

    Kestovar::Testing::TempDatabase& file() { return mFile; }
    bool exec(const std::string& sql) const { return mFile.exec(sql); }
    std::string scalar(const std::string& sql) const { return mFile.scalar(sql); }
    std::vector<std::vector<std::string>> rows(const std::string& sql) const { return mFile.rows(sql); }

private:
    Kestovar::Testing::TempDatabase mFile;
};

// Resets the play state, the serializer maps and the current language.
void resetProgressState();

class ProgressTest : public Kestovar::Testing::QuietLogs
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The queued screen operations since the test began.
    const std::vector<Kestovar::ScreenManager::ScreenOperationDetails>& queued() const;
    // The queue in short: "popAll", "pop", "push 1", "swap 2".
    std::vector<std::string> queueSummary() const;
    // Drops what was queued and the started transitions.
    void clearScreenQueue();
    // Loads a text table: "KEY\tText\n" rows under the language columns
    // named in the header ("ENGLISH", "ENGLISH\tJAPANESE").
    static void loadTexts(const std::string& rows, const std::string& header = "ENGLISH");

    std::unique_ptr<FixtureDatabase> mDb;
    std::unique_ptr<MessageRecorder> mMessages;
    std::vector<StartedTransition> mTransitions;
    Kestovar::Testing::Journal mJournal;

private:
    Kestovar::SharedPtr<Kestovar::Callback> mScreenLoader;
    std::unique_ptr<Kestovar::Testing::TransitionRecorder> mTransitionRecorder;
};

} // namespace OndrelTest
