#pragma once

// Timed input: what `--script FILE` plays and `--record FILE` writes. A
// script is plain text, one event per line, each line starting with the
// number of the frame it happens before (the first frame drawn is 0):
//
//   # anything after '#' is a comment; blank lines are skipped
//   points 320 480          the point space of the positions that follow
//   0 tilt 0 -1 0           the accelerometer reads (x, y, z) in g
//   12 down 1 160 240       finger 1 touches the screen at (160, 240) points
//   13 move 1 162 250       ... moves (the previous position is implied)
//   20 up 1 162 250         ... lifts
//   20 cancel 2 10 10       finger 2 is taken by the system (reported as lifted)
//   30 key back             the back key
//   40 background           the application leaves the foreground ...
//   40 foreground           ... and comes back (no frame is drawn in between)
//   60 screenshot shot.png  save frame 60 as a PNG, in the script's folder
//   60 texts                print the texts the top screen shows
//   60 captions             ... each with the height it is drawn at
//   60 fit                  print the top screen's texts that do not fit
//   60 covered              ... those a picture covers or that run into another
//   60 pictures             print the top screen's pictures with their sizes
//   60 screens              print the screens on the stack, bottom first
//   90 quit                 stop after frame 89
//   100 wait screen 5       hold the script until screen 5 is on top ...
//   100 wait level one_02   ... or until the level one_02 is being played
//
// Frames are the game's: while the game has handed its screen to a page
// (more games, an in-app link) no frame is drawn and the script waits for
// the game to draw again; only in the background does it move on at once.
//
// A wait stops the script's clock: the lines after it keep their distances
// in frames from the wait's frame, counted from the frame on which what it
// waits for came true. So a wait at frame 100 that holds on frame 340 moves
// a following "160 down ..." to frame 400. A screen is waited for by its id
// (1 play, 2 level select, 3 title menu, 5 pack select, 8 result popup,
// 35 age gate; see src/Screens/ScreenTypes.h): it must be the top screen
// with no screen change running or queued. A level is waited for by its
// image's name: the play screen is on top, has that level loaded, is no
// longer behind a screen change or a level fade, and a finger put on it
// would reach the level (the camera rests, or moves in a way that a finger
// hurries along; not while the first level's opening tour runs). A level
// run with `--level` is ready on frame 0, so a level's solution replays the
// same after a level wait as from the start of such a run. Each wait that holds prints
// "script: frame F: waited for ..." on standard output; a run that ends
// while a wait still holds the script prints "script: frame F: still
// waiting for ...". Waiting is for scripts written by hand (menu walks,
// replays of a level reached through the menus); recordings never hold one.
//
// A screenshot's path is taken from the script's folder and must stay inside
// it: an absolute path or one that climbs out with ".." is a mistake in the
// script. (The `--screenshot` option writes wherever its user says.)
//
// A texts line prints "script: frame F: texts: A | B | ..." on standard
// output: the texts of the top screen's shown labels and button captions,
// depth first (a line break inside a text printed as a space), so a walk can
// check what the player reads. A captions line prints "script: frame F:
// captions: A @ h | B @ h | ..." for the same texts, each with the height in
// points its font's line is drawn at, so a walk can find a caption drawn far
// smaller than its neighbours. A fit line prints "script: frame F: fit: ok",
// or the shown texts that do not fit their widgets, joined by " | ": each
// names its text, its widget and what is wrong (drawn larger than its
// widget's room, off the screen, or too small to read). A screens line
// prints "script: frame F: screens: 2 8 30", the ids of the screen stack
// from the bottom up. A covered line prints "script: frame F: covered: ok",
// or the shown texts over whose widget a shown picture (a label's background,
// a button or a switch) of a higher layer lies ("under widget N"), and the
// labels that run onto a button or a switch of their own layer or a lower one
// without lying wholly on it ("on widget N").
//
// Positions are in points with the origin at the screen's top left. A
// `points W H` line says which screen size they were written for; when the
// running screen differs they are scaled to it. Frame numbers never go down.
// Finger ids are small whole numbers, stable from a finger's down to its up.
//
// A covered line also names the pairs of shown texts that run into each
// other as drawn ("A" (widget N) runs into "B" (widget M)): they overlap,
// or stand side by side less than half a line apart (an icon of one
// character may stand by its text). A pictures line prints "script: frame
// F: pictures: button 0 /Textures/button.png 256x64 at 192x58 | label 10
// ..." for the top screen's shown buttons, labels and progress bars ("bar",
// its track) that draw a picture, and for what the screen draws besides its
// widgets (a play screen's terrain fills and backdrops, "fill 0" or
// "backdrop 1"): the
// kind and id, the picture's file, the picture's own size in pixels and the
// pixels one copy of it covers on the screen (a tiled picture is drawn once
// per tile), so a walk can find a picture drawn larger than it was made.

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Kestovar::Desktop
{

struct InputEvent
{
    enum Kind
    {
        Down,
        Move,
        Up,
        Cancel,
        Tilt,
        BackKey,
        Background,
        Foreground,
        Screenshot,
        Quit,
        WaitScreen,
        WaitLevel,
        Texts,
        Captions,
        Fit,
        Covered,
        Screens,
        Pictures,
        LastKind = Pictures, // keep last: the help's check walks every kind
    };

    uint64_t frame = 0;
    Kind kind = Down;
    int finger = 0;
    float x = 0.0f; // points, or tilt x
    float y = 0.0f;
    float z = 0.0f;          // tilt only
    std::string file;        // screenshot: the file; a level wait: the level's name
    unsigned int screen = 0; // a screen wait: the screen's id

    bool operator==(const InputEvent&) const = default;
};

struct InputScript
{
    float pointWidth = 0.0f; // 0: positions are taken as they are
    float pointHeight = 0.0f;
    std::vector<InputEvent> events;

    // The events with their positions scaled from the script's point space
    // to `width` x `height` points.
    std::vector<InputEvent> scaledTo(float width, float height) const;
};

// Reads a script. False, with "line N: what is wrong" in `error`, for the
// first line that cannot be read.
bool parseInputScript(const std::string& text, InputScript& script, std::string& error);
// Reads a script file; its screenshot paths become paths in the file's folder.
bool loadInputScript(const std::string& path, InputScript& script, std::string& error);

// One event as a script line (without the newline).
std::string formatInputEvent(const InputEvent& event);

// Writes events as they happen, in the script form, to the file the user
// named, as they named it: a link leads to the file it names, and a pipe or
// a terminal (`/dev/stdout`) takes the lines as they come.
class InputRecorder
{
public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Starts the recording with the header: a regular file is emptied first
    // (made when missing), and the events are then added one by one, so a
    // run that ends abruptly keeps what it recorded. False, with the reason,
    // when nothing can be written there (a folder, a pipe that no one reads,
    // a missing folder on the way).
    bool open(const std::string& path, float pointWidth, float pointHeight, std::string& error);
    void record(const InputEvent& event);
    void close();
    bool isOpen() const { return mFd >= 0; }

private:
    std::string mPath;
    int mFd = -1;
    bool mShared = false; // the program's own output or errors
};

} // namespace Kestovar::Desktop

// The main game's shell names these in its own namespace.
namespace Ondrel
{
using namespace Kestovar::Desktop;
}
