/*
 * Supplies the stateless geometry, drawing and parsing steps of a level editor, plus the small
 * read-only state of a level that did not load. A canvas event becomes a gesture whose previous
 * and current screen points feed the pan, pinch and finger-turn functions, which change the camera
 * or return an angle. Screen y runs down and world y up, so each of these flips the vertical sign
 * itself. The drawing helpers put quads into a sprite batch the caller owns. ReadOnlyLevel must
 * take a load report before its refusals mean anything, since the reason stored there decides
 * them.
 */
#include "GameKit/EditorKit.h"

#include "Graphics/GUI/FingerInfo.h"
#include "Graphics/GUI/Widget_Canvas.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/Texture.h"
#include "IO/XML.h"
#include "Math/MathConstants.h"
#include "Utilities/AABB.h"
#include "Utilities/Rect.h"

#include <libxml/tree.h>

#include <cmath>

namespace GameKit
{

using Kestovar::kPi;
using Kestovar::Vector2;

namespace
{

// A vector too short to normalise comes back unchanged instead of being divided by almost zero, so
// a zero vector stays zero and callers can still test for it.
Vector2 unitOrSame(const Vector2& v)
{
    const float length = v.length();
    return length > 1e-8f ? v * (1.0f / length) : v;
}

// Makes a screen side usable as a divisor: zero, a negative value and NaN all become 1.
float positive(float value)
{
    return value > 0.0f ? value : 1.0f;
}

} // namespace

bool canvasGesture(int kind, const Vector2& point, const Kestovar::Widget* widget, CanvasGesture& out)
{
    out = CanvasGesture();
    out.mKind = kind;
    // Both points start at the event's own point, so without a held finger the movement between
    // them is zero.
    out.mCurrent = out.mPrevious = point;
    const auto* canvas = dynamic_cast<const Kestovar::Widget_Canvas*>(widget);
    if (canvas == nullptr || canvas->mFirstFinger == nullptr)
    {
        return true;
    }
    out.mHeld = true;
    // A tap keeps the event's point for both positions; the other kinds take the finger's own
    // track.
    if (kind != Kestovar::Widget_Canvas::CE_TAP)
    {
        out.mCurrent = canvas->mFirstFinger->curPos;
        out.mPrevious = canvas->mFirstFinger->lastPos;
    }
    if (canvas->mSecondFinger != nullptr)
    {
        out.mSecondCurrent = canvas->mSecondFinger->curPos;
        out.mSecondPrevious = canvas->mSecondFinger->lastPos;
        return true;
    }
    return kind != Kestovar::Widget_Canvas::CE_PINCH;
}

std::vector<std::string> readLaunchFolders(const Kestovar::PropertyList& properties, const std::string& where)
{
    std::vector<std::string> folders;
    if (!properties.keyExists("FolderSize"))
    {
        return folders;
    }
    const int count = properties["FolderSize"].asInt();
    // The range is checked before the loop, so a bad count builds no keys and fills no list.
    if (count < 0 || count > MAX_LAUNCH_FOLDERS)
    {
        Kestovar::Logger::printf("EDITOR", Kestovar::Logger::Error,
                                 "%s: \"FolderSize\" %d is not a folder depth from 0 to %d; the levels' root is used\n",
                                 where.c_str(), count, MAX_LAUNCH_FOLDERS);
        return folders;
    }
    for (int i = 0; i < count; ++i)
    {
        const std::string key = "Folder" + std::to_string(i);
        // A missing key still takes its place in the list, so the result has exactly `count`
        // entries and later folders keep their depth.
        folders.push_back(properties.keyExists(key) ? properties[key].asString() : std::string());
    }
    return folders;
}

void ReadOnlyLevel::takeLoad(const std::string& level, bool loaded, bool objectsUnreadable, const std::string& error,
                             const char* channel)
{
    mLevel = level;
    // Only the pointer is kept, so the channel name must outlive this object, as a string literal
    // does.
    mChannel = channel;
    // An empty mReason is what marks the level as writable, so a reason left from the previous
    // level has to go first.
    mReason.clear();
    if (loaded && !objectsUnreadable)
    {
        mStatus.clear();
        return;
    }
    // The world's own account wins; the fixed texts step in only when it is empty.
    mReason =
        !error.empty() ? error : (loaded ? "the level's objects file could not be read" : "the level did not load");
    mStatus = "Read only: " + mReason;
    Kestovar::Logger::printf(mChannel, Kestovar::Logger::Error, "The editor opens \"%s\" read only: %s\n",
                             mLevel.c_str(), mReason.c_str());
}

bool ReadOnlyLevel::refuses(const std::string& action, Kestovar::Widget* status)
{
    if (mReason.empty())
    {
        return false;
    }
    Kestovar::Logger::printf(mChannel, Kestovar::Logger::Error, "%s refused: \"%s\" did not load (%s)\n",
                             action.c_str(), mLevel.c_str(), mReason.c_str());
    // Only the status line is replaced. mReason stays, so the next attempt is refused too, and
    // `tell` cannot lift the refusal either.
    mStatus = action + " refused, the level did not load: " + mReason;
    show(status);
    return true;
}

void ReadOnlyLevel::show(Kestovar::Widget* status) const
{
    // The cast gives null for a missing widget as well as for one that is not a label, so both are
    // ignored here.
    auto* label = dynamic_cast<Kestovar::Widget_Label*>(status);
    if (label == nullptr)
    {
        return;
    }
    label->setText(mStatus);
    label->mVisible = !mStatus.empty();
}

void ReadOnlyLevel::tell(const std::string& text, Kestovar::Widget* status)
{
    mStatus = text;
    show(status);
}

void beginEditorDrawing()
{
    // Premultiplied colours already contain their alpha, hence the source factor GL_ONE;
    // multiplying by alpha again would darken soft edges.
    Kestovar::GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // In GL the texture environment belongs to the active texture unit, so the unit is chosen
    // before the mode is set.
    Kestovar::GraphicsGL::setActiveTexture(0);
    Kestovar::GraphicsGL::setTextureEnvironmentMode(Kestovar::VertexColorBlendMultiply);
}

void drawLinkLine(Kestovar::SpriteBatch& batch, const Kestovar::SharedPtr<Kestovar::Texture>& texture,
                  const Vector2& from, const Vector2& to, const Kestovar::Color& colour)
{
    if (!texture)
    {
        return;
    }
    const Vector2 d = to - from;
    // The quad is placed by its centre, hence the midpoint, and turned to the direction of the
    // line.
    batch.drawQuad(texture, (from + to) * 0.5f, std::atan2(d.y, d.x), Vector2(d.length(), 0.4f), colour,
                   Kestovar::VertexColorBlendMultiply);
}

void drawArrowHead(Kestovar::SpriteBatch& batch, const Kestovar::SharedPtr<Kestovar::Texture>& texture,
                   const Vector2& from, const Vector2& to, const Kestovar::Color& colour)
{
    if (!texture)
    {
        return;
    }
    const Vector2 back = unitOrSame(from - to);
    // unitOrSame leaves a tiny vector tiny, so this catches ends that coincide, where the arrow
    // would have no direction.
    if (back.length() <= 1e-8f)
    {
        return;
    }
    // Cosine and sine of 25 degrees; the loop flips the sine's sign to get the barb on the other
    // side.
    constexpr float C = 0.90630776f;
    constexpr float S = 0.42261833f;
    for (const float s : {-S, S})
    {
        const Vector2 e = unitOrSame(Vector2(back.x * C - back.y * s, back.x * s + back.y * C));
        // A bar 4 long centred 2 units from `to` has one end exactly on the tip.
        batch.drawQuad(texture, to + e * 2.0f, std::atan2(e.y, e.x), Vector2(4.0f, 0.4f), colour,
                       Kestovar::VertexColorBlendMultiply);
    }
}

Kestovar::Rect lineTextureSolidPart(const Kestovar::Texture& texture)
{
    // The part is measured within the texture's own UV range, not from 0 to 1, so it also holds
    // for a picture that fills only part of a larger texture.
    const float width = texture.maxU_ - texture.minU_;
    const float height = texture.maxV_ - texture.minV_;
    return Kestovar::Rect(texture.minU_ + 0.25f * width, texture.minV_ + 0.375f * height, 0.5f * width, 0.25f * height);
}

void drawHighlightBox(Kestovar::SpriteBatch& batch, const Kestovar::SharedPtr<Kestovar::Texture>& texture,
                      const Kestovar::Rect& solid, const Kestovar::AABB& bounds, const Kestovar::Color& colour,
                      float thickness)
{
    // The offset 0.625 is half of 1.25, which puts each bar's centre on the grown edge. Bounds 8
    // wide give horizontal bars 10 long and side bars 5 from the centre.
    const Vector2 size = bounds.mMax - bounds.mMin;
    const Vector2 c = bounds.getCenter();
    const struct
    {
        Vector2 centre;
        Vector2 size;
    } bars[] = {
        {Vector2(c.x, c.y + 0.625f * size.y), Vector2(1.25f * size.x, thickness)},
        {Vector2(c.x, c.y - 0.625f * size.y), Vector2(1.25f * size.x, thickness)},
        {Vector2(c.x - 0.625f * size.x, c.y), Vector2(thickness, 1.25f * size.y)},
        {Vector2(c.x + 0.625f * size.x, c.y), Vector2(thickness, 1.25f * size.y)},
    };
    for (const auto& bar : bars)
    {
        if (texture)
        {
            batch.drawQuad(texture, bar.centre, 0.0f, bar.size, solid, colour, Kestovar::VertexColorBlendMultiply);
        }
        else
        {
            batch.drawQuadColored(bar.centre, 0.0f, bar.size, colour);
        }
    }
}

int editorColumns(const Vector2& screen)
{
    // The factor is 1/120, and adding 0.5 before the cast rounds. A 1024 x 768 screen gives 1024 /
    // 6.4 = 160 columns. A height that is not positive gives the minimum of 90.
    const int n = screen.y > 0.0f ? static_cast<int>(screen.x / (screen.y * 0.0083333338f) + 0.5f) : 90;
    return n < 90 ? 90 : n;
}

Vector2 editorScreenToWorld(const Vector2& point, const Vector2& cameraPos, const Vector2& cameraSize,
                            const Vector2& screen)
{
    const float w = positive(screen.x);
    const float h = positive(screen.y);
    // The view's left edge plus a share of its width, and its top edge minus a share of its
    // height. With the camera at (0, 0), a view of 120 x 80 and a 480 x 320 screen, the point (0,
    // 0) maps to (-60, 40).
    return Vector2(cameraPos.x - cameraSize.x * 0.5f + point.x / w * cameraSize.x,
                   cameraPos.y + cameraSize.y * 0.5f - cameraSize.y * (point.y / h));
}

float roundHalfAway(float value)
{
    // trunc drops the fraction towards zero, so the half is added with the value's own sign: -2.5
    // becomes -3.0, and -2.3 becomes -2.8 and then -2.
    const float h = value > 0.0f ? 0.5f : (value < 0.0f ? -0.5f : 0.0f);
    return std::trunc(value + h);
}

Vector2 snapToHalfCell(const Vector2& point, float cellWidth, float cellHeight)
{
    const float sx = std::fabs(cellWidth) * 0.5f;
    const float sy = std::fabs(cellHeight) * 0.5f;
    // Written as a negation so that a NaN side also returns the point untouched, ahead of the
    // divisions below.
    if (!(sx > 0.0f) || !(sy > 0.0f))
    {
        return point;
    }
    // With a cell 4 wide the step is 2, so x = 3 is 1.5 steps, rounds to 2 and lands on 4.
    return Vector2(sx * roundHalfAway(point.x / sx), sy * roundHalfAway(point.y / sy));
}

float snapAngle(float radians)
{
    // The first factor turns radians into steps of 5 degrees, the second turns steps back: 0.2 is
    // 2.29 steps, rounds to 2 and gives about 0.1745.
    return roundHalfAway(radians * 11.459155f) * 0.08726646f;
}

float fingerTurn(const Vector2& p0, const Vector2& q0, const Vector2& p1, const Vector2& q1)
{
    const Vector2 a = unitOrSame(q0 - p0);
    const Vector2 b = unitOrSame(q1 - p1);
    // Rounding can lift the dot product of two unit vectors just above 1, where acos would return
    // NaN. The lower clamp to 0 is what limits the turn to a quarter circle.
    float k = std::min(a.x * b.x + a.y * b.y, 1.0f);
    if (!(k > 0.0f))
    {
        k = 0.0f;
    }
    const float turn = std::acos(k);
    // acos has no sign, so the cross product supplies it. From (1, 0) to (0, 1) is clockwise on a
    // y-down screen: the cross product is 1 and the result is minus a quarter turn.
    return a.x * b.y - a.y * b.x >= 0.0f ? -turn : turn;
}

Vector2 turnOffset(const Vector2& offset, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Vector2(c * offset.x - s * offset.y, s * offset.x + c * offset.y);
}

void panCamera(Vector2& cameraPos, const Vector2& cameraSize, const Vector2& screen, const Vector2& previous,
               const Vector2& current)
{
    // The camera moves against the finger: 40 points to the right on a 480-point screen with a
    // view 120 wide moves it 10 to the left. The y difference is swapped because the axes point
    // opposite ways.
    cameraPos.x += cameraSize.x * (previous.x - current.x) / positive(screen.x);
    cameraPos.y += cameraSize.y * (current.y - previous.y) / positive(screen.y);
}

void pinchCamera(Vector2& cameraPos, Vector2& cameraSize, const Vector2& screen, const Vector2& p0, const Vector2& q0,
                 const Vector2& p1, const Vector2& q1)
{
    const float w = positive(screen.x);
    const float h = positive(screen.y);
    // The size is overwritten before the position is moved, and the midpoint shift below must use
    // the scale the fingers started from.
    const Vector2 old = cameraSize;
    const float before = (q0 - p0).length();
    const float after = (q1 - p1).length();
    // Fingers going from 100 to 148 points apart on a 480-point screen give a factor of 0.9, so a
    // width of 120 becomes 108.
    cameraSize.x = old.x * (1.0f + (before - after) / w);
    cameraSize.y = cameraSize.x * h / w;
    const Vector2 m0 = (p0 + q0) * 0.5f;
    const Vector2 m1 = (p1 + q1) * 0.5f;
    cameraPos.x += old.x * (m0.x - m1.x) / w;
    cameraPos.y += old.y * (m1.y - m0.y) / h;
}

int trackCount(float distance, float pieceLength)
{
    // Stops NaN and infinity before the cast to int, which is undefined for them, and a zero
    // length before the division.
    if (!(pieceLength > 0.0f) || !std::isfinite(distance))
    {
        return 0;
    }
    const int n = static_cast<int>(distance / pieceLength + 1.0f);
    // The rest after whole pieces (fmod is the subtraction loop without the
    // loop).
    const float rest = std::fmod(distance, pieceLength);
    // With pieces of 4, a distance of 13 gives n = 4 and a rest of 1, so 3; a distance of 15 has a
    // rest of 3 and keeps 4. A distance of 1 stays at 1 because n is below 2.
    return rest >= pieceLength * 0.5f || n < 2 ? n : n - 1;
}

TrackPlan planTrack(const Vector2& a, const Vector2& b, float pieceLength, bool& startIsA)
{
    TrackPlan plan;
    // On equal x, `a` counts as the start.
    startIsA = !(a.x > b.x);
    const Vector2 start = startIsA ? a : b;
    const Vector2 end = startIsA ? b : a;
    const Vector2 d = start - end;
    if (d.x != 0.0f)
    {
        // `start` is the left point, so d.x is negative here and the slope alone gives an angle
        // strictly between -90 and 90 degrees.
        plan.mAngle = std::atan(d.y / d.x);
    }
    else
    {
        // Straight up or down: the angle a start a little to the left would
        // give, so the pieces still run towards the other end. Equal points
        // give 0.
        plan.mAngle = d.y < 0.0f ? kPi * 0.5f : (d.y > 0.0f ? -kPi * 0.5f : 0.0f);
    }
    plan.mCount = trackCount(d.length(), pieceLength);
    plan.mValid = plan.mCount > 0;
    // Only falling tracks steeper than 45 degrees are turned round. From (0, 10) to (2, 0) the
    // angle is about -78.7 degrees and becomes 101.3, with startIsA flipped to match. The piece
    // count depends on length alone, so it stays valid.
    if (std::fabs(d.x) < std::fabs(d.y) && plan.mAngle < 0.0f)
    {
        plan.mReversed = true;
        plan.mAngle += kPi;
        startIsA = !startIsA;
    }
    return plan;
}

std::optional<std::vector<std::vector<std::string>>> parseEditorGroups(const char* bytes, std::size_t length)
{
    if (bytes == nullptr || length == 0)
    {
        return std::nullopt;
    }
    Kestovar::XMLDocument document(bytes, length, "LevelData");
    if (!document.isLoaded())
    {
        return std::nullopt;
    }
    std::vector<std::vector<std::string>> groups;
    xmlNodePtr list = Kestovar::XML::getNode(document.getRootNode(), "Groups");
    // A sound document without groups returns an empty list, which callers can tell apart from the
    // missing value returned for unreadable bytes.
    if (list == nullptr)
    {
        return groups;
    }
    const auto named = [](xmlNodePtr node, const char* name) {
        // The type is checked as well as the name because libxml2 also lists the whitespace text
        // and comments between elements as children.
        return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
    };
    for (xmlNodePtr group = list->children; group != nullptr; group = group->next)
    {
        if (!named(group, "Group"))
        {
            continue;
        }
        std::vector<std::string> members;
        for (xmlNodePtr member = group->children; member != nullptr; member = member->next)
        {
            std::string name;
            if (named(member, "Object") && Kestovar::XML::getAttributeText(member, "name", name))
            {
                members.push_back(name);
            }
        }
        // A group is added even when no member had a name, so positions in the result match the
        // file.
        groups.push_back(members);
    }
    return groups;
}

std::vector<std::vector<std::string>> readEditorGroups(const char* bytes, std::size_t length)
{
    // Unreadable bytes and a document without groups look the same from here on; a caller that
    // must tell them apart needs parseEditorGroups.
    return parseEditorGroups(bytes, length).value_or(std::vector<std::vector<std::string>>());
}

} // namespace GameKit
