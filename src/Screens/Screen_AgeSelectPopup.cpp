/*
 * Runs the age gate as a small state machine on a timer. The curve load leads to the layout load,
 * whose callback creates the wheel, gathers the widgets into groups and starts phase 0. update
 * counts mPhaseTimer down and slides the groups of the current phase; it moves phase 1 on to 2 and
 * closes the popup after 3, while onContinueButton moves 0 to 1 and 2 to 3. mLeaving shuts out
 * continue and back while a page leaves.
 */
#include "Screens/Screen_AgeSelectPopup.h"

#include "Drawing/Textures.h"
#include "Progress/GameSettings.h"
#include "Screens/DialogueIds.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "World/GameConstants.h"

#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_NumberSpinner.h"
#include "Graphics/Textures/TextureManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"
#include "Utilities/StringHelper.h"

#include <cstdio>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

const char* const kEaseCurve = "/Curves/ease_in_out.xml";
const char* const kLayout = "/Data/SN_AgeSelectPopup.xml";
constexpr int kHighResolution = 0x1000;
constexpr int kTablet = 0x4000;

} // namespace

Screen_AgeSelectPopup::Screen_AgeSelectPopup() : OndrelScreen(ST_AgeSelectPopup)
{
    mShowsScreensBelow = true;
}

Screen_AgeSelectPopup::~Screen_AgeSelectPopup() = default;

void Screen_AgeSelectPopup::enter()
{
    requestCurve(&mEaseCurve, kEaseCurve, &Screen_AgeSelectPopup::_curveLoadCallback);
}

void Screen_AgeSelectPopup::_curveLoadCallback(void* data)
{
    const auto* params = static_cast<const CurveManager::CurveLoadedCallbackParameters*>(data);
    // Without its curve the popup still works: the slides run on a straight
    // line.
    if (params != nullptr && params->name == kEaseCurve)
    {
        _buildUI();
    }
}

void Screen_AgeSelectPopup::_buildUI()
{
    loadLayout(kLayout, &Screen_AgeSelectPopup::_finishedLoadingWidgets);
}

void Screen_AgeSelectPopup::giveUp(const char* reason)
{
    Logger::printf("QJX", Logger::Error, "The age gate cannot be shown (%s); it closes.\n", reason);
    closeScreen();
}

void Screen_AgeSelectPopup::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        giveUp("its layout could not be read");
        return;
    }
    mAgeLabel = widgetAs<Widget_Label>(W_AGE);
    Widget* place = widget(W_WHEEL_PLACE);
    // These three are required because without them no age could be picked, read back or
    // confirmed. The backdrop and the notice labels are optional and are checked where they are
    // used.
    if (mAgeLabel == nullptr || place == nullptr || widget(W_CONTINUE) == nullptr)
    {
        giveUp("its layout lacks the wheel's place, the age label or the continue button");
        return;
    }
    // The wheel has to exist before the groups are gathered: its id 51 lies in the range 50 to
    // 120, and only as a member of that group does it slide with the age page.
    createWheel(place);
    if (auto* backdrop = widgetAs<Widget_Label>(W_BACKDROP))
    {
        backdrop->mVisible = true;
    }
    // The continue button (id 0) belongs to the frame, so it stays in place while the age page
    // gives way to the notice page. The positions taken here are the resting places, so the groups
    // must be gathered before the first slide moves anything.
    collectGroup(0, 20, mFrameWidgets);
    collectGroup(50, 120, mAgePageWidgets);
    collectGroup(200, 210, mNoticePageWidgets);
    if (auto* backdrop = widgetAs<Widget_Label>(W_BACKDROP))
    {
        backdrop->setTileAnimation(OndrelConstants::TILE_SPEED);
    }
    setUpNotice();
    // Until this line the timer is -1 and update moves nothing, however long the loads take.
    mPhaseTimer = PHASE_LENGTH;
}

void Screen_AgeSelectPopup::createWheel(Widget* place)
{
    // The wheel takes the position and the scaled size of the layout's placeholder, so moving or
    // resizing the placeholder moves or resizes the wheel.
    mSpinner = new Widget_NumberSpinner(W_WHEEL, place->getWorldPosition(), place->mBaseSize * place->getWorldScale());
    mSpinner->mFrameTexture = texture("/Textures/spinner_frame.png");
    mSpinner->mCellTexture = texture("/Textures/spinner_cell.png");
    PlatformManager* platform = PlatformManager::getInstancePtr();
    const bool high = platform->getResolutionClass() == kHighResolution;
    const bool tablet = platform->getDeviceClass() == kTablet;
    // The digit offset is a fraction of the cell. For a cell of 100 by 80, a tablet gets (10, 16),
    // or (0, 16) in high resolution; another device gets (-11, 0) in high resolution and no offset
    // otherwise.
    float fx = 0.0f;
    float fy = 0.0f;
    if (tablet)
    {
        fx = high ? 0.0f : 0.1f;
        fy = 0.2f;
    }
    else if (high)
    {
        fx = -0.11f;
    }
    const Vector2 cell = mSpinner->_getCellSize();
    mSpinner->mDigitOffset = Vector2(cell.x * fx, cell.y * fy);
    mSpinner->setPadding(0.03f, 0.02f);
    mSpinner->setLayer(place->getLayer());
    mWidgetMgr->addWidget(mSpinner, 0);
}

// Both ends of the id range count, and ids without a widget are skipped, so the layout may leave
// gaps.
void Screen_AgeSelectPopup::collectGroup(int from, int to, std::vector<WidgetData>& group)
{
    for (int id = from; id <= to; ++id)
    {
        if (Widget* each = widget(id))
        {
            group.push_back(WidgetData{each, each->getWorldPosition()});
        }
    }
}

void Screen_AgeSelectPopup::setUpNotice()
{
    auto* scaleLabel = widgetAs<Widget_Label>(W_NOTICE_SCALE);
    auto* notice = widgetAs<Widget_Label>(W_NOTICE);
    BitmapFont* font = FontManager::getInstancePtr()->getFont("normal");
    if (scaleLabel == nullptr || notice == nullptr || font == nullptr)
    {
        return;
    }
    // The text is wrapped at the same scale it is drawn with, and at the label's width after
    // scaling: a base width of 400 at world scale 1.5 wraps at 600. Changing k in one place only
    // would break the line lengths.
    const float k = 0.7f * scaleLabel->mTextScale;
    notice->mTextScale = k;
    notice->setText(font->wrapString(TextManager::getString("IAP_DISCLAIMER_BODY_IOS"), k,
                                     notice->mBaseSize.x * notice->getWorldScale().x));
    notice->_setTextTopLeft();
}

void Screen_AgeSelectPopup::update(float dt, bool isTop)
{
    (void)isTop;
    mWidgetMgr->update(dt);
    if (mPhaseTimer <= 0.0f)
    {
        return;
    }
    mPhaseTimer -= dt;
    if (mPhaseTimer < 0.0f)
    {
        // Clamping to exactly zero makes the last step of a slide land on its end position, since
        // the check above stops all movement from the next update on.
        mPhaseTimer = 0.0f;
        if (mPhase == 1)
        {
            // The code below still runs in this update with the new phase and a full timer, so u
            // is 0 and the notice page is put above the screen before it can show at its resting
            // place. Clearing mLeaving lets the second continue through.
            mPhase = 2;
            for (WidgetData& entry : mNoticePageWidgets)
            {
                entry.mWidget->mVisible = true;
            }
            mPhaseTimer = PHASE_LENGTH;
            mLeaving = false;
        }
        else if (mPhase == 3)
        {
            closeScreen();
        }
    }
    // Arriving phases run the curve forwards and leaving phases run it backwards; doubling u maps
    // 0.5 s onto 0 to 1. With 0.2 s left, phase 0 reads the curve at 0.6 and phase 1 at 0.4.
    const float u = (mPhase == 1 || mPhase == 3) ? mPhaseTimer : PHASE_LENGTH - mPhaseTimer;
    const float e = evaluateOr(mEaseCurve, 2.0f * u);
    if (mPhase == 0 || mPhase == 3)
    {
        for (WidgetData& entry : mFrameWidgets)
        {
            lerpWidget(entry, e);
        }
    }
    if (mPhase == 0 || mPhase == 1)
    {
        for (WidgetData& entry : mAgePageWidgets)
        {
            lerpWidget(entry, e);
        }
    }
    if (mPhase == 2 || mPhase == 3)
    {
        for (WidgetData& entry : mNoticePageWidgets)
        {
            lerpWidget(entry, e);
        }
    }
}

void Screen_AgeSelectPopup::lerpWidget(WidgetData& entry, float e)
{
    const float height = ScreenCoord::sScreenSize.y;
    // At e = 0 the widget is off the screen at y0, at e = 1 it is home. With height 1000 and home
    // 300, e = 0.5 gives 900 when coming from below and -600 when coming from above.
    const float y0 = (mPhase == 0 || mPhase == 3) ? 1.5f * height : -1.5f * height;
    const Vector2 home = entry.mHomePosition;
    entry.mWidget->setLocalPosition(Vector2(home.x, y0 + (home.y - y0) * e));
}

void Screen_AgeSelectPopup::draw(int layer)
{
    if (layer != 0)
    {
        renderWidgets();
    }
}

void Screen_AgeSelectPopup::handleEvent(int id, const Widget::WidgetActionRet& result, Widget* source)
{
    (void)source;
    if (id == W_WHEEL)
    {
        const int value = result.valInt1;
        // The tick sounds only when the value differs from the last report; a first report of 0 is
        // silent because the stored value starts at 0.
        if (value != mLastSpinnerValue)
        {
            SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_WHEEL, 1.0f, 1.0f);
            mLastSpinnerValue = value;
        }
        if (mAgeLabel != nullptr)
        {
            mAgeLabel->setText(StringHelper::intToStr(value));
        }
        return;
    }
    if (id != W_CONTINUE || mAgeLabel == nullptr)
    {
        return;
    }
    int age = 0;
    // The label's text is what holds the chosen age. Text without a number counts as 0, and below
    // 1 the continue button does nothing. The second continue, on the notice page, takes this path
    // too.
    if (std::sscanf(mAgeLabel->getText().c_str(), "%i", &age) != 1)
    {
        age = 0;
    }
    if (age >= 1)
    {
        GameSettings::setUserAge(age);
        onContinueButton();
    }
}

void Screen_AgeSelectPopup::onContinueButton()
{
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    PropertyList chosen;
    chosen.setValueForKey("Event", Property("navigation_action"));
    chosen.setValueForKey("button_pressed", Property("rate_prompt_no"));
    chosen.setValueForKey("from_location", Property("screen_main_menu"));
    chosen.setValueForKey("target_url", Property("NULL"));
    sendMessage(MID_AgeChosen, chosen);
    mPhaseTimer = PHASE_LENGTH;
    // The mLeaving check above keeps phases 1 and 3 out, so the phase here is 0 or 2.
    mPhase = mPhase == 0 ? 1 : 3;
}

void Screen_AgeSelectPopup::backKeyPressed()
{
    if (mLeaving)
    {
        return;
    }
    // Back offers to quit the app and does not close the popup, so the gate cannot be skipped this
    // way.
    PropertyList quit;
    quit.setValueForKey("ID", Property(DialogueIds::QUIT));
    quit.setValueForKey("DialogueType", Property(1));
    quit.setValueForKey("Header", Property(TextManager::getString("ARE_YOU_SURE_BASIC")));
    quit.setValueForKey("Body", Property(TextManager::getString("QUIT_APP")));
    pushDialogue(std::move(quit));
}

} // namespace Ondrel
