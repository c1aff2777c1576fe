/*
 * Sets up the selection screens' tests: known storyline settings, a few texts, and pack and level
 * tables that hold only a test's own rows. queuedPush() reads the manager's queue, so its pointer
 * is good only until the queue next changes.
 */
#include "SelectTestSupport.h"

#include "Progress/GameSettings.h"
#include "World/GameConstants.h"

#include "Screens/ScreenManager.h"

namespace Kestovar::Testing
{

void SelectTest::SetUp()
{
    MenuTest::SetUp();
    // A fatal failure in the base SetUp() returns only from that function, so it has to be asked
    // for here.
    if (HasFatalFailure())
    {
        return;
    }
    Ondrel::GameSettings::currentStoryline = Ondrel::OndrelConstants::ST_TOBBEL;
    Ondrel::GameSettings::lastStoryline = Ondrel::OndrelConstants::ST_TOBBEL;
    Ondrel::GameSettings::currentLevelIsMyst = false;
    loadSelectTexts();
}

void SelectTest::useRows(const std::string& sql) const
{
    mDb->exec("DELETE FROM LevelInfo; DELETE FROM LevelPackInfo; " + sql);
}

const PropertyList* SelectTest::queuedPush(unsigned int screen)
{
    const PropertyList* found = nullptr;
    for (const ScreenManager::ScreenOperationDetails& op : ScreenManager::mPrepList)
    {
        if (op.operation == SO_Push && op.name == screen)
        {
            found = &op.properties;
        }
    }
    return found;
}

void SelectTest::loadSelectTexts()
{
    loadTexts("DO_NOT_OPEN\tOpens on %B %e, %Y (%H:%M)\n"
              "PACK_LOCKED_HEADER\tLocked\n"
              "PACK_LOCKED_BODY\tEarn %d more stars\n"
              "PACK_A\tPack A\n");
}

} // namespace Kestovar::Testing
