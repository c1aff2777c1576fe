/*
 * Turns each row of text into calls on a real WidgetManager and compares the entries that the
 * probes and the handler wrote to one shared journal. The base fixture creates a fresh manager for
 * a test and removes it afterwards; the derived fixture adds two probes. The journal is emptied
 * around rows, but manager, widgets and fingers carry over, so later rows build on earlier ones.
 */
#pragma once

// Finger scripts for widget manager tests: each row is a line of commands run
// in order ("down 1 80 50; move 1 60 50; up 1; update") and the journal the
// row must leave.

#include "Utilities/Logger.h"
#include "support/engine/WidgetFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace Kestovar::Testing
{

struct ScriptRow
{
    std::string commands;
    WidgetJournal expected;
};

class WidgetManagerTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The severity is a static shared by all tests in the process, so it is saved here and put
        // back in TearDown.
        mSavedSeverity = Logger::mMinimalSeverityToLog;
        Logger::mMinimalSeverityToLog = Logger::Error;
        mManager = std::make_unique<WidgetManager>(&mHandler, Vector2(320, 480));
    }

    void TearDown() override
    {
        // The manager goes first, so that anything logged while it is destroyed still falls under
        // the raised severity.
        mManager.reset();
        Logger::mMinimalSeverityToLog = mSavedSeverity;
    }

    // The manager takes over the new widget and deletes it; the returned pointer is for the test
    // to look at and is valid until then.
    ProbeWidget* addProbe(int id, const std::string& label, Vector2 position, Vector2 size, int priority)
    {
        auto* widget = new ProbeWidget(id, label, position, size, mJournal);
        mManager->addWidget(widget, priority);
        return widget;
    }

    void run(const std::string& commands)
    {
        std::stringstream lines(commands);
        std::string command;
        while (std::getline(lines, command, ';'))
        {
            std::stringstream words(command);
            std::string verb;
            int id = 0;
            float x = 0.0f;
            float y = 0.0f;
            words >> verb;
            // Arguments are read as part of the condition, so a command with missing numbers, such
            // as "down 1 80", matches no branch and ends in the failure below.
            if (verb == "down" && (words >> id >> x >> y))
            {
                mManager->touchDown(id, Vector2(x, y));
            }
            else if (verb == "move" && (words >> id >> x >> y))
            {
                FingerInfo* finger = mManager->getFinger(id);
                // The previous position comes from the manager's own record of the finger; an
                // unknown finger gets a default one.
                mManager->touchMoved(id, Vector2(x, y), finger ? finger->curPos : Vector2());
            }
            else if (verb == "up" && (words >> id))
            {
                mManager->touchUp(id, Vector2());
            }
            else if (verb == "update")
            {
                mManager->update(1.0f / 60.0f);
            }
            else if (!verb.empty())
            {
                ADD_FAILURE() << "unknown script command: " << command;
            }
        }
    }

    void runScript(const std::vector<ScriptRow>& rows)
    {
        for (size_t i = 0; i < rows.size(); ++i)
        {
            mJournal.clear();
            run(rows[i].commands);
            EXPECT_EQ(rows[i].expected, mJournal) << "row " << i << ": " << rows[i].commands;
        }
        mJournal.clear();
    }

    // Declaration order matters: the handler is constructed with the journal, and the manager is
    // given the handler's address, so they must be destroyed in the reverse order.
    WidgetJournal mJournal;
    RecordingWidgetHandler mHandler{mJournal};
    std::unique_ptr<WidgetManager> mManager;
    int mSavedSeverity = 0;
};

// Two overlapping probes: A (priority 0) over x 30-70, B (priority 5) over
// x 50-90, both y 30-70. B is added last, so it comes first in the
// depth-first order.
class TwoProbesTestBase : public WidgetManagerTestBase
{
protected:
    void SetUp() override
    {
        // Must come first, since addProbe needs the manager and the journal.
        WidgetManagerTestBase::SetUp();
        a = addProbe(1, "A", Vector2(50, 50), Vector2(40, 40), 0);
        b = addProbe(2, "B", Vector2(70, 50), Vector2(40, 40), 5);
    }

    // Owned by the manager; once a test has removed a widget, its pointer here dangles.
    ProbeWidget* a = nullptr;
    ProbeWidget* b = nullptr;
};

} // namespace Kestovar::Testing
