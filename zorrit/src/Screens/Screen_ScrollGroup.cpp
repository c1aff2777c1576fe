/*
 * Runs a timed hand-over between a pressed button and a tabbed list, with one class playing both
 * halves and the screen id choosing which. Once a layout is loaded, _readyTransition starts
 * mTimer; update counts it down, turns the times before and after the frame into stage values, and
 * lets _navigate, _moveBars and _fadeColours act on them. Bars move by differences between frames,
 * so they depend on the start positions left by _setupSplit. backKeyPressed runs the timer again
 * with the stages in reverse order. Widgets borrowed from another screen are found again by id and
 * screen serial instead of being held as pointers.
 */
#include "Screens/Screen_ScrollGroup.h"

#include "Screens/LevelResultHost.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "Screens/Screen_Popup.h"
#include "World/ZC.h"

#include "GameKit/SelectRules.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Graphics/GraphicsGL.h"
#include "Math/Curve.h"
#include "Math/MathConstants.h"
#include "Screens/ScreenManager.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>

namespace Zorrit
{

using namespace Kestovar;

namespace
{

float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// a + (b - a) x f per channel, truncated toward zero and kept within 0-255.
Color mix(const Color& a, const Color& b, float f)
{
    // The channels are taken as int so that to - from can go negative: 200 to 100 at f 0.25 gives
    // 200 - 25 = 175.
    auto channel = [f](int from, int to) {
        return static_cast<int>(static_cast<float>(from) + static_cast<float>(to - from) * f);
    };
    return Color(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
}

// The box of a widget in screen points, refreshed.
AABB boxOf(Widget* w)
{
    w->_updateAABB();
    return w->mAABB;
}

} // namespace

Screen_ScrollGroup::Stages Screen_ScrollGroup::stagesAt(float timer, bool closing)
{
    const float u = closing ? SPLIT_TIME - timer : timer;
    return Stages{clamp01((u - 0.375f) * 8.0f), clamp01((u - 0.125f) * 4.0f), clamp01(u * 8.0f)};
}

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with a slow start and end. Since the ends are exact, the
// differences _moveBars adds up over a whole stage come to exactly one full move, apart from
// rounding.
float Screen_ScrollGroup::ease(float s)
{
    return 0.5f - 0.5f * std::cos(Kestovar::kPi * s);
}

float Screen_ScrollGroup::arrowPulse(float elapsed)
{
    return std::min(1.0f, (std::sin(4.0f * elapsed) + 1.0f) * 0.5f);
}

Screen_ScrollGroup::Screen_ScrollGroup(unsigned int screenId)
    : OndrelScreen(screenId), mSplitMode(screenId == SID_ScrollGroup)
{
}

Screen_ScrollGroup::~Screen_ScrollGroup() = default;

// A key that is missing leaves its member as it was. The pressed button is taken over only when
// both its screen and its id are given, and its screen has to exist at this moment, because the
// serial is read here and a serial of 0 makes getPressedWidget return null.
void Screen_ScrollGroup::loadPropertyList(const PropertyList& properties)
{
    if (const Property* next = properties.getValueForKey("NextScreen"))
    {
        mNextScreen = next->asInt();
    }
    if (const Property* colour = properties.getValueForKey("BackgroundColor"))
    {
        mBackgroundColor = colour->asColor();
    }
    const Property* screen = properties.getValueForKey("CurrentScreen");
    const Property* pressed = properties.getValueForKey("WidgetPressed");
    if (screen != nullptr && pressed != nullptr)
    {
        mPressedScreen = screen->asInt();
        mPressedId = pressed->asInt();
        // A negative id is stopped before the cast, which would turn it into a huge unsigned
        // screen id.
        const GameScreen* owner =
            mPressedScreen < 0 ? nullptr : ScreenManager::getScreenWithName(static_cast<unsigned int>(mPressedScreen));
        mPressedSerial = owner == nullptr ? 0 : ScreenManager::getScreenSerial(owner);
    }
    if (const Property* type = properties.getValueForKey("BonusLevelType"))
    {
        mSelectedTab = type->asInt();
    }
}

// Looks the button up on every call. The serial comparison tells the screen that was named from a
// later screen with the same id, which would hold different widgets.
Widget* Screen_ScrollGroup::getPressedWidget() const
{
    if (mPressedSerial == 0 || mPressedScreen < 0)
    {
        return nullptr;
    }
    GameScreen* owner = ScreenManager::getScreenWithName(static_cast<unsigned int>(mPressedScreen));
    if (owner == nullptr || ScreenManager::getScreenSerial(owner) != mPressedSerial || owner->mWidgetManager == nullptr)
    {
        return nullptr;
    }
    return owner->mWidgetManager->getWidget(mPressedId);
}

// Returns an empty list in split mode, where enter leaves mBorrowedSerial at 0, and also once
// screen 524 has been replaced or removed. Ids whose widget no longer exists are left out, so the
// result can be shorter than mBorrowedIds.
std::vector<Widget*> Screen_ScrollGroup::getBorrowedWidgets() const
{
    std::vector<Widget*> widgets;
    GameScreen* group = ScreenManager::getScreenWithName(SID_ScrollGroup);
    if (group == nullptr || mBorrowedSerial == 0 || ScreenManager::getScreenSerial(group) != mBorrowedSerial)
    {
        return widgets;
    }
    for (int id : mBorrowedIds)
    {
        if (Widget* w = group->mWidgetManager->getWidget(id))
        {
            widgets.push_back(w);
        }
    }
    return widgets;
}

void Screen_ScrollGroup::enter()
{
    requestCurve(&mCurve, CURVE, &Screen_ScrollGroup::_curveLoadCallback);
    const Vector2 size = ScreenCoord::sScreenSize;
    // The screen centre serves as the start of both bars until _setupSplit puts the pressed
    // button's position here; it stays in use when there is no such button.
    mSplitStartA = size * 0.5f;
    mSplitStartB = size * 0.5f;
    // y grows downward: on a screen 1000 high the bars end at 975 and 7.5.
    mBottomTarget = Vector2(size.x * 0.5f, size.y * 0.975f);
    mTopTarget = Vector2(size.x * 0.5f, size.y * 0.0075f);
    mElapsed = 0.0f;
    // Fully transparent, so widgets fade in from nothing and out to nothing, not to the opaque
    // black of the member's initial value.
    mFadeColor = Color(0, 0, 0, 0);
    if (mSplitMode)
    {
        _buildUI();
        return;
    }
    GameScreen* group = ScreenManager::getScreenWithName(SID_ScrollGroup);
    if (group != nullptr && group->mWidgetManager != nullptr)
    {
        // Ids are noted along with the serial of their screen, not pointers, since 524 owns these
        // widgets and goes on moving them.
        mBorrowedSerial = ScreenManager::getScreenSerial(group);
        for (int id = 0; id <= W_BORROWED_LAST; ++id)
        {
            if (id != W_PANEL && group->mWidgetManager->getWidget(id) != nullptr)
            {
                mBorrowedIds.push_back(id);
            }
        }
    }
}

// Shows the button again that _setupSplit hid behind its copy. If its screen is gone, the lookup
// gives null and nothing is touched.
void Screen_ScrollGroup::exit()
{
    if (Widget* pressed = getPressedWidget())
    {
        pressed->mVisible = true;
    }
}

void Screen_ScrollGroup::_buildUI()
{
    loadLayout(LAYOUT, &Screen_ScrollGroup::_finishedLoadingWidgets);
}

void Screen_ScrollGroup::_curveLoadCallback(void* data)
{
    const auto* name = static_cast<const std::string*>(data);
    if (name != nullptr && *name == CURVE)
    {
        mCurveLoaded = true;
    }
}

// Places the pieces before the timer starts, because _moveBars adds offsets to wherever they
// stand. If loading failed, mTimer stays at 0 and no list is pushed. The tab count of -1 and the
// vector are placeholders that split mode does not read.
void Screen_ScrollGroup::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        Logger::printf("Zorrit", Logger::Error, "[Screen_ScrollGroup] %s did not load\n", LAYOUT);
        return;
    }
    Vector2 unused;
    _setupWidgets(-1, unused);
    _readyTransition();
    if (auto* panel = widgetAs<Widget_Label>(W_PANEL))
    {
        panel->mBGColor = mBackgroundColor;
    }
}

// Saves the colours of the buttons and labels from id 100 up, makes them transparent and starts
// the timer; _fadeColours then brings the colours back. Call it after the last widget is created
// and coloured: later ones would miss the fade, and a second call during a fade would save
// half-faded colours as the real ones. The map is keyed by plain pointers, so these widgets must
// live as long as the fades do.
void Screen_ScrollGroup::_readyTransition()
{
    mTimer = mSplitMode ? SPLIT_TIME : FADE_TIME;
    mColours.clear();
    for (int id = 100; id <= mWidgetMgr->mHighestWidgetId; ++id)
    {
        Widget* w = widget(id);
        if (w == nullptr)
        {
            continue;
        }
        if (w->mWidgetType == WT_PUSH_BUTTON)
        {
            auto* b = static_cast<Widget_PushButton*>(w);
            mColours[w] = {b->mNormalColor, b->mTextColor};
            b->mNormalColor = Color(0, 0, 0, 0);
            b->mTextColor = Color(0, 0, 0, 0);
        }
        else if (w->mWidgetType == WT_LABEL)
        {
            auto* l = static_cast<Widget_Label*>(w);
            mColours[w] = {l->mBGColor, l->mTextColor};
            l->mBGColor = Color(0, 0, 0, 0);
            l->mTextColor = Color(0, 0, 0, 0);
        }
        else
        {
            mColours[w] = {Color(0, 0, 0, 255), Color(0, 0, 0, 255)};
        }
    }
}

// Brings the tabs in line with mSelectedTab, so call it again after changing that. A tab button
// takes its texture and text colours from style button 300 when selected and 301 otherwise. Just
// the selected page is shown and its viewport enabled. Both arrows of each tab start hidden;
// _updateArrows turns on those of the selected tab that are needed.
void Screen_ScrollGroup::_updateTabs()
{
    if (mTabCount == -1)
    {
        return;
    }
    auto* selectedStyle = widgetAs<Widget_PushButton>(W_TAB_STYLE_SELECTED);
    auto* otherStyle = widgetAs<Widget_PushButton>(W_TAB_STYLE_OTHER);
    for (int i = 0; i < mTabCount; ++i)
    {
        const bool selected = i == mSelectedTab;
        auto* style = selected ? selectedStyle : otherStyle;
        if (auto* button = widgetAs<Widget_PushButton>(W_TAB_TEMPLATE + 1 + i); button != nullptr && style != nullptr)
        {
            button->setNormalTexture(style->mNormalTexture);
            button->mTextColor = style->mTextColor;
            button->mTextHilightColor = style->mTextHilightColor;
        }
        if (auto* group = widgetAs<Widget_Group>(W_PAGE_TEMPLATE + 1 + i))
        {
            group->setVisible(selected);
        }
        if (Widget* viewport = widget(W_VIEWPORT_BASE + 1 + i))
        {
            viewport->setEnabled(selected);
        }
        for (int arrow : {W_ARROW_UP_TEMPLATE + 1 + i, W_ARROW_DOWN_TEMPLATE + 1 + i})
        {
            if (Widget* w = widget(arrow))
            {
                w->mVisible = false;
            }
        }
    }
}

void Screen_ScrollGroup::update(float elapsedSeconds, bool isTopScreen)
{
    (void)isTopScreen;
    mElapsed += elapsedSeconds;
    mWidgetMgr->update(elapsedSeconds);
    _updateJiggles(elapsedSeconds);

    // At rest only the arrows need work; during a transition they are left alone.
    if (mTimer <= 0.0f)
    {
        _updateArrows();
        return;
    }
    const float t0 = mTimer;
    const float t1 = t0 - elapsedSeconds;
    mTimer = t1;
    // Both stage sets are worked out before _navigate, which may reset mTimer. A frame from 0.4 to
    // 0.35 while opening takes s1 from 0.2 to 0 and s2 from 1 to 0.9, so a frame that crosses a
    // stage boundary moves the bars for both stages.
    const Stages a = stagesAt(t0, mClosing);
    const Stages b = stagesAt(t1, mClosing);
    _navigate(t0, t1);
    _moveBars(a, b);
    if (a.s3 != b.s3)
    {
        _fadeColours(b.s3);
    }
}

void Screen_ScrollGroup::_updateJiggles(float dt)
{
    for (auto& [id, left] : mJiggles)
    {
        if (left <= 0.0f)
        {
            continue;
        }
        // The time runs down even while the curve is not there yet. The frame that reaches 0 is
        // still applied, and later frames skip the entry.
        left = std::max(left - dt, 0.0f);
        Widget* w = widget(id);
        // Without the bounce curve a jiggle does nothing.
        if (w == nullptr || !mCurveLoaded || mCurve.isNull())
        {
            continue;
        }
        const float q = GameKit::SelectRules::jiggleProgress(left, ZC::JIGGLE_DURATION);
        const float k = GameKit::SelectRules::jiggleAmount(mCurve->evaluate(1.0f - q), ZC::JIGGLE_CURVE_FACTOR);
        // The offset is the wanted scale minus the present one, so frames do not pile up. The axes
        // go opposite ways: k = 0.1 gives 1.1 wide and 0.9 high.
        w->applyScaleOffset(Vector2(1.0f + k, 1.0f - k) - w->getLocalScale());
    }
}

void Screen_ScrollGroup::_updateArrows()
{
    Widget* canvas = widget(W_CANVAS);
    Widget* page = widget(W_PAGE_TEMPLATE + 1 + mSelectedTab);
    if (canvas == nullptr || page == nullptr)
    {
        return;
    }
    const AABB canvasBox = boxOf(canvas);
    const AABB pageBox = boxOf(page);
    const float tenth = 0.1f * ScreenCoord::sScreenSize.y;
    const Color colour = mix(mArrowColor, Color::White, arrowPulse(mElapsed));
    if (Widget* up = widget(W_ARROW_UP_TEMPLATE + 1 + mSelectedTab))
    {
        // The up arrow shows when the point a tenth of the screen height below the page's top
        // corner lies outside the canvas. With a screen 1000 high, a canvas top at 200 and a page
        // top at 50, the point is at 150 and the arrow shows; a page top at 150 puts it at 250 and
        // hides the arrow. The down arrow mirrors this at the opposite corner.
        up->mVisible = !canvasBox.contains(Vector2(pageBox.mMin.x, pageBox.mMin.y + tenth));
        if (auto* label = dynamic_cast<Widget_Label*>(up))
        {
            label->mBGColor = colour;
        }
    }
    if (Widget* down = widget(W_ARROW_DOWN_TEMPLATE + 1 + mSelectedTab))
    {
        down->mVisible = !canvasBox.contains(Vector2(pageBox.mMax.x, pageBox.mMax.y - tenth));
        if (auto* label = dynamic_cast<Widget_Label*>(down))
        {
            label->mBGColor = colour;
        }
    }
}

// Called with true just before the list is pushed and with false just before it is popped. A
// screen that does not exist yields null from the cast and is skipped.
void Screen_ScrollGroup::_coverScreensBelow(bool covered)
{
    if (auto* popup = dynamic_cast<Screen_Popup*>(ScreenManager::getScreenWithName(SID_Popup)))
    {
        popup->setDrawEnabled(!covered);
        popup->setUpdateEnabled(!covered);
    }
    if (auto* play = dynamic_cast<LevelResultHost*>(ScreenManager::getScreenWithName(SID_Game)))
    {
        play->setIsDrawPause(covered);
    }
}

// Decides from the times before and after the frame whether a screen is pushed or popped. Opening
// in split mode ends in a push, closing in a pop, and a list that has finished fading in just
// comes to rest.
void Screen_ScrollGroup::_navigate(float t0, float t1)
{
    if (t1 <= 0.0f)
    {
        mTimer = 0.0f;
        if (mClosing)
        {
            // Popping the only screen would leave the stack empty, so chapter select is opened
            // instead.
            if (ScreenManager::mScreenStack.size() == 1)
            {
                ScreenSettings::goChapterSelect(false, PropertyList());
            }
            else
            {
                ScreenManager::popScreen(false);
                ScreenManager::commitScreenChanges();
            }
            return;
        }
    }
    // A long frame that ends the opening still pushes the list.
    if (!mClosing && mSplitMode && (t0 <= 0.125f || t1 <= 0.0f))
    {
        // Stops the timer so that update does not come back here and push a second list. The
        // stages of this frame are already computed, so _moveBars still finishes the move.
        mTimer = 0.0f;
        if (mNextScreen < 0)
        {
            Logger::printf("Zorrit", Logger::Error, "[Screen_ScrollGroup] no next screen to open\n");
            return;
        }
        _coverScreensBelow(true);
        PropertyList list;
        list.setValueForKey("CurrentTabValue", Property(mSelectedTab));
        ScreenManager::pushScreen(static_cast<unsigned int>(mNextScreen), list);
        ScreenManager::commitScreenChanges();
        return;
    }
    // A closing list reaches s3 = 1 at timer 0.375, so by now it is fully faded and can go while
    // screen 524 plays the rest of its own closing.
    if (t1 > 0.0f && mClosing && !mSplitMode && t0 < 0.375f)
    {
        _coverScreensBelow(false);
        ScreenManager::popScreen(false);
        ScreenManager::commitScreenChanges();
    }
}

// Applies the change of each eased stage as an offset. While opening the stages fall, so the first
// gives back the sideways shift from _setupSplit and the second carries the bars from the button
// to their targets; closing flips the signs and retraces the way.
void Screen_ScrollGroup::_moveBars(const Stages& a, const Stages& b)
{
    const bool s1Changed = a.s1 != b.s1;
    const bool s2Changed = a.s2 != b.s2;
    const float d1 = ease(b.s1) - ease(a.s1);
    const float d2 = ease(b.s2) - ease(a.s2);
    for (auto& [w, info] : mTransitions)
    {
        if (info.type == TT_Panel)
        {
            continue;
        }
        if (s1Changed)
        {
            w->applyPositionOffset((info.to - info.from) * d1);
        }
        if (s2Changed)
        {
            const Vector2 span = info.type == TT_BottomBar ? mSplitStartA - mBottomTarget : mSplitStartB - mTopTarget;
            w->applyPositionOffset(span * d2);
        }
    }
    Widget* panel = widget(W_PANEL);
    if (panel == nullptr)
    {
        return;
    }
    Widget* right = widget(W_BOTTOM_LAST);
    Widget* left = widget(W_TOP_LEFT);
    Widget* bottom = widget(W_BOTTOM_EDGE);
    Widget* top = widget(W_TOP_EDGE);
    // Worked out after the loop, from the bars' new positions: the panel reaches from the left
    // edge of piece 25 to the right edge of piece 18, and between the centres of pieces 26 and 16.
    if (s2Changed && right != nullptr && left != nullptr && bottom != nullptr && top != nullptr)
    {
        const float r = right->getLocalPosition().x + right->mBaseSize.x * right->getWorldScale().x * 0.5f;
        const float l = left->getLocalPosition().x - left->mBaseSize.x * left->getWorldScale().x * 0.5f;
        const float y16 = bottom->getLocalPosition().y;
        const float y26 = top->getLocalPosition().y;
        panel->setBaseSize(Vector2(r - l, y16 - y26));
        panel->setLocalPosition(Vector2((l + r) * 0.5f, (y26 + y16) * 0.5f));
    }
    else if (s1Changed)
    {
        // While the pieces only spread sideways the two bars are still together, so the panel has
        // no height.
        panel->setBaseSize(Vector2(panel->mBaseSize.x, 0.0f));
    }
}

// f = 0 gives the saved colours and f = 1 mFadeColor. Mixing starts from the saved colours each
// time, so rounding does not build up over frames. A label without a background texture keeps its
// background colour untouched.
void Screen_ScrollGroup::_fadeColours(float f)
{
    for (auto& [w, saved] : mColours)
    {
        if (w->mWidgetType == WT_PUSH_BUTTON)
        {
            auto* b = static_cast<Widget_PushButton*>(w);
            b->mNormalColor = mix(saved.first, mFadeColor, f);
            b->mTextColor = mix(saved.second, mFadeColor, f);
        }
        else if (w->mWidgetType == WT_LABEL)
        {
            auto* l = static_cast<Widget_Label*>(w);
            if (!l->mBGTexture.isNull())
            {
                l->mBGColor = mix(saved.first, mFadeColor, f);
            }
            l->mTextColor = mix(saved.second, mFadeColor, f);
        }
    }
}

// Layer 0 draws nothing. The borrowed bars of screen 524 go out in their own batch after this
// screen's widgets, which puts them in front of the list.
void Screen_ScrollGroup::draw(int layer)
{
    if (layer == 0)
    {
        return;
    }
    renderWidgets();
    const std::vector<Widget*> borrowed = getBorrowedWidgets();
    if (borrowed.empty())
    {
        return;
    }
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    for (Widget* w : borrowed)
    {
        w->draw(&mSpriteBatch);
    }
    mSpriteBatch.flush();
}

// Starts the closing once; mLeaving keeps a second press from restarting the timer. Both modes
// start at 0.5 so that the list's fade and the group's stages keep the same time. A list passes
// the key on to screen 524, which is in split mode and does not pass it further.
void Screen_ScrollGroup::backKeyPressed()
{
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    mTimer = SPLIT_TIME;
    mClosing = true;
    if (!mSplitMode)
    {
        if (auto* group = dynamic_cast<Screen_ScrollGroup*>(ScreenManager::getScreenWithName(SID_ScrollGroup)))
        {
            group->backKeyPressed();
        }
    }
}

} // namespace Zorrit
