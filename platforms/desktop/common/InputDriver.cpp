#include "InputDriver.h"

#include "EAGLView.h"

#include "Graphics/BitmapFont.h"
#include "Graphics/GUI/Widget.h"
#include "Graphics/GUI/WidgetManager.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Screens/GameScreen.h"
#include "Screens/ScreenManager.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace Kestovar::Desktop
{

namespace
{

bool isWait(const InputEvent& event)
{
    return event.kind == InputEvent::WaitScreen || event.kind == InputEvent::WaitLevel;
}

std::string waitText(const InputEvent& wait)
{
    return wait.kind == InputEvent::WaitScreen ? "screen " + std::to_string(wait.screen) : "level " + wait.file;
}

} // namespace

bool InputDriver::record(const std::string& path, std::string& error)
{
    return mRecorder.open(path, mView.boundsWidth(), mView.boundsHeight(), error);
}

void InputDriver::setScript(const InputScript& script)
{
    mScript = script.scaledTo(mView.boundsWidth(), mView.boundsHeight());
    mNext = 0;
    mScriptDelay = 0;
}

void InputDriver::pollWindow(InputMapper& mapper, uint64_t frame)
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        if (event.type == SDL_QUIT)
        {
            mQuit = true;
            continue;
        }
        if (event.type == SDL_WINDOWEVENT)
        {
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && windowResized)
            {
                windowResized(event.window.data1, event.window.data2);
                continue;
            }
            InputEvent life;
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !mBackground)
                life.kind = InputEvent::Background;
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && mBackground)
                life.kind = InputEvent::Foreground;
            else if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                life.kind = InputEvent::Quit;
            else
                continue;
            dispatch(life, frame);
            continue;
        }
        if (event.type == SDL_CONTROLLERDEVICEADDED)
        {
            SDL_GameControllerOpen(event.cdevice.which);
            continue;
        }
        for (const InputEvent& mapped : mapper.map(event))
            dispatch(mapped, frame);
    }
}

void InputDriver::dispatch(InputEvent event, uint64_t frame)
{
    event.frame = frame;
    if (event.kind != InputEvent::Screenshot && event.kind != InputEvent::Quit)
        mRecorder.record(event);
    EAGLView::Touch touch;
    touch.id = event.finger;
    touch.x = event.x;
    touch.y = event.y;
    switch (event.kind)
    {
        case InputEvent::Down:
            mFingers[event.finger] = {event.x, event.y};
            mView.touchesBegan({touch});
            break;
        case InputEvent::Move: {
            auto found = mFingers.find(event.finger);
            if (found == mFingers.end())
                break;
            touch.previousX = found->second.first;
            touch.previousY = found->second.second;
            found->second = {event.x, event.y};
            mView.touchesMoved({touch});
            break;
        }
        case InputEvent::Up:
        case InputEvent::Cancel:
            if (mFingers.erase(event.finger) == 0)
                break;
            if (event.kind == InputEvent::Up)
                mView.touchesEnded({touch});
            else
                mView.touchesCancelled({touch});
            break;
        case InputEvent::Tilt: mTilt = Tilt{event.x, event.y, event.z}; break;
        case InputEvent::BackKey: ScreenManager::mBackKeyPressed = true; break;
        case InputEvent::Background:
            if (!mBackground)
            {
                mBackground = true;
                if (enterBackground)
                    enterBackground();
            }
            break;
        case InputEvent::Foreground:
            if (mBackground)
            {
                mBackground = false;
                if (enterForeground)
                    enterForeground();
            }
            break;
        case InputEvent::Screenshot: mScreenshotsDue.push_back(event.file); break;
        case InputEvent::Quit: mQuit = true; break;
        case InputEvent::Texts:
            std::printf("script: frame %llu: texts: %s\n", static_cast<unsigned long long>(frame),
                        shownTexts().c_str());
            std::fflush(stdout);
            break;
        case InputEvent::Captions:
            std::printf("script: frame %llu: captions: %s\n", static_cast<unsigned long long>(frame),
                        shownCaptions().c_str());
            std::fflush(stdout);
            break;
        case InputEvent::WaitScreen:
        case InputEvent::WaitLevel: break;
    }
}

void InputDriver::playScript(uint64_t framesDrawn, const std::function<bool()>& animating)
{
    while (mNext < mScript.size() && !mQuit && (mScript[mNext].frame + mScriptDelay <= framesDrawn || !animating()))
    {
        const InputEvent& event = mScript[mNext];
        if (isWait(event))
        {
            if (!animating() || !waitHolds(event))
                break;
            mScriptDelay = framesDrawn - event.frame;
            std::printf("script: frame %llu: waited for %s\n", static_cast<unsigned long long>(framesDrawn),
                        waitText(event).c_str());
            std::fflush(stdout);
            ++mNext;
            continue;
        }
        dispatch(mScript[mNext++], framesDrawn);
    }
}

bool InputDriver::waiting() const
{
    return mNext < mScript.size() && isWait(mScript[mNext]);
}

void InputDriver::reportUnfinishedWait(uint64_t framesDrawn) const
{
    if (!waiting() || mScript[mNext].frame + mScriptDelay > framesDrawn)
        return;
    std::string stack;
    for (const GameScreen* screen : ScreenManager::mScreenStack)
        stack += " " + std::to_string(screen->mName);
    std::printf("script: frame %llu: still waiting for %s (screens:%s)\n", static_cast<unsigned long long>(framesDrawn),
                waitText(mScript[mNext]).c_str(), stack.empty() ? " none" : stack.c_str());
}

bool InputDriver::screenReady(unsigned int screen)
{
    GameScreen* top = ScreenManager::peekTop();
    return top && !ScreenManager::isTransitioning() && ScreenManager::mPrepList.empty() && top->mName == screen;
}

bool InputDriver::waitHolds(const InputEvent& wait) const
{
    GameScreen* top = ScreenManager::peekTop();
    if (!top || ScreenManager::isTransitioning() || !ScreenManager::mPrepList.empty())
        return false;
    if (wait.kind == InputEvent::WaitScreen)
        return top->mName == wait.screen;
    return levelReady && levelReady(wait);
}

namespace
{

// Calls `visit` with every shown widget of the top screen, depth first; a
// hidden widget hides what it holds.
void forEachShownWidget(const std::function<void(PCSNode*)>& visit)
{
    GameScreen* top = ScreenManager::peekTop();
    if (!top || !top->mWidgetManager)
        return;
    std::vector<PCSNode*> stack;
    if (PCSNode* first = top->mWidgetManager->mGraph.getRoot()->getFirstChild())
        stack.push_back(first);
    while (!stack.empty())
    {
        PCSNode* node = stack.back();
        stack.pop_back();
        if (node->getNextSibling())
            stack.push_back(node->getNextSibling());
        auto* widget = dynamic_cast<Widget*>(node);
        if (widget && !widget->mVisible)
            continue; // nor anything inside it
        if (node->getFirstChild())
            stack.push_back(node->getFirstChild());
        visit(node);
    }
}

// A widget's text on one line (a wrapped text's line breaks become blanks)
// and the height its font's line is drawn at (0 without a font).
std::string captionOf(PCSNode* node, float& height)
{
    height = 0.0f;
    std::string text;
    if (auto* label = dynamic_cast<Widget_Label*>(node))
    {
        const Vector2 scale = label->getLocalScale();
        if (label->mFont)
            height = label->mFont->getLineHeight() * std::min(scale.x, scale.y) * label->mCurrentTextScale;
        text = label->getText();
    }
    else if (auto* button = dynamic_cast<Widget_PushButton*>(node))
    {
        if (button->mFont)
            height = button->mFont->getLineHeight() * button->mTextScale;
        text = button->mText;
    }
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

} // namespace

std::string InputDriver::shownTexts()
{
    std::string texts;
    forEachShownWidget([&](PCSNode* node) {
        float height = 0.0f;
        const std::string text = captionOf(node, height);
        if (!text.empty())
            texts += (texts.empty() ? "" : " | ") + text;
    });
    return texts;
}

std::string InputDriver::shownCaptions()
{
    std::string captions;
    forEachShownWidget([&](PCSNode* node) {
        float height = 0.0f;
        const std::string text = captionOf(node, height);
        if (text.empty())
            return;
        char drawn[32];
        std::snprintf(drawn, sizeof drawn, " @ %.1f", height);
        captions += (captions.empty() ? "" : " | ") + text + drawn;
    });
    return captions;
}

} // namespace Kestovar::Desktop
