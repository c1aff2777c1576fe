/*
 * Runs SQL scripts through DatabaseManager::runSQL and checks the rows they leave, the errors and
 * completions they report, and whether their path still counts as pending. The fixture opens a
 * temporary database under kKey and serves script text from memory; a ScriptListener hands out the
 * callbacks and records what they receive. Rows are read back through mDb, not through
 * DatabaseManager. The file handler answers during the runSQL call unless told to defer, so
 * results can be checked right after that call.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "Containers/MemberCallback.h"
#include "Database/DatabaseManager.h"
#include "Utilities/Logger.h"
#include "support/MemoryFileHandler.h"
#include "support/TempDatabase.h"

using namespace Kestovar;
using KestovarTest::MemoryFileHandler;
using KestovarTest::TempDatabase;

namespace
{

// Key of the fixture's connection; kKey + 1 serves as a key with nothing open under it.
const int kKey = 0;

// Records what a script run reports, and answers errors as told.
class ScriptListener
{
public:
    bool continueAfterError = false;
    bool markExpected = false;
    std::vector<SQLScriptErrorParameters> errors;
    std::vector<SQLScriptCompletedParameters> completions;

    // Stores a copy of the report before answering, so errors keeps what the runner sent. The
    // answers must go through the pointer, because the runner reads them from its own object once
    // this returns.
    void onError(void* data)
    {
        SQLScriptErrorParameters* error = static_cast<SQLScriptErrorParameters*>(data);
        errors.push_back(*error);
        error->continueScript = continueAfterError;
        error->expected = markExpected;
    }

    void onDone(void* data) { completions.push_back(*static_cast<SQLScriptCompletedParameters*>(data)); }

    // Builds a new callback object on each call, holding a plain pointer to this listener, so the
    // listener must outlive a script that is still pending.
    SharedPtr<Callback> done()
    {
        return static_pointer_cast<Callback>(SharedPtr<MemberCallback<ScriptListener>>(
            new MemberCallback<ScriptListener>(this, &ScriptListener::onDone)));
    }
    SharedPtr<Callback> error()
    {
        return static_pointer_cast<Callback>(SharedPtr<MemberCallback<ScriptListener>>(
            new MemberCallback<ScriptListener>(this, &ScriptListener::onError)));
    }
};

class SQLScriptTest : public ::testing::Test
{
protected:
    // NOT NULL is what lets a script provoke an error on purpose: inserting NULL breaks the
    // constraint.
    SQLScriptTest() : mDb("CREATE TABLE Log (Name TEXT NOT NULL);") {}

    void SetUp() override
    {
        // Puts the threshold above Fatal, since these tests cause errors deliberately. It is a
        // static that outlives the test, hence the reset in TearDown.
        Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
        ASSERT_TRUE(DatabaseManager::openDatabase(mDb.path(), kKey));
    }

    void TearDown() override
    {
        // Runs before the members are destroyed, so the connection is closed while mDb still
        // exists.
        DatabaseManager::closeDatabase(kKey);
        Logger::mMinimalSeverityToLog = 0;
    }

    // Joins the Name column in rowid order with a comma after each value, so one string shows
    // which inserts ran and in what order: 'first' and 'fourth' give "first,fourth,", an empty
    // table gives "".
    std::string names() const
    {
        std::string all;
        for (const std::vector<std::string>& row : mDb.rows("SELECT Name FROM Log ORDER BY rowid"))
        {
            all += row[0] + ",";
        }
        return all;
    }

    TempDatabase mDb;
    MemoryFileHandler mFiles;
};

// Four pieces: two good statements around a failing one and a blank.
const char* const kScript = "INSERT INTO Log VALUES ('first');\n"
                            "INSERT INTO Log VALUES (NULL);\n"
                            "   \n;"
                            "\nINSERT INTO Log VALUES ('fourth')";

TEST_F(SQLScriptTest, ErrorCallbacksDecideWhetherTheScriptGoesOnAndWhatIsCounted)
{
    struct Case
    {
        const char* name;
        bool withErrorCallback;
        bool continueAfterError;
        bool markExpected;
        const char* rows;
        int errorCount;
    };
    // Going on and being counted are separate answers: an expected error gives a count of 0
    // whether the script stops at "first," or reaches "first,fourth,".
    const Case cases[] = {
        {"no error callback: the first error ends the script", false, false, false, "first,", 1},
        {"stop after the error", true, false, false, "first,", 1},
        {"continue after the error", true, true, false, "first,fourth,", 1},
        {"continue, error expected", true, true, true, "first,fourth,", 0},
        {"stop, error expected", true, false, true, "first,", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one table, so rows of the previous case have to go first.
        ASSERT_TRUE(mDb.exec("DELETE FROM Log"));
        mFiles.setFile("/Scripts/update.sql", kScript);
        ScriptListener listener;
        listener.continueAfterError = c.continueAfterError;
        listener.markExpected = c.markExpected;
        DatabaseManager::runSQL(kKey, "/Scripts/update.sql", listener.done(),
                                c.withErrorCallback ? listener.error() : SharedPtr<Callback>());

        EXPECT_EQ(names(), c.rows);
        // ASSERT, because the lines below index element 0.
        ASSERT_EQ(listener.completions.size(), 1u);
        EXPECT_EQ(listener.completions[0].errorCount, c.errorCount);
        EXPECT_EQ(listener.completions[0].path, "/Scripts/update.sql");
        EXPECT_EQ(listener.completions[0].actualPath, "memory:/Scripts/update.sql");
        EXPECT_FALSE(DatabaseManager::isScriptPending("/Scripts/update.sql"));
        if (c.withErrorCallback)
        {
            // Exactly one error even when the script goes on: the blank third piece reports
            // nothing.
            ASSERT_EQ(listener.errors.size(), 1u);
            EXPECT_EQ(listener.errors[0].errorCode, 19); // constraint failed
            // The script is cut at semicolons, which are dropped; the line break after the first
            // one stays at the head of the second piece.
            EXPECT_EQ(listener.errors[0].statement, "\nINSERT INTO Log VALUES (NULL)");
            EXPECT_NE(listener.errors[0].message.find("NOT NULL"), std::string::npos) << listener.errors[0].message;
        }
    }
}

TEST_F(SQLScriptTest, WholeScriptsRunAsWritten)
{
    // Rows yielded by a SELECT are stepped through; pieces of five characters
    // or less and comment-only pieces run nothing; quotes inside a statement stay.
    mFiles.setFile("/Scripts/all.sql", "CREATE TABLE Extra (v INTEGER);\n"
                                       "INSERT INTO Extra VALUES (1);INSERT INTO Extra VALUES (2);\n"
                                       "SELECT * FROM Extra;\n"
                                       " ;\r\n;"
                                       "-- just a remark\n;"
                                       "INSERT INTO Log VALUES ('it''s done');\n");
    ScriptListener listener;
    DatabaseManager::runSQL(kKey, "/Scripts/all.sql", listener.done(), listener.error());
    ASSERT_EQ(listener.completions.size(), 1u);
    EXPECT_EQ(listener.completions[0].errorCount, 0);
    EXPECT_TRUE(listener.errors.empty());
    // 1 + 2 = 3, so both inserts sharing a line ran, once each.
    EXPECT_EQ(mDb.scalar("SELECT sum(v) FROM Extra"), "3");
    // SQL reads the doubled quote inside a literal as one quote, so the stored text has a single
    // one.
    EXPECT_EQ(names(), "it's done,");
}

// No script may attach or detach database files or end, nest or open
// transactions, whoever runs it; the statements around such a one still run,
// and afterwards the connection works as before.
TEST_F(SQLScriptTest, ScriptsMayNotAttachDetachOrControlTransactions)
{
    // A path beside the temporary database; the end of the loop checks that no file has appeared
    // there.
    const std::string attached = mDb.path() + "-other.db";
    const std::string refused[] = {
        "ATTACH DATABASE '" + attached + "' AS other",
        "DETACH DATABASE main",
        "BEGIN",
        "BEGIN IMMEDIATE TRANSACTION",
        "COMMIT",
        "END TRANSACTION",
        "ROLLBACK",
        "SAVEPOINT mark",
        "RELEASE mark",
    };
    for (const std::string& statement : refused)
    {
        SCOPED_TRACE(statement);
        ASSERT_TRUE(mDb.exec("DELETE FROM Log"));
        mFiles.setFile("/Scripts/sneaky.sql",
                       "INSERT INTO Log VALUES ('before');\n" + statement + ";\nINSERT INTO Log VALUES ('after');");
        ScriptListener listener;
        // Needed to reach the insert after the refused statement.
        listener.continueAfterError = true;
        DatabaseManager::runSQL(kKey, "/Scripts/sneaky.sql", listener.done(), listener.error());
        ASSERT_EQ(listener.errors.size(), 1u);
        EXPECT_EQ(listener.errors[0].errorCode, 23); // not authorised
        ASSERT_EQ(listener.completions.size(), 1u);
        EXPECT_EQ(listener.completions[0].errorCount, 1);
        // Both neighbours are present, so a refused ROLLBACK has not undone 'before' either.
        EXPECT_EQ(names(), "before,after,");
        EXPECT_FALSE(std::ifstream(attached).good()) << "no file was attached";
    }
    // Outside scripts the connection still takes transactions.
    EXPECT_TRUE(DatabaseManager::queryDatabase(kKey, "BEGIN"));
    // Succeeds only if the BEGIN above really opened a transaction, and leaves none open for
    // TearDown.
    EXPECT_TRUE(DatabaseManager::queryDatabase(kKey, "COMMIT"));
}

TEST_F(SQLScriptTest, AScriptThatCannotRunCompletesAsAFailure)
{
    ScriptListener missing;
    DatabaseManager::runSQL(kKey, "/Scripts/missing.sql", missing.done(), missing.error());
    ASSERT_EQ(missing.completions.size(), 1u);
    EXPECT_GE(missing.completions[0].errorCount, 1) << "a missing script must not read as a clean run";
    EXPECT_FALSE(DatabaseManager::isScriptPending("/Scripts/missing.sql"));

    // No connection under the key: reported once, and the path is free again.
    mFiles.setFile("/Scripts/late.sql", "INSERT INTO Log VALUES ('late');");
    ScriptListener noDatabase;
    DatabaseManager::runSQL(kKey + 1, "/Scripts/late.sql", noDatabase.done(), noDatabase.error());
    ASSERT_EQ(noDatabase.completions.size(), 1u);
    EXPECT_GE(noDatabase.completions[0].errorCount, 1);
    EXPECT_FALSE(DatabaseManager::isScriptPending("/Scripts/late.sql"));

    // Same path, now with an open connection. The fresh listener keeps this completion apart from
    // that of the failed run.
    ScriptListener retry;
    DatabaseManager::runSQL(kKey, "/Scripts/late.sql", retry.done(), retry.error());
    ASSERT_EQ(retry.completions.size(), 1u);
    EXPECT_EQ(retry.completions[0].errorCount, 0);
    EXPECT_EQ(names(), "late,");
    EXPECT_EQ(noDatabase.completions.size(), 1u) << "earlier callbacks are not called again";
}

TEST_F(SQLScriptTest, RequestsWhileAReadIsPendingShareThatRead)
{
    mFiles.setFile("/Scripts/slow.sql", "INSERT INTO Log VALUES ('once');");
    // From here reads wait for answerPending, which keeps the script pending across the three
    // requests.
    mFiles.setDeferred(true);
    ScriptListener a, b;
    // Kept in a variable because done() makes a new object each time, and the repeated request has
    // to pass the very same callback.
    SharedPtr<Callback> aDone = a.done();
    DatabaseManager::runSQL(kKey, "/Scripts/slow.sql", aDone, a.error());
    DatabaseManager::runSQL(kKey, "/Scripts/slow.sql", aDone, a.error()); // same done: ignored
    DatabaseManager::runSQL(kKey, "/Scripts/slow.sql", b.done(), b.error());
    EXPECT_TRUE(DatabaseManager::isScriptPending("/Scripts/slow.sql"));
    EXPECT_EQ(mFiles.readCount("/Scripts/slow.sql"), 1);
    EXPECT_EQ(names(), "");

    mFiles.answerPending();
    EXPECT_EQ(names(), "once,") << "one read, one run";
    // Listener a asked twice with one callback and is told once.
    EXPECT_EQ(a.completions.size(), 1u);
    EXPECT_EQ(b.completions.size(), 1u);
    EXPECT_FALSE(DatabaseManager::isScriptPending("/Scripts/slow.sql"));
}

// A completion callback that starts its script again gets a run of its own.
class Rerunner
{
public:
    int runs = 0;
    void onDone(void*)
    {
        // Counts before starting the next run, because runSQL may call back into onDone before it
        // returns. The first call sees 1 and starts a second run; that one sees 2 and stops.
        if (++runs < 2)
        {
            DatabaseManager::runSQL(kKey, "/Scripts/again.sql", self, SharedPtr<Callback>());
        }
    }
    // Passed on from inside onDone, so it must be set before the first run.
    SharedPtr<Callback> self;
};

TEST_F(SQLScriptTest, ACompletionCallbackMayRunTheScriptAgain)
{
    mFiles.setFile("/Scripts/again.sql", "INSERT INTO Log VALUES ('again');");
    Rerunner rerunner;
    rerunner.self = static_pointer_cast<Callback>(
        SharedPtr<MemberCallback<Rerunner>>(new MemberCallback<Rerunner>(&rerunner, &Rerunner::onDone)));
    DatabaseManager::runSQL(kKey, "/Scripts/again.sql", rerunner.self, SharedPtr<Callback>());
    rerunner.self = SharedPtr<Callback>();
    EXPECT_EQ(rerunner.runs, 2);
    EXPECT_EQ(names(), "again,again,");
    EXPECT_FALSE(DatabaseManager::isScriptPending("/Scripts/again.sql"));
}

} // namespace
