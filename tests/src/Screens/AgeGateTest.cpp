// The age gate over the booting title screen: asked when no age is stored,
// the wheel, continue storing the age (also without its row), the four
// phases, what continue ignores, the back key, and a gate that cannot be
// built.

#include "TitleTestSupport.h"

#include "Progress/GameSettings.h"
#include "Screens/DialogueIds.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_NumberSpinner.h"
#include "support/engine/MemoryFileHandler.h"

#include <gtest/gtest.h>

using namespace Kestovar;
using namespace Ondrel;
using namespace Kestovar::Testing;

namespace
{

class AgeGateTest : public TitleScreenTest
{
protected:
    // Boots the title until the gate is on top and has slid in.
    Screen_AgeSelectPopup* bootToGate()
    {
        if (pushTitle(true) == nullptr)
        {
            return nullptr;
        }
        for (int i = 0; i < 200 && gate() == nullptr; ++i)
        {
            frame();
        }
        run(Screen_AgeSelectPopup::PHASE_LENGTH + 0.1f);
        return gate();
    }

    Screen_AgeSelectPopup* gate() const { return topAs<Screen_AgeSelectPopup>(); }
    Widget* gateWidget(int id) const { return gate() ? gate()->getWidgetManager()->getWidget(id) : nullptr; }

    // Drags the wheel up by about `cells` entries and lets it settle.
    void turnWheel(int cells)
    {
        Widget_NumberSpinner* wheel = gate()->getSpinner();
        const Vector2 centre = wheel->getWorldPosition();
        const float cell = wheel->_getCellSize().y;
        Vector2 at = centre + Vector2(0.0f, cell);
        touchDown(at);
        frame();
        for (int i = 0; i < cells * 4; ++i)
        {
            const Vector2 next = at - Vector2(0.0f, cell / 4.0f);
            touchMove(next, at);
            frame();
            at = next;
        }
        touchUp(at);
        run(2.0f);
    }

    // A value the wheel reports, as the widget manager hands it on.
    void wheelReports(int value)
    {
        Widget::WidgetActionRet result;
        result.valInt1 = value;
        gate()->handleEvent(Screen_AgeSelectPopup::W_WHEEL, result, gate()->getSpinner());
    }

    void pressContinue() { tap(gateWidget(Screen_AgeSelectPopup::W_CONTINUE)); }

    std::string ageLabel() const { return gate() ? gate()->getAgeLabel()->getText() : "(no gate)"; }
};

TEST_F(AgeGateTest, AnAgelessDatabaseAsksAndTheWheelStoresTheAge)
{
    // No row at all: the age must still be kept.
    sql("DELETE FROM PlayerData WHERE EventName='PlayerAge'");
    ASSERT_EQ(GameSettings::getUserAge(), -1);
    ASSERT_NE(bootToGate(), nullptr);
    Screen_TitleMenu* screen = title();
    ASSERT_NE(screen, nullptr);
    const int waitingStep = screen->getCurrentStep();
    EXPECT_EQ(waitingStep, 11) << "the chain waits on the age step";
    EXPECT_EQ(gate()->getPhase(), 0);
    EXPECT_TRUE(gateWidget(Screen_AgeSelectPopup::W_BACKDROP)->mVisible);

    turnWheel(14);
    const std::string chosen = ageLabel();
    const int age = std::atoi(chosen.c_str());
    ASSERT_GE(age, 1) << "label " << chosen;
    EXPECT_EQ(gate()->getSpinner()->getValue(), age) << "the label shows the wheel's entry";
    EXPECT_EQ(GameSettings::getUserAge(), -1) << "nothing is stored before continue";

    mLog.clear();
    pressContinue();
    EXPECT_EQ(GameSettings::getUserAge(), age);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM PlayerData WHERE EventName='PlayerAge'"), "1");
    ASSERT_EQ(mLog.count(MID_AgeChosen), 1);
    EXPECT_EQ(mLog.last(MID_AgeChosen)->properties["Event"].asString(), "navigation_action");
    EXPECT_EQ(gate()->getPhase(), 1);
    EXPECT_EQ(screen->getCurrentStep(), waitingStep) << "the title waits under the gate";

    run(Screen_AgeSelectPopup::PHASE_LENGTH + 0.05f);
    EXPECT_EQ(gate()->getPhase(), 2);
    EXPECT_TRUE(gateWidget(Screen_AgeSelectPopup::W_NOTICE)->mVisible);
    run(Screen_AgeSelectPopup::PHASE_LENGTH);
    pressContinue();
    EXPECT_EQ(gate()->getPhase(), 3);
    EXPECT_EQ(mLog.count(MID_AgeChosen), 2) << "the notice page's continue tells the title again";
    run(Screen_AgeSelectPopup::PHASE_LENGTH + 0.1f);
    EXPECT_EQ(gate(), nullptr) << "the gate has gone";
    EXPECT_EQ(top(), screen);
    ASSERT_TRUE(runBoot());
    EXPECT_EQ(GameSettings::getUserAge(), age);

    // The buttons for players of 13 and older follow the stored age.
    for (int id : {Screen_TitleMenu::W_SOCIAL, Screen_TitleMenu::W_MICRO_BLOG})
    {
        EXPECT_EQ(titleWidget(id)->mVisible, age > 12) << id;
    }
}

TEST_F(AgeGateTest, ContinueNeedsAnAgeOfOneOrMore)
{
    ASSERT_NE(bootToGate(), nullptr);
    struct Case
    {
        int reported; // 0: the layout's own text
        bool accepted;
    } cases[] = {{0, false}, {-1, false}, {7, true}};
    for (const Case& c : cases)
    {
        if (c.reported != 0)
        {
            wheelReports(c.reported);
        }
        mLog.clear();
        pressContinue();
        EXPECT_EQ(GameSettings::getUserAge(), c.accepted ? c.reported : -1) << ageLabel();
        EXPECT_EQ(mLog.count(MID_AgeChosen), c.accepted ? 1 : 0) << ageLabel();
        EXPECT_EQ(gate()->getPhase(), c.accepted ? 1 : 0) << ageLabel();
    }
    EXPECT_EQ(ageLabel(), "7");

    // A second press while the age page leaves stores the age again and
    // changes nothing else.
    wheelReports(9);
    mLog.clear();
    pressContinue();
    EXPECT_EQ(GameSettings::getUserAge(), 9);
    EXPECT_EQ(mLog.count(MID_AgeChosen), 0);
    EXPECT_EQ(gate()->getPhase(), 1);
}

TEST_F(AgeGateTest, TheBackKeyAsksWhetherToQuitUnlessTheGateIsLeaving)
{
    ASSERT_NE(bootToGate(), nullptr);
    ScreenManager::mBackKeyPressed = true;
    frame();
    frame();
    auto* dialogue = topAs<OndrelScreen>();
    ASSERT_NE(dialogue, nullptr);
    EXPECT_EQ(dialogue->mName, static_cast<unsigned int>(ST_Dialogue));
    clearScreens();

    ASSERT_NE(bootToGate(), nullptr);
    wheelReports(30);
    pressContinue();
    ASSERT_EQ(gate()->getPhase(), 1);
    ScreenManager::mBackKeyPressed = true;
    frame();
    frame();
    EXPECT_NE(gate(), nullptr) << "no question while the gate is leaving";
}

// A gate whose layout cannot be read closes itself; the boot goes on without
// an age instead of putting the gate up for ever.
TEST_F(AgeGateTest, AGateThatCannotBeBuiltLetsTheBootGoOn)
{
    ScopedQuietLogs quiet;
    for (const char* layout : {"<NotWidgets/>", "<Widgets><Widget type=\"WT_LABEL\" id=\"2\"/></Widgets>"})
    {
        clearScreens();
        Screen_TitleMenu::sStatics.gotNumUpdateSteps = false;
        Kestovar::Testing::MemoryFileHandler files(5);
        files.setFile("/Data/SN_AgeSelectPopup.xml", layout);
        ASSERT_NE(pushTitle(true), nullptr);
        int gatesSeen = 0;
        for (int i = 0; i < 300 && !title()->isLoadingDone(); ++i)
        {
            frame();
            gatesSeen += gate() != nullptr ? 1 : 0;
        }
        EXPECT_TRUE(title()->isLoadingDone()) << layout;
        EXPECT_LE(gatesSeen, 2) << layout;
        EXPECT_EQ(GameSettings::getUserAge(), -1) << layout;
        EXPECT_EQ(mLog.count(MID_AgeChosen), 0) << layout;
    }
}

} // namespace
