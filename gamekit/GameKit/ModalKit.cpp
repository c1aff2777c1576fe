/*
 * Shared parts of modal screens: fade arithmetic, an open and close clock, reading a dialogue
 * request, building its answer, and placing the widgets. DialogueRequest::read takes a request out
 * of a property list, and dialogueAnswer sends its ID and token back with the answer.
 * DialoguePose::remember has to run while the widgets are at rest, because apply moves those same
 * widgets and works from the remembered places.
 */
#include "GameKit/ModalKit.h"

#include "GameKit/RequestTokens.h"

#include "Graphics/BitmapFont.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Text/TextManager.h"

#include <algorithm>

namespace GameKit
{

using namespace Kestovar;

float evaluateOr(const SharedPtr<Curve>& curve, float time)
{
    // Without a curve or keys the time itself is the result, which makes the motion linear.
    if (curve.isNull() || curve->getKeyCount() == 0)
    {
        return time;
    }
    return curve->evaluate(time);
}

int fadeLevel(float p)
{
    if (p <= 0.0f)
    {
        return 0;
    }
    if (p >= 1.0f)
    {
        return 255;
    }
    // Cuts off the fraction, so 0.5 gives 127.
    return static_cast<int>(p * 255.0f);
}

// Rises over the first half second, holds at 1 and falls over the last half second. With d = 3, t
// = 0.25 and t = 2.75 both give 0.5. The -1 says the title is over, which 0 cannot, since that is
// also the value at t = 0.
float titleFade(float t, float d)
{
    if (t >= d)
    {
        return -1.0f;
    }
    float v = 1.0f;
    if (t < 0.5f)
    {
        v = 2.0f * t;
    }
    else if (t > d - 0.5f)
    {
        v = 2.0f * (d - t);
    }
    return std::clamp(v, 0.0f, 1.0f);
}

Color fadeTint(float p)
{
    const int v = fadeLevel(p);
    return Color(v, v, v, v);
}

// Scales the alpha along with the colour: a channel of 200 at p = 0.25 becomes 50.
Color fadeColor(const Color& base, float p)
{
    const float a = p <= 0.0f ? 0.0f : std::min(1.0f, p);
    return Color(static_cast<int>(base.r * a), static_cast<int>(base.g * a), static_cast<int>(base.b * a),
                 static_cast<int>(base.a * a));
}

// True on the step that takes the timer below 0 while closing. The timer then rests at 0 and later
// steps return false, so the end is not reported twice.
bool ModalClock::step(float dt)
{
    if (timer <= 0.0f)
    {
        return false;
    }
    timer -= dt;
    if (timer < 0.0f)
    {
        timer = 0.0f;
        return closing;
    }
    return false;
}

Message dialogueAnswer(int answer, int dialogueId, int token, const std::vector<std::string>& texts, int shareAnswer)
{
    Message message(16, answer);
    message.mProperties.setValueForKey("ID", Property(dialogueId));
    // 0 stands for a request without a token, and the key is then left out of the answer.
    if (token != 0)
    {
        message.mProperties.setValueForKey(RequestTokens::KEY, Property(token));
    }
    if (answer == shareAnswer)
    {
        // The texts may hold fewer than two entries; a missing one counts as empty. "Hi" and "You
        // won" give a message that starts with "Hi-You won".
        const std::string header = texts.empty() ? std::string() : texts[0];
        const std::string body = texts.size() < 2 ? std::string() : texts[1];
        message.mProperties.setValueForKey("message", Property(header + "-" + body + " #ZQJ"));
    }
    return message;
}

// A missing key leaves its field as it was, so a request that is read into twice keeps older
// values. The token is the exception and is set on each read.
void DialogueRequest::read(const PropertyList& properties)
{
    auto has = [&](const char* key) { return properties.keyExists(key); };
    if (has("DialogueType"))
    {
        type = properties["DialogueType"].asInt();
    }
    if (has("Header"))
    {
        texts.resize(std::max<std::size_t>(texts.size(), 1));
        texts[0] = properties["Header"].asString();
    }
    if (has("Body"))
    {
        // Only ever grows the list. A body without a header still lands at index 1, behind an
        // empty header.
        texts.resize(std::max<std::size_t>(texts.size(), 2));
        texts[1] = properties["Body"].asString();
    }
    if (has("ID"))
    {
        id = properties["ID"].asInt();
    }
    token = RequestTokens::tokenOf(properties);
    // The key's presence alone decides; its value is not looked at.
    if (has("NoTwitter"))
    {
        shareAllowed = false;
    }
    if (has("YesText"))
    {
        yesText = properties["YesText"].asString();
    }
    if (has("NoText"))
    {
        noText = properties["NoText"].asString();
    }
}

void DialoguePose::remember(const Widget* bottom, const Widget* left, const Widget* right)
{
    if (bottom != nullptr)
    {
        restBottom = bottom->getLocalPosition();
    }
    if (left != nullptr)
    {
        restLeft = left->getLocalPosition();
    }
    if (right != nullptr)
    {
        restRight = right->getLocalPosition();
    }
}

// Moves the widgets between off screen (p = 0) and their rest places (p = 1). With a screen 600
// high and a rest y of 400, the bottom widget starts at 900 and stands at 650 for p = 0.5. A null
// widget is skipped.
void DialoguePose::apply(float p, const SharedPtr<Curve>& curve, Widget* bottom, Widget* left, Widget* right,
                         Widget* panel) const
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    auto slide = [p](Widget* w, Vector2 start, Vector2 rest) {
        if (w != nullptr)
        {
            w->setLocalPosition(start + (rest - start) * p);
        }
    };
    slide(bottom, Vector2(restBottom.x, 1.5f * screen.y), restBottom);
    slide(left, Vector2(-0.5f * screen.x, restLeft.y), restLeft);
    slide(right, Vector2(1.5f * screen.x, restRight.y), restRight);
    if (panel != nullptr)
    {
        // Only the panel follows the curve. It grows from half its size to the whole: a width of
        // 400 is 300 at q = 0.5.
        const float q = evaluateOr(curve, p);
        const Vector2 half = panelSize * 0.5f;
        panel->setBaseSize(half + (panelSize - half) * q);
    }
}

namespace
{

// The height of a line of a label's text as drawn; 0 for a label that draws
// no text.
float drawnLineHeight(const Widget_Label* label)
{
    if (label == nullptr || !label->mVisible || label->mFont == nullptr || label->getText().empty())
    {
        return 0.0f;
    }
    return label->mFont->getLineHeight() * label->mCurrentTextScale;
}

} // namespace

// Keeps the heading's lines at least as tall as the body's. It first asks for a larger heading,
// then picks one line or wrapped text, whichever allows the larger scale, and shrinks the body if
// the heading still comes out smaller.
void sizeHeadingOverBody(Widget_Label* heading, const std::string& text, float scale, Widget_Label* body)
{
    if (heading == nullptr)
    {
        return;
    }
    const BitmapFont* font = heading->mFont;
    // Nothing can be measured here, and a line height of 0 would be divided by below.
    if (font == nullptr || font->getLineHeight() <= 0.0f || text.empty())
    {
        heading->setText(text);
        return;
    }
    const float bodyLine = drawnLineHeight(body);
    // With scale 0.5, a body line of 24 and a font line of 40, the heading asks for 0.6.
    const float asked = std::max(scale, bodyLine / font->getLineHeight());
    const Vector2 size = heading->getSize();
    const Vector2 room(size.x - heading->mPaddingLeft - heading->mPaddingRight,
                       size.y - heading->mPaddingTop - heading->mPaddingBottom);
    // On one line, shrunk to the room where it is too wide or too tall.
    const Vector2 unscaled = font->measureString(text, 1.0f);
    float oneLine = asked;
    if (unscaled.x > 0.0f)
    {
        // At 0.6 asked, a text 500 wide in a room of 200 comes down to 0.4.
        oneLine = std::min(oneLine, room.x / unscaled.x);
    }
    if (unscaled.y > 0.0f)
    {
        oneLine = std::min(oneLine, room.y / unscaled.y);
    }
    // On as many lines as the room holds.
    float wrappedScale = asked;
    const std::string wrapped = font->wrapStringInSize(wrappedScale, text, asked, room);
    // wrappedScale now holds the scale the wrapping settled on. On a tie the text stays on one
    // line.
    const bool wrap = wrappedScale > oneLine;
    // The label fits what it is given to its box once more.
    heading->mTextScale = std::max(0.0f, wrap ? wrappedScale : oneLine);
    heading->setText(wrap ? wrapped : text);
    // Read after setText, which may have fitted the text to a smaller scale than the one asked
    // for.
    const float headingLine = font->getLineHeight() * heading->mCurrentTextScale;
    // bodyLine is 0 for a missing body or font, so being larger than the heading's line means that
    // both are there.
    if (bodyLine > headingLine && body->mFont->getLineHeight() > 0.0f)
    {
        const float bodyScale = headingLine / body->mFont->getLineHeight();
        body->mTextScale = bodyScale;
        body->mCurrentTextScale = bodyScale;
        body->_setTextTopLeft();
    }
}

std::string orLocalised(const std::string& given, const char* key)
{
    return given.empty() ? TextManager::getString(key) : given;
}

} // namespace GameKit
