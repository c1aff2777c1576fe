#pragma once

// What both programs do with the player's input, whether it comes from the
// window, from a script (`--script`) or from the system: touches reach the
// view (a move or lift of a finger that is not down is dropped, and a move
// carries the finger's previous position), the tilt is kept for the next
// frame, the back key reaches the screens, and leaving or regaining the
// foreground, screenshots, quitting and the texts line are handed on. Every
// event but screenshots and quits can be written down as a script
// (`--record`). A script is played frame by frame, with its waits holding it
// back (see InputScript.h).

#include "InputMapper.h"
#include "InputScript.h"

#include "Utilities/Vector2.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Kestovar
{
class Texture;
}

namespace Kestovar::Desktop
{

class EAGLView;

class InputDriver
{
public:
    explicit InputDriver(EAGLView& view) : mView(view) {}

    // The program's part (each may be unset):
    // - the application leaves the foreground, and comes back (each called
    //   once per change);
    std::function<void()> enterBackground;
    std::function<void()> enterForeground;
    // - whether the level a wait names is being played and a finger put on
    //   it would reach it; asked only while a screen is on top with no
    //   screen change running or queued. Unset: no level is ever ready.
    std::function<bool(const InputEvent& wait)> levelReady;

    // - the window's new size in pixels. Unset: a resize is ignored.
    std::function<void(int width, int height)> windowResized;

    // A picture the top screen draws besides its widgets' (a play screen's
    // backdrop): the kind and number a pictures line names it by, its
    // texture, and the points one copy of it covers on the screen.
    struct ScreenPicture
    {
        std::string kind;
        int id = 0;
        const Texture* texture = nullptr;
        Vector2 points;
    };
    // - those pictures of the top screen, for the pictures line. Unset:
    //   none.
    std::function<std::vector<ScreenPicture>()> screenPictures;

    // Takes the window's events, before frame `frame`: closing the window
    // quits, hiding or minimising it leaves the foreground and showing it
    // again comes back (a shown window without the keyboard focus stays in
    // the foreground: it shows the game), a game controller is opened when
    // plugged in, and the rest goes through `mapper`.
    void pollWindow(InputMapper& mapper, uint64_t frame);

    // Writes this run's events to `recorder` (opened in the view's points,
    // kept by the caller) from now on; null: no more.
    void recordTo(InputRecorder* recorder) { mRecorder = recorder; }

    // The script to play, its positions scaled to the view.
    void setScript(const InputScript& script);

    // One event, happening before frame `frame`.
    void dispatch(InputEvent event, uint64_t frame);
    // Plays the script's events due before frame `framesDrawn`. While the
    // application is in the background (`foreground` false) no frame is
    // drawn, so the script moves on at once, but never past a wait.
    void playScript(uint64_t framesDrawn, const std::function<bool()>& foreground);
    // The script is held by a wait.
    bool waiting() const;
    // Events of the script are left to play.
    bool scriptLeft() const { return mNext < mScript.size(); }
    // Says so when the run ends while a due wait still holds the script.
    void reportUnfinishedWait(uint64_t framesDrawn) const;

    const Tilt& tilt() const { return mTilt; }
    bool inBackground() const { return mBackground; }
    bool quitRequested() const { return mQuit; }
    void requestQuit() { mQuit = true; }
    // Screenshot files asked for and not yet written, oldest first.
    std::deque<std::string>& screenshotsDue() { return mScreenshotsDue; }

    // Whether what a screen wait waits for holds now: the screen is on top,
    // with no screen change running or queued.
    static bool screenReady(unsigned int screen);
    // The texts the top screen shows: its shown labels and button captions,
    // depth first, joined by " | ".
    static std::string shownTexts();
    // The same texts, each followed by " @ " and the height in points its
    // font's line is drawn at.
    static std::string shownCaptions();
    // The top screen's shown texts that do not fit their widgets, joined by
    // " | "; "ok" when every one fits.
    static std::string textMisfits();
    // The top screen's shown texts that a shown picture of a higher layer
    // covers (a tenth of the text's widget or more), joined by " | "; "ok"
    // when none is.
    static std::string coveredTexts();
    // The pairs of the top screen's shown texts that run into one another
    // as drawn (overlapping, or side by side less than half a line apart),
    // joined by " | "; empty when none do.
    static std::string textsRunningTogether();
    // The pictures the top screen's shown buttons, labels and progress bars
    // draw, and those it draws besides (screenPictures), each as its kind
    // and id, its file, its size in pixels and the pixels one copy of it
    // covers at `pixelsPerPoint`, joined by " | ".
    std::string shownPictures(float pixelsPerPoint) const;
    // The ids of the screen stack, bottom first, joined by spaces.
    static std::string screenStack();

private:
    bool waitHolds(const InputEvent& wait) const;

    EAGLView& mView;
    InputRecorder* mRecorder = nullptr;
    std::vector<InputEvent> mScript;
    size_t mNext = 0;
    // How many frames the script's waits have held it back so far.
    uint64_t mScriptDelay = 0;
    std::map<int, std::pair<float, float>> mFingers; // last position of each finger down
    Tilt mTilt;
    bool mBackground = false;
    // The window is hidden (unmapped), or minimised.
    bool mWindowHidden = false;
    bool mWindowMinimised = false;
    bool mQuit = false;
    std::deque<std::string> mScreenshotsDue;
};

} // namespace Kestovar::Desktop

// The main game's shell names these in its own namespace.
namespace Ondrel
{
using namespace Kestovar::Desktop;
}
