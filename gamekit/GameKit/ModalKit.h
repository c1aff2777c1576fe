#pragma once

// What both games' modal screens (the dialogue and the full-screen alert) do
// alike: the half-second open and close clock, the fade level of their
// colours, curves that still run while missing, and the answer a dialogue
// broadcasts.

#include "Containers/SharedPtr.h"
#include "Math/Curve.h"
#include "Messages/Message.h"
#include "Utilities/Color.h"
#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <string>
#include <vector>

namespace Kestovar
{
class Widget;
class Widget_Label;
} // namespace Kestovar

namespace GameKit
{

// A curve's value at a time; the time itself (a straight line) while the
// curve is missing or has not loaded, so animations still run their course.
float evaluateOr(const Kestovar::SharedPtr<Kestovar::Curve>& curve, float time);

// The integer part of p x 255, 0 at or below 0 and 255 at or above 1: the
// fade level the modal screens give widget colours.
int fadeLevel(float p);

// (v, v, v, v) with v = fadeLevel(p).
Kestovar::Color fadeTint(float p);

// A colour's components times min(1, p), or 0 at or below p = 0.
Kestovar::Color fadeColor(const Kestovar::Color& base, float p);

// The level (0 to 1) of a cut-scene title lasting d seconds at show time t:
// 2t over the first half second, 2(d - t) over the last, 1 between, and -1
// once the title is over (t >= d).
float titleFade(float t, float d);

// The open and close clock: -1 while loading, counting down from the length
// while opening and again while closing, 0 while open.
struct ModalClock
{
    float length = 0.5f;
    float timer = -1.0f;
    bool closing = false;

    void open() { timer = length; }
    // Restarts the close from the fully open pose.
    void close()
    {
        closing = true;
        timer = length;
    }
    bool running() const { return timer > 0.0f; }

    // One frame: counts down while running. Returns true in the one frame the
    // close ends (the timer passes below 0 while closing).
    bool step(float dt);
    // The time into the animation: the remaining time while closing, the time
    // since the start while opening (so 0 when closed and when just opened).
    float elapsed() const { return closing ? timer : length - timer; }
};

// The answer a dialogue broadcasts: category 16, the answer's id, "ID" the
// asker's id, "Token" the asker's request token when it gave one, and for the
// share answer "message" = header + "-" + body + " #ZQJ".
Kestovar::Message dialogueAnswer(int answer, int dialogueId, int token, const std::vector<std::string>& texts,
                                 int shareAnswer);

// What both games' dialogues read alike from the asker's properties: the
// type ("DialogueType", 0 a message with "OK"), "Header" and "Body" (texts 0
// and 1; a key that is missing keeps what is there), the asker's "ID" and
// request token, "NoTwitter" (no share button), and the answer buttons'
// captions "YesText" and "NoText" (empty: the localised default).
struct DialogueRequest
{
    int type = 0;
    int id = -1;
    int token = 0;
    std::vector<std::string> texts;
    bool shareAllowed = true;
    std::string yesText;
    std::string noText;

    void read(const Kestovar::PropertyList& properties);
};

// A dialogue's opening and closing pose. At p = 1 the bottom, left and right
// buttons rest where the layout put them and the panel has its full size; as
// p falls to 0 the bottom button slides down to 1.5 screen heights, the left
// one out to half a screen width left of the screen, the right one to 1.5
// screen widths, and the panel shrinks to half its size (along the curve,
// when there is one).
struct DialoguePose
{
    Kestovar::Vector2 restBottom;
    Kestovar::Vector2 restLeft;
    Kestovar::Vector2 restRight;
    Kestovar::Vector2 panelSize;

    // Reads the buttons' resting places; a missing button keeps its place.
    void remember(const Kestovar::Widget* bottom, const Kestovar::Widget* left, const Kestovar::Widget* right);
    // Places the buttons and sizes the panel for p; missing widgets are
    // skipped.
    void apply(float p, const Kestovar::SharedPtr<Kestovar::Curve>& curve, Kestovar::Widget* bottom,
               Kestovar::Widget* left, Kestovar::Widget* right, Kestovar::Widget* panel) const;
};

// Gives a dialogue's heading `text`, sized so that it is never drawn smaller
// than the body under it (a line of the heading's font at least as tall as a
// line of the body's). The heading asks for `scale`, or for the body's line
// where that is taller; it takes one line, shrunk to its box where it is too
// wide, or more lines wrapped into its box, whichever draws it larger. A
// heading that even so comes out smaller (a long text in a narrow box) takes
// the body down to its own line height; the body keeps its lines. A body
// that is hidden or empty is left alone; so is everything without a font.
void sizeHeadingOverBody(Kestovar::Widget_Label* heading, const std::string& text, float scale,
                         Kestovar::Widget_Label* body);

// `given` when it is not empty, else the localised text of `key`.
std::string orLocalised(const std::string& given, const char* key);

} // namespace GameKit
