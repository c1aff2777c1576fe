/*
 * Carries input to the game from two sources, the window's SDL events and a script, and prints
 * reports on what the top screen shows. Both sources meet in dispatch(), which stamps the frame,
 * passes the event to the recorder if there is one, and turns it into a touch on the view, a flag,
 * a callback or a report line. playScript() stops at a wait event until the awaited screen or
 * level is there, then shifts the frames of the later events by the time lost. The text and
 * picture reports share one walk over the widgets, so a hidden widget and its contents are missing
 * from all of them.
 */
#include "InputDriver.h"

#include "EAGLView.h"

#include "Graphics/BitmapFont.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget.h"
#include "Graphics/GUI/WidgetManager.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_ProgressBar.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_Toggle.h"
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

// The kinds that hold a script up. playScript() deals with them itself, and dispatch() does
// nothing when handed one.
bool isWait(const InputEvent& event)
{
    return event.kind == InputEvent::WaitScreen || event.kind == InputEvent::WaitLevel;
}

// Meant for wait events only: any kind other than WaitScreen is worded as a level.
std::string waitText(const InputEvent& wait)
{
    return wait.kind == InputEvent::WaitScreen ? "screen " + std::to_string(wait.screen) : "level " + wait.file;
}

// Every widget of the top screen that is shown (itself and everything it
// lies in visible), depth first.
void forEachShownWidget(const std::function<void(PCSNode*)>& visit)
{
    // With no screen, or a screen without widgets, the visitor is not called at all, so a report
    // built on this walk comes out as it does for an empty screen.
    GameScreen* top = ScreenManager::peekTop();
    if (!top || !top->mWidgetManager)
        return;
    std::vector<PCSNode*> stack;
    // The root itself is not visited; the walk begins with its first child and reaches the others
    // as siblings.
    if (PCSNode* first = top->mWidgetManager->mGraph.getRoot()->getFirstChild())
        stack.push_back(first);
    while (!stack.empty())
    {
        PCSNode* node = stack.back();
        stack.pop_back();
        // The sibling goes on the stack before the child, so the child is popped first. For A with
        // children B and C and a sibling D, the order is A, B, C, D. It is also pushed before the
        // visibility test, so a hidden widget loses its own contents but not the widgets next to
        // it.
        if (node->getNextSibling())
            stack.push_back(node->getNextSibling());
        auto* widget = dynamic_cast<Widget*>(node);
        // A node that is no Widget cannot be hidden: it is visited and walked into like the
        // others, which is why the visitors must test the type of what they get.
        if (widget && !widget->mVisible)
            continue; // nor anything inside it
        if (node->getFirstChild())
            stack.push_back(node->getFirstChild());
        visit(node);
    }
}

// A script's report line on standard output: "script: frame F: what: text".
void printReport(uint64_t frame, const char* what, const std::string& text)
{
    std::printf("script: frame %llu: %s: %s\n", static_cast<unsigned long long>(frame), what, text.c_str());
    // Output to a pipe or file is buffered, so without the flush a program reading the reports
    // would see them late.
    std::fflush(stdout);
}

// Keeps a text of several lines within the one line its report may take.
std::string oneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// Text whose lines are less than this many points apart on the screen is too
// small to read; so is small text (lines less than kSmallLine points apart)
// fitted into its widget at less than this share of the size the widget asks
// for (a caption shrunk by a long word).
constexpr float kSmallestLine = 8.0f;
constexpr float kSmallLine = 20.0f;
constexpr float kSmallestShare = 0.6f;

std::string points(const Vector2& size)
{
    // Sizes are rounded to whole points; snprintf cuts a longer text off instead of writing past
    // the buffer.
    char text[48];
    std::snprintf(text, sizeof text, "%.0f x %.0f", static_cast<double>(size.x), static_cast<double>(size.y));
    return text;
}

// The same rounding without spaces, so that a size stays one word in the pictures report.
std::string pixels(const Vector2& size)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.0fx%.0f", static_cast<double>(size.x), static_cast<double>(size.y));
    return text;
}

// What is wrong with a text drawn at `drawn` size (one line `line` points
// tall, where its widget asks for lines `asked` points tall) in a room of
// `room`; empty when it fits.
std::string misfit(const Vector2& drawn, float line, float asked, const Vector2& room)
{
    // Half a point for the rounding of the fitting itself.
    if (drawn.x > room.x + 0.5f || drawn.y > room.y + 0.5f)
        return "drawn " + points(drawn) + " in " + points(room);
    if (line < kSmallestLine || (line < kSmallLine && line < kSmallestShare * asked))
        return "drawn " + std::to_string(static_cast<int>(line)) + " points tall of " +
               std::to_string(static_cast<int>(asked));
    return "";
}

// A text as drawn: its corners on the screen in points (y downwards) and
// the height of its font's line there.
struct DrawnText
{
    // Borrowed from the widget graph: valid only while the graph stands as it was walked, so it
    // must not be kept beyond one report.
    Widget* widget;
    std::string text;
    Vector2 low;
    Vector2 high;
    float line;
};

// Where a shown label's or button's text is drawn; false for a widget that
// draws none.
bool drawnText(PCSNode* node, DrawnText& drawn)
{
    // When this returns false, `drawn` is left as it was, so the caller must not read it.
    auto* widget = dynamic_cast<Widget*>(node);
    if (!widget || !widget->mFont)
        return false;
    const BitmapFont& font = *widget->mFont;
    const Vector2 centre = widget->getWorldPosition();
    // The world position is taken as the middle of the widget's box, so the edges lie half the
    // size away on either side.
    const Vector2 half = widget->getSize() * 0.5f;
    if (auto* label = dynamic_cast<Widget_Label*>(node); label && !label->getText().empty())
    {
        // The scale after fitting, not the one the label asks for, since the place of the text as
        // drawn is wanted.
        const float scale = label->mCurrentTextScale;
        const Vector2 size = font.measureVisibleString(label->getText(), scale);
        const float left = centre.x - half.x + label->mPaddingLeft;
        const float right = centre.x + half.x - label->mPaddingRight;
        const float top = centre.y - half.y + label->mPaddingTop;
        const float bottom = centre.y + half.y - label->mPaddingBottom;
        // For a box from 100 to 300 with paddings of 10 and a text 60 wide, the edges are 110 and
        // 290: the text starts at 110 aligned left, at 230 aligned right, and at (110 + 290 - 60)
        // / 2 = 170 centred.
        const float x = label->mHAlign == Widget_Label::HA_LEFT    ? left
                        : label->mHAlign == Widget_Label::HA_RIGHT ? right - size.x
                                                                   : (left + right - size.x) * 0.5f;
        // The same choice downwards: y grows towards the bottom, so the top edge is the smaller
        // value.
        const float y = label->mVAlign == Widget_Label::VA_TOP      ? top
                        : label->mVAlign == Widget_Label::VA_BOTTOM ? bottom - size.y
                                                                    : (top + bottom - size.y) * 0.5f;
        drawn = {widget, label->getText(), Vector2(x, y), Vector2(x, y) + size, font.getLineHeight() * scale};
        return true;
    }
    if (auto* button = dynamic_cast<Widget_PushButton*>(node); button && !button->mText.empty())
    {
        // A button's text is centred on its box; its paddings play no part in the place.
        const Vector2 size = font.measureVisibleString(button->mText, button->mTextScale);
        drawn = {widget, button->mText, centre - size * 0.5f, centre + size * 0.5f,
                 font.getLineHeight() * button->mTextScale};
        return true;
    }
    return false;
}

// A text of one character: an icon of the fonts, which stands next to the
// text it marks.
bool oneCharacter(const std::string& text)
{
    // Counts the bytes that begin a UTF-8 character, skipping continuation bytes (binary
    // 10xxxxxx). "é" is the bytes C3 A9, of which only C3 counts, so it is one character. An empty
    // text has none and gives false.
    size_t characters = 0;
    for (const char c : text)
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return characters == 1;
}

// Two texts side by side run into each other when they overlap, or when
// less than half a line lies between them where they share rows (a word
// space is about a third of a line); an icon may stand close to its text.
bool runTogether(const DrawnText& a, const DrawnText& b)
{
    if (oneCharacter(a.text) || oneCharacter(b.text))
        return false;
    // The height both texts have in common, negative when one lies wholly below the other. Up to a
    // quarter of the smaller line is let pass, so stacked texts do not count as side by side: with
    // lines of 20, rows 100 to 120 and 118 to 138 share 2, which is under 5.
    const float shared = std::min(a.high.y, b.high.y) - std::max(a.low.y, b.low.y);
    if (shared <= 0.25f * std::min(a.line, b.line))
        return false;
    // Negative when the texts overlap, which the same comparison then catches. With lines of 20, a
    // text ending at 150 and another starting at 158 leave a gap of 8, less than the 10 required.
    const float gap = std::max(a.low.x, b.low.x) - std::min(a.high.x, b.high.x);
    return gap < 0.5f * std::max(a.line, b.line);
}

} // namespace

// Starts the script from its first event with no delay. The script is scaled to the bounds the
// view has now, so the view needs its size before this call, and a later change of size does not
// rescale the stored events.
void InputDriver::setScript(const InputScript& script)
{
    mScript = script.scaledTo(mView.boundsWidth(), mView.boundsHeight());
    mNext = 0;
    mScriptDelay = 0;
}

// Empties SDL's event queue. Window events are settled here, since they concern the window's
// state; what remains goes through the mapper, and each input event it returns is dispatched with
// the given frame.
void InputDriver::pollWindow(InputMapper& mapper, uint64_t frame)
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        if (event.type == SDL_QUIT)
        {
            // The rest of the queue is still handled after a quit; playScript() stops playing once
            // this flag is set.
            mQuit = true;
            continue;
        }
        if (event.type == SDL_WINDOWEVENT)
        {
            // Without a windowResized callback the event goes on to the switch below, whose
            // default drops it.
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && windowResized)
            {
                windowResized(event.window.data1, event.window.data2);
                continue;
            }
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
            {
                InputEvent quit;
                quit.kind = InputEvent::Quit;
                dispatch(quit, frame);
                continue;
            }
            // Only a window the player cannot see sends the game to the
            // background. The keyboard focus says nothing of that: a window
            // behind another one, or opened beside another program's on a
            // display without a window manager, never has it and still shows
            // the game.
            const bool wasAway = mWindowHidden || mWindowMinimised;
            // Hidden and minimised are kept apart because either alone puts the window out of
            // sight: one that is minimised and then hidden is still away when only SHOWN arrives.
            switch (event.window.event)
            {
                case SDL_WINDOWEVENT_HIDDEN: mWindowHidden = true; break;
                case SDL_WINDOWEVENT_SHOWN: mWindowHidden = false; break;
                case SDL_WINDOWEVENT_MINIMIZED: mWindowMinimised = true; break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED: mWindowMinimised = false; break;
                // This continues the polling loop, not the switch, so other window events never
                // reach the comparison below.
                default: continue;
            }
            const bool away = mWindowHidden || mWindowMinimised;
            // Nothing is sent when the window was already away for the other reason, nor when the
            // game is already in the wanted state, as after a script's own Background event.
            if (away == wasAway || away == mBackground)
                continue;
            InputEvent life;
            life.kind = away ? InputEvent::Background : InputEvent::Foreground;
            dispatch(life, frame);
            continue;
        }
        if (event.type == SDL_CONTROLLERDEVICEADDED)
        {
            // SDL sends a controller's buttons and axes only once it is opened. For this event
            // `which` is the device's index, which is what the open call takes.
            SDL_GameControllerOpen(event.cdevice.which);
            continue;
        }
        for (const InputEvent& mapped : mapper.map(event))
            dispatch(mapped, frame);
    }
}

void InputDriver::dispatch(InputEvent event, uint64_t frame)
{
    // Stamped before recording, so a recording holds the frame at which the event took effect and
    // not the one it carried in a script.
    event.frame = frame;
    if (mRecorder && event.kind != InputEvent::Screenshot && event.kind != InputEvent::Quit)
        mRecorder->record(event);
    EAGLView::Touch touch;
    touch.id = event.finger;
    touch.x = event.x;
    touch.y = event.y;
    switch (event.kind)
    {
        case InputEvent::Down:
            // Remembers where each pressed finger was last, which gives moves their previous
            // position and tells which fingers are down.
            mFingers[event.finger] = {event.x, event.y};
            mView.touchesBegan({touch});
            break;
        case InputEvent::Move: {
            auto found = mFingers.find(event.finger);
            // A move of a finger that is not down, such as a mouse moved without a button held,
            // does not reach the view, though the recorder has already been given it.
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
            // erase() returns 0 for a finger that is not down, so the view gets no end or cancel
            // for a touch it was not told had begun.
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
            // A repeated Background is ignored, so enterBackground runs once per change. The flag
            // is set before the callback, which therefore already finds the new state; Foreground
            // mirrors this.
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
        // Only the file name is queued here; the picture is not taken during the dispatch.
        case InputEvent::Screenshot: mScreenshotsDue.push_back(event.file); break;
        case InputEvent::Quit: mQuit = true; break;
        case InputEvent::Texts: printReport(frame, "texts", shownTexts()); break;
        case InputEvent::Captions: printReport(frame, "captions", shownCaptions()); break;
        case InputEvent::Fit: printReport(frame, "fit", textMisfits()); break;
        case InputEvent::Covered: {
            // Texts under a picture, then texts running into one another.
            const std::string covered = coveredTexts();
            const std::string together = textsRunningTogether();
            // The "ok" of coveredTexts() must vanish once the other check has found something:
            // "ok" with "X" prints "X", "A" with "X" prints "A | X", and with nothing running
            // together the first result stands as it is, "ok" included.
            printReport(frame, "covered",
                        together.empty() ? covered : (covered == "ok" ? "" : covered + " | ") + together);
            break;
        }
        case InputEvent::Screens: printReport(frame, "screens", screenStack()); break;
        case InputEvent::Pictures: printReport(frame, "pictures", shownPictures(mView.contentScale())); break;
        case InputEvent::WaitScreen:
        case InputEvent::WaitLevel: break;
    }
}

void InputDriver::playScript(uint64_t framesDrawn, const std::function<bool()>& foreground)
{
    // An event is due when its own frame plus the delay has been drawn. Away from the foreground
    // the next event is due at once, so that a later Foreground event is reached even if the frame
    // count stands still. foreground() is asked again for every event, because the one just played
    // may have changed it.
    while (mNext < mScript.size() && !mQuit && (mScript[mNext].frame + mScriptDelay <= framesDrawn || !foreground()))
    {
        const InputEvent& event = mScript[mNext];
        if (isWait(event))
        {
            // Unlike other events, a wait is not hurried along in the background: the script stays
            // here and the wait is tried again at the next call.
            if (!foreground() || !waitHolds(event))
                break;
            // Set, not added to, because event.frame is the script's own count. A wait at 100 that
            // holds at 160 gives a delay of 60, so an event at 130 plays at 190. A second wait at
            // 200 falls due at 260; if it holds at 275 the delay becomes 75.
            mScriptDelay = framesDrawn - event.frame;
            std::printf("script: frame %llu: waited for %s\n", static_cast<unsigned long long>(framesDrawn),
                        waitText(event).c_str());
            std::fflush(stdout);
            ++mNext;
            continue;
        }
        // The event is copied and mNext moved on before dispatch() runs, so a callback that asks
        // waiting() is answered about the following event.
        dispatch(mScript[mNext++], framesDrawn);
    }
}

// True as soon as a wait is next in line, even if its frame has not come yet.
bool InputDriver::waiting() const
{
    return mNext < mScript.size() && isWait(mScript[mNext]);
}

void InputDriver::reportUnfinishedWait(uint64_t framesDrawn) const
{
    // Says nothing about a wait whose frame has not been reached: the script was not being held up
    // by it.
    if (!waiting() || mScript[mNext].frame + mScriptDelay > framesDrawn)
        return;
    const std::string stack = screenStack();
    std::printf("script: frame %llu: still waiting for %s (screens: %s)\n",
                static_cast<unsigned long long>(framesDrawn), waitText(mScript[mNext]).c_str(),
                stack.empty() ? "none" : stack.c_str());
}

// A screen counts as ready only when it is on top, no transition is running and no screen is left
// in mPrepList; being on the stack is not enough.
bool InputDriver::screenReady(unsigned int screen)
{
    GameScreen* top = ScreenManager::peekTop();
    return top && !ScreenManager::isTransitioning() && ScreenManager::mPrepList.empty() && top->mName == screen;
}

bool InputDriver::waitHolds(const InputEvent& wait) const
{
    GameScreen* top = ScreenManager::peekTop();
    // The same settled state as in screenReady() is required for both kinds of wait, so a level is
    // not asked about in the middle of a transition.
    if (!top || ScreenManager::isTransitioning() || !ScreenManager::mPrepList.empty())
        return false;
    if (wait.kind == InputEvent::WaitScreen)
        return top->mName == wait.screen;
    // Without a levelReady callback a level wait never holds, and the script stays at it.
    return levelReady && levelReady(wait);
}

std::string InputDriver::shownTexts()
{
    std::string texts;
    // Texts are listed in the order of the walk, which follows the widget graph and not their
    // places on the screen. Widgets without text leave no gap in the list.
    forEachShownWidget([&texts](PCSNode* node) {
        std::string text;
        if (auto* label = dynamic_cast<Widget_Label*>(node))
            text = label->getText();
        else if (auto* button = dynamic_cast<Widget_PushButton*>(node))
            text = button->mText;
        if (!text.empty())
            texts += (texts.empty() ? "" : " | ") + oneLine(text);
    });
    return texts;
}

std::string InputDriver::shownCaptions()
{
    std::string captions;
    forEachShownWidget([&captions](PCSNode* node) {
        std::string text;
        // Stays 0.0 for a widget without a font, whose text is still listed.
        float height = 0.0f;
        if (auto* label = dynamic_cast<Widget_Label*>(node))
        {
            const Vector2 scale = label->getLocalScale();
            // The smaller of the two local scales counts, so a label squeezed in one direction is
            // reported at its tighter size: a font line of 40, scales 1.0 and 0.5 and a text scale
            // of 0.75 give 15.0.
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
        if (text.empty())
            return;
        char drawn[32];
        std::snprintf(drawn, sizeof drawn, " @ %.1f", height);
        captions += (captions.empty() ? "" : " | ") + oneLine(text) + drawn;
    });
    return captions;
}

std::string InputDriver::textMisfits()
{
    std::string misfits;
    // Drops an empty problem, so results of misfit() can be handed over without testing them
    // first.
    auto report = [&misfits](const std::string& text, Widget* widget, const std::string& problem) {
        if (!problem.empty())
            misfits += (misfits.empty() ? "" : " | ") + ("\"" + oneLine(text) + "\" (widget " +
                                                         std::to_string(widget->getWidgetNameAsInt()) + ") " + problem);
    };
    forEachShownWidget([&report](PCSNode* node) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (!widget || !widget->mFont)
            return;
        const BitmapFont& font = *widget->mFont;
        const Vector2 box = widget->getSize();
        if (auto* label = dynamic_cast<Widget_Label*>(node); label && !label->getText().empty())
        {
            // The room the label fits its text into: its box within the paddings.
            const Vector2 room(box.x - label->mPaddingLeft - label->mPaddingRight,
                               box.y - label->mPaddingTop - label->mPaddingBottom);
            // A label asks for its text scale, which fitting lowers to its
            // room: a line as tall as that, at most as tall as the room.
            const float scale = label->mCurrentTextScale;
            // The asked height is capped by the room, so that a low label is not blamed for its
            // box. With a font line of 30 at scale 1 in a room 24 tall, 24 is asked: a line of 16
            // passes, being above 14.4, where 30 would have demanded 18.
            report(label->getText(), widget,
                   misfit(font.measureVisibleString(label->getText(), scale), font.getLineHeight() * scale,
                          std::min(font.getLineHeight() * label->mTextScale, room.y), room));
        }
        else if (auto* button = dynamic_cast<Widget_PushButton*>(node); button && !button->mText.empty())
        {
            // A button asks for a line as tall as it is within its padding,
            // at most the font's own.
            const float scale = button->mTextScale;
            // The vertical padding lowers only the height asked for; the text itself is measured
            // against the whole box.
            const float asked = std::min(font.getLineHeight(), box.y - button->mEdgePaddingV);
            report(button->mText, widget,
                   misfit(font.measureVisibleString(button->mText, scale), font.getLineHeight() * scale, asked, box));
        }
        else if (auto* toggle = dynamic_cast<Widget_Toggle*>(node))
        {
            // Stacked captions stand beside the switch, one over the other
            // within its height, and stay on the screen.
            const float scale = toggle->mTextScale;
            const Vector2 on = font.measureString(toggle->mTextOn, scale);
            const Vector2 off = font.measureString(toggle->mTextOff, scale);
            // Captions begin 0.51 of the width from the middle, just past the switch's right edge.
            // A switch 100 wide centred at 200 has them start at 251, and one 80 wide ends at 331.
            const float right = widget->getWorldPosition().x + 0.51f * box.x + std::max(on.x, off.x);
            // Stacked captions need the width of the wider one and the heights of both together.
            const Vector2 captions(std::max(on.x, off.x), on.y + off.y);
            const Vector2 room(ScreenCoord::sScreenSize.x - widget->getWorldPosition().x - 0.51f * box.x, box.y);
            // The line height is passed as the asked height too, so the share rule cannot apply:
            // stacked captions fail only by leaving their room or by lines under 8 points.
            // Captions in another layout are checked against the right edge of the screen alone.
            if (toggle->mTextLayout == Widget_Toggle::TL_STACKED)
                report(toggle->mTextOn + " / " + toggle->mTextOff, widget,
                       misfit(captions, font.getLineHeight() * scale, font.getLineHeight() * scale, room));
            else if (right > ScreenCoord::sScreenSize.x)
                report(toggle->mTextOn, widget, "runs off the screen");
        }
    });
    return misfits.empty() ? "ok" : misfits;
}

std::string InputDriver::coveredTexts()
{
    // The whole box of a widget, not the part its text fills; drawnText() gives the finer measure
    // where that matters.
    struct Box
    {
        Widget* widget;
        std::string text;
        Vector2 low;
        Vector2 high;
    };
    auto boxOf = [](Widget* widget, const std::string& text) {
        const Vector2 centre = widget->getWorldPosition();
        const Vector2 half = widget->getSize() * 0.5f;
        return Box{widget, text, centre - half, centre + half};
    };
    // All boxes are gathered before any are compared, because a picture may come later in the walk
    // than the text it covers. One widget can stand in several lists: a button with text and a
    // texture is in all three.
    std::vector<Box> texts;
    std::vector<Box> pictures;
    std::vector<Box> controls; // buttons and switches: what a finger presses
    forEachShownWidget([&](PCSNode* node) {
        if (auto* label = dynamic_cast<Widget_Label*>(node))
        {
            if (!label->getText().empty())
                texts.push_back(boxOf(label, label->getText()));
            if (label->mBGTexture)
                pictures.push_back(boxOf(label, ""));
        }
        else if (auto* button = dynamic_cast<Widget_PushButton*>(node))
        {
            if (!button->mText.empty())
                texts.push_back(boxOf(button, button->mText));
            if (button->mNormalTexture)
                pictures.push_back(boxOf(button, ""));
            controls.push_back(boxOf(button, ""));
        }
        else if (auto* toggle = dynamic_cast<Widget_Toggle*>(node))
        {
            if (toggle->mTextureOn || toggle->mTextureOff)
                pictures.push_back(boxOf(toggle, ""));
            controls.push_back(boxOf(toggle, ""));
        }
    });
    // The shared area, or 0 when the boxes are apart or merely touch. The sign test on both sides
    // matters: two negative sides would otherwise multiply to a positive area.
    auto overlap = [](const Box& a, const Box& b) {
        const float w = std::min(a.high.x, b.high.x) - std::max(a.low.x, b.low.x);
        const float h = std::min(a.high.y, b.high.y) - std::max(a.low.y, b.low.y);
        return w > 0.0f && h > 0.0f ? w * h : 0.0f;
    };
    // Half a point for the rounding of the layout's fractions.
    auto inside = [](const Box& a, const Box& b) {
        return a.low.x >= b.low.x - 0.5f && a.low.y >= b.low.y - 0.5f && a.high.x <= b.high.x + 0.5f &&
               a.high.y <= b.high.y + 0.5f;
    };
    std::string covered;
    auto report = [&covered](const Box& text, const char* how, const Box& other) {
        covered += (covered.empty() ? "" : " | ") +
                   ("\"" + oneLine(text.text) + "\" (widget " + std::to_string(text.widget->getWidgetNameAsInt()) +
                    ") " + how + " widget " + std::to_string(other.widget->getWidgetNameAsInt()));
    };
    for (const Box& text : texts)
    {
        const float area = (text.high.x - text.low.x) * (text.high.y - text.low.y);
        for (const Box& picture : pictures)
        {
            // A widget's own picture is behind its text, and a picture on the same or a lower
            // layer is not counted as covering it.
            if (picture.widget == text.widget || picture.widget->getLayer() <= text.widget->getLayer())
                continue;
            // A tenth of the text's box is the limit: for a box of 100 by 20, an overlap of 10 by
            // 20 is reported and one of 9 by 20 is not.
            if (overlap(text, picture) >= 0.1f * area)
                report(text, "under", picture);
        }
        // A label's text that runs onto a button or a switch, above it or
        // below it, unless it lies wholly on it (the control's own caption or
        // state). A button over another (a list scrolling under a fixed
        // button) is no label out of place.
        if (dynamic_cast<Widget_Label*>(text.widget) == nullptr)
            continue;
        for (const Box& control : controls)
        {
            // Only controls on the label's own layer or a lower one are tested here; the picture
            // of a control on a higher layer is dealt with by the loop before.
            if (control.widget->getLayer() > text.widget->getLayer())
                continue;
            if (overlap(text, control) >= 0.1f * area && !inside(text, control))
                report(text, "on", control);
        }
    }
    return covered.empty() ? "ok" : covered;
}

// Compares the texts where they are drawn, each pair once, whatever their layers. It returns an
// empty string, not "ok", when nothing is found, and dispatch() relies on that when joining the
// two results.
std::string InputDriver::textsRunningTogether()
{
    std::vector<DrawnText> drawn;
    forEachShownWidget([&drawn](PCSNode* node) {
        if (DrawnText text; drawnText(node, text))
            drawn.push_back(text);
    });
    std::string together;
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        for (size_t j = i + 1; j < drawn.size(); ++j)
        {
            if (runTogether(drawn[i], drawn[j]))
                together +=
                    (together.empty() ? "" : " | ") +
                    ("\"" + oneLine(drawn[i].text) + "\" (widget " +
                     std::to_string(drawn[i].widget->getWidgetNameAsInt()) + ") runs into \"" + oneLine(drawn[j].text) +
                     "\" (widget " + std::to_string(drawn[j].widget->getWidgetNameAsInt()) + ")");
        }
    }
    return together;
}

std::string InputDriver::shownPictures(float pixelsPerPoint) const
{
    std::string pictures;
    const auto add = [&pictures, pixelsPerPoint](const std::string& kind, int id, const Texture& picture,
                                                 const Vector2& points) {
        // Gives the picture's own size and then the size it takes on the screen, both in pixels,
        // so scaling shows: 256x256 at 200x200 is a picture drawn 100 points wide and high at 2
        // pixels per point.
        pictures += (pictures.empty() ? "" : " | ") + kind + " " + std::to_string(id) + " " + picture.getFileName() +
                    " " + pixels(picture.size_) + " at " + pixels(points * pixelsPerPoint);
    };
    forEachShownWidget([&add](PCSNode* node) {
        const Texture* picture = nullptr;
        // One copy across the whole widget unless a label or button says otherwise; a bar keeps
        // this value.
        Vector2 tiles(1.0f, 1.0f);
        const char* kind = "";
        if (auto* label = dynamic_cast<Widget_Label*>(node))
        {
            picture = label->mBGTexture.get();
            tiles = label->mTile;
            kind = "label";
        }
        else if (auto* button = dynamic_cast<Widget_PushButton*>(node))
        {
            picture = button->mNormalTexture.get();
            tiles = button->mTile;
            kind = "button";
        }
        else if (auto* bar = dynamic_cast<Widget_ProgressBar*>(node))
        {
            picture = bar->mBGTexture.get();
            kind = "bar";
        }
        // Covers widgets without a picture as well as kinds not asked about above, such as
        // switches.
        if (picture == nullptr)
            return;
        auto* widget = dynamic_cast<Widget*>(node);
        const Vector2 size = widget->getSize();
        // A repeated picture is measured by one copy: 300 points with 3 tiles make 100 each. The
        // lower bound keeps a tile count of zero from dividing by zero.
        add(kind, widget->getWidgetNameAsInt(), *picture,
            Vector2(size.x / std::max(tiles.x, 0.001f), size.y / std::max(tiles.y, 0.001f)));
    });
    // Pictures supplied by the optional callback follow the widgets' own, in the same form and
    // with their sizes given in points.
    if (screenPictures)
        for (const ScreenPicture& picture : screenPictures())
            if (picture.texture != nullptr)
                add(picture.kind, picture.id, *picture.texture, picture.points);
    return pictures;
}

// The ids in the order the stack holds them, separated by spaces. It is empty when there are no
// screens, which reportUnfinishedWait() prints as "none".
std::string InputDriver::screenStack()
{
    std::string ids;
    for (const GameScreen* screen : ScreenManager::mScreenStack)
        ids += (ids.empty() ? "" : " ") + std::to_string(screen->mName);
    return ids;
}

} // namespace Kestovar::Desktop
