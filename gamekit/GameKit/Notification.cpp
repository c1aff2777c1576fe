/*
 * Moves a small widget layout in, holds it and moves it out again, as a state machine driven by
 * one clock, mElapsed. buildUI loads the layout and _finishedLoadingWidgets looks for the text
 * label; without a label goNotify does nothing. goNotify fits the text, copies the rest pose from
 * the enter behaviour and sets NS_ENTERING. From then on update poses the layout through
 * _applyTransitionBehavior and calls goToNextState when a phase's time is up. goToNextState sets
 * mElapsed for the phase it starts, and goNotify relies on the 0 it leaves at idle.
 */
#include "GameKit/Notification.h"

#include "GameKit/ScreenKit.h"

#include "Containers/GuardedMemberCallback.h"
#include "Graphics/BitmapFont.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/WidgetHelper.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Math/CurveManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include <algorithm>

namespace GameKit
{

using namespace Kestovar;

namespace
{

constexpr int LANGUAGE_JAPANESE = 9;

// Takes the last key as the end of the curve. A curve that is missing or has no keys counts as 0
// seconds.
float lastKeyTime(const SharedPtr<Curve>& curve)
{
    if (curve.isNull() || curve->getKeyCount() == 0)
    {
        return 0.0f;
    }
    return curve->getKeys()[curve->getKeyCount() - 1].position;
}

// Counts all descendants but not the node itself: a root with one childless child gives 1, and 2
// if that child has a child of its own.
int countNodes(const PCSNode* node)
{
    int count = 0;
    for (const PCSNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling())
    {
        count += 1 + countNodes(child);
    }
    return count;
}

} // namespace

// Reads the curves as they are now, so it has to run again when a curve is set or its keys change;
// update looks only at the stored length. With a position curve ending at 0.3 and a colour curve
// ending at 0.5, the length is 0.5.
void Notification::NotificationTransitionBehavior::calcTransitionLength()
{
    transitionLength = 0.0f;
    for (const SharedPtr<Curve>* curve : {&posXCurve, &posYCurve, &angleCurve, &scaleXCurve, &scaleYCurve, &colorCurve})
    {
        if (!curve->isNull())
        {
            transitionLength = std::max(transitionLength, lastKeyTime(*curve));
        }
    }
}

Notification::Notification() : Notification(NotificationStyle()) {}

// mAlive lives on the heap so that the load callback can share it and still read it after the
// notification is gone.
Notification::Notification(const NotificationStyle& style)
    : mWidgetManager(this, ScreenCoord::sScreenSize), mStyle(style), mAlive(new bool(true))
{
}

float Notification::textScaleFor(float lineHeight, float screenWidth) const
{
    // lineHeight must not be 0. The factor 0.0026041667 is 1/384, so t climbs from 0 at 384 points
    // to 1 at 768. With the default style, a font line of 21 and a width of 576, the first scale
    // is 42 / 21 = 2 and widen is 0.5: the result is 2 x 0.9 = 1.8, or 2 x 0.65 = 1.3 in Japanese.
    float scale = (screenWidth >= 384.0f ? mStyle.wideLineHeight : mStyle.narrowLineHeight) / lineHeight;
    const float t = (screenWidth - 384.0f) * 0.0026041667f;
    const bool japanese = static_cast<int>(TextManager::mCurrentLanguage) == LANGUAGE_JAPANESE;
    const float widen = t > 0.0f ? std::min(t, 1.0f) : 0.0f;
    return scale * (japanese ? 0.5f + 0.3f * widen : 0.8f + 0.2f * widen);
}

// The alive flag falls first, so a load callback that still arrives can tell that its target is
// gone. Curve requests are cancelled by the address of the curve member, so this has to happen
// while the members exist.
Notification::~Notification()
{
    *mAlive = false;
    GameKit::cancelLayoutLoads(&mWidgetManager);
    for (NotificationTransitionBehavior* behaviour : {&mEnterBehavior, &mExitBehavior})
    {
        for (SharedPtr<Curve>* curve : {&behaviour->posXCurve, &behaviour->posYCurve, &behaviour->angleCurve,
                                        &behaviour->scaleXCurve, &behaviour->scaleYCurve, &behaviour->colorCurve})
        {
            CurveManager::getManager()->cancelCurveRequests(curve);
        }
    }
    mTextLabel = nullptr;
}

void Notification::buildUI(const std::string& path)
{
    // Kept for reloadWidgets, which passes mLayoutFile itself as the path; the self-assignment
    // leaves the string unchanged.
    mLayoutFile = path;
    WidgetHelper::loadWidgetsXML(path, &mWidgetManager,
                                 SharedPtr<Callback>(new GuardedMemberCallback<Notification>(
                                     this, &Notification::_finishedLoadingWidgets, mAlive)));
}

void Notification::_finishedLoadingWidgets(void* data)
{
    // After a failed load widgetsLoaded is not called and the label stays as it was.
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    Node* root = mWidgetManager.mGraph.getRoot();
    if (countNodes(root) == 1)
    {
        // The cast gives null when the single widget is not a label.
        mTextLabel = dynamic_cast<Widget_Label*>(root->getFirstChild());
    }
    widgetsLoaded();
}

void Notification::goNotify(const std::string& text, float duration)
{
    if (mTextLabel == nullptr)
    {
        return;
    }
    if (mStyle.scaleLabel)
    {
        // The last exit may have left the label at another scale, so the base scale is restored
        // before its size is read.
        mTextLabel->setLocalScale(mEnterBehavior.baseScale);
    }
    BitmapFont* font = mTextLabel->mFont;
    if (font != nullptr && font->getLineHeight() > 0.0f)
    {
        const Vector2 size = mTextLabel->getSize();
        const Vector2 box(size.x - (mTextLabel->mPaddingLeft + mTextLabel->mPaddingRight),
                          size.y - (mTextLabel->mPaddingTop + mTextLabel->mPaddingBottom));
        const float scale = textScaleFor(font->getLineHeight(), ScreenCoord::sScreenSize.x);
        float fitted = scale;
        const std::string wrapped = font->wrapStringInSize(fitted, text, scale, box);
        mTextLabel->mTextScale = fitted;
        if (mStyle.scaleLabel)
        {
            mTextLabel->mCurrentTextScale = fitted;
        }
        mTextLabel->setText(wrapped);
    }
    else
    {
        mTextLabel->setText(text);
    }
    mTextLabel->_setTextTopLeft();
    mDuration = duration;
    // These copies serve the exit as well: _applyTransitionBehavior takes only curves from the
    // behaviour it is given, so the exit behaviour's own startPos, baseScale and colours are not
    // used.
    mBaseScale = mEnterBehavior.baseScale;
    mStartPos = mEnterBehavior.startPos;
    mBGColor = mEnterBehavior.startColor;
    mTextColor = mEnterBehavior.endColor;
    mWidgetManager.mGraph.getRoot()->setLocalPosition(mStartPos);
    mState = NS_ENTERING;
    if (mStyle.scaleLabel)
    {
        // Sets the pose at once, as a draw can come before the next update.
        _applyTransitionBehavior(mEnterBehavior, 1);
    }
}

void Notification::goNotify(const std::string& text, float duration, Vector2 position)
{
    goNotify(text, duration);
    // Has to follow the call above, which sets mStartPos from the enter behaviour. Later poses are
    // offsets from this new position.
    mStartPos = position;
    mWidgetManager.mGraph.getRoot()->setLocalPosition(mStartPos);
}

int Notification::update(float elapsed)
{
    mWidgetManager.update(elapsed);
    switch (mState)
    {
        case NS_ENTERING:
            // The pose comes before the clock moves, so time 0 is shown and so is the end. With a
            // length of 0.5 and steps of 0.25 the poses are at 0, 0.25 and 0.5, and the last of
            // these frames changes to showing.
            _applyTransitionBehavior(mEnterBehavior, 1);
            if (mElapsed >= mEnterBehavior.transitionLength)
            {
                goToNextState();
            }
            else
            {
                mElapsed += elapsed * mSpeed;
            }
            break;
        case NS_SHOWING:
            mElapsed += elapsed * mSpeed;
            if (mDuration >= 0.0f && mElapsed > mDuration)
            {
                goToNextState();
            }
            break;
        case NS_EXITING:
            // No exit curves: the entry is played backwards by running the clock down from the
            // entry's length, so the direction stays 1. With a length of 0.5 and steps of 0.25 the
            // poses are at 0.5 and 0.25, and at 0 the state becomes idle.
            if (mExitBehavior.transitionLength == 0.0f)
            {
                if (mElapsed > 0.0f)
                {
                    _applyTransitionBehavior(mEnterBehavior, 1);
                    mElapsed -= elapsed * mSpeed;
                }
                else
                {
                    goToNextState();
                }
            }
            else if (mElapsed >= mExitBehavior.transitionLength)
            {
                goToNextState();
            }
            else
            {
                _applyTransitionBehavior(mExitBehavior, 1);
                mElapsed += elapsed * mSpeed;
            }
            break;
        default: break;
    }
    return mState;
}

// Moves one state on and does nothing when idle. Called during the entry it leads to showing, not
// out; since showing applies no pose, the panel then keeps the last one it was given.
void Notification::goToNextState()
{
    switch (mState)
    {
        case NS_ENTERING:
            mState = NS_SHOWING;
            mElapsed = 0.0f;
            break;
        case NS_SHOWING:
            mState = NS_EXITING;
            mElapsed = mExitBehavior.transitionLength != 0.0f ? 0.0f : mEnterBehavior.transitionLength;
            break;
        case NS_EXITING:
            mState = NS_IDLE;
            mElapsed = 0.0f;
            break;
        default: break;
    }
}

void Notification::_applyTransitionBehavior(const NotificationTransitionBehavior& behaviour, int direction)
{
    const float e = mElapsed;
    const float d = static_cast<float>(direction);
    Node* root = mWidgetManager.mGraph.getRoot();
    const AABB box = mWidgetManager.getBoundingArea();
    const Vector2 extent = box.mValid != 0 ? box.mMax - box.mMin : Vector2();
    // Each pose is computed afresh from the rest position, so offsets do not add up over frames. A
    // posYCurve value of -0.5 on a layout 80 points high gives mStartPos.y - 40.
    Vector2 position = mStartPos;
    if (!behaviour.posXCurve.isNull())
    {
        position.x += d * (extent.x * behaviour.posXCurve->evaluate(e));
    }
    if (!behaviour.posYCurve.isNull())
    {
        position.y += d * (extent.y * behaviour.posYCurve->evaluate(e));
    }
    root->setLocalPosition(position);
    if (mStyle.logChannel != nullptr)
    {
        Logger::printf(mStyle.logChannel, Logger::Debug,
                       "Notification::_applyTransitionBehavior() - pos: [%f][%f] mStartPos: [%f][%f]\n", position.x,
                       position.y, mStartPos.x, mStartPos.y);
    }
    if (!behaviour.angleCurve.isNull())
    {
        root->setLocalAngle(d * behaviour.angleCurve->evaluate(e));
    }
    // A direction of -1 mirrors the factor about 1, so 0.75 becomes 1.25 and 1 stays 1.
    auto factor = [&](const SharedPtr<Curve>& curve, float fallback) {
        if (curve.isNull())
        {
            return fallback;
        }
        const float v = curve->evaluate(e);
        return direction <= -1 ? 2.0f - v : v;
    };
    const float fx = factor(behaviour.scaleXCurve, mBaseScale.x);
    if (mStyle.scaleLabel)
    {
        // An axis without its curve keeps the base scale as its factor, so
        // that axis is scaled by the square of the base scale.
        const float fy = factor(behaviour.scaleYCurve, mBaseScale.y);
        if (mStyle.logChannel != nullptr)
        {
            Logger::printf(mStyle.logChannel, Logger::Debug,
                           "Notification::_applyTransitionBehavior() - scale: [%f][%f] mBaseScale: [%f][%f]\n", fx, fy,
                           mBaseScale.x, mBaseScale.y);
        }
        if (mTextLabel != nullptr)
        {
            mTextLabel->setLocalScale(Vector2(fx * mBaseScale.x, fy * mBaseScale.y));
        }
    }
    else
    {
        // With neither curve set the root keeps the scale it has; with both, the second call
        // replaces the first.
        if (!behaviour.scaleXCurve.isNull())
        {
            root->setLocalScale(Vector2(fx * mBaseScale.x, mBaseScale.y * mBaseScale.y));
        }
        if (!behaviour.scaleYCurve.isNull())
        {
            const float fy = factor(behaviour.scaleYCurve, mBaseScale.y);
            root->setLocalScale(Vector2(fx * mBaseScale.x, fy * mBaseScale.y));
        }
    }
    if (mStyle.fadeColors && !behaviour.colorCurve.isNull() && mTextLabel != nullptr)
    {
        const float f = behaviour.colorCurve->evaluate(e);
        // Works from the stored colours, not the label's current ones, so the fade does not
        // compound from frame to frame. A channel of 200 gives 100 at f = 0.5, and at 1.5 the 300
        // is held to 255.
        auto faded = [f](const Color& c) {
            auto channel = [f](int v) { return std::clamp(static_cast<int>(v * f), 0, 255); };
            return Color(channel(c.r), channel(c.g), channel(c.b), channel(c.a));
        };
        mTextLabel->mBGColor = faded(mBGColor);
        mTextLabel->mTextColor = faded(mTextColor);
    }
}

void Notification::draw(SpriteBatch& batch)
{
    mWidgetManager.drawAll(batch);
}

void Notification::reloadFonts()
{
    mWidgetManager.reloadFonts();
}

void Notification::reloadWidgets()
{
    // The label is one of the widgets destroyed here; a layout of one widget
    // finds it again, others are given theirs by widgetsLoaded.
    mTextLabel = nullptr;
    mWidgetManager.clearAndDestroyAllWidgets();
    Logger::printf("KESTOVAR", Logger::Debug, "Reloading Widgets: %s\n", mLayoutFile.c_str());
    buildUI(mLayoutFile);
}

void Notification::touchDown(int touchId, Vector2 position)
{
    mWidgetManager.touchDown(touchId, position);
}

void Notification::touchMoved(int touchId, Vector2 position, Vector2 lastPosition)
{
    mWidgetManager.touchMoved(touchId, position, lastPosition);
}

void Notification::touchUp(int touchId, Vector2 position)
{
    mWidgetManager.touchUp(touchId, position);
}

} // namespace GameKit
