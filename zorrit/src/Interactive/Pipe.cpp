// The pipe: outline, sprites or strip along its path, the position at a
// fraction of its length, and the chain of blasts that eats it.

#include "Interactive/Pipe.h"

#include "Drawing/PlatformTexture.h"
#include "World/World.h"

#include "GameKit/LevelLimits.h"
#include "GameKit/PropertyReader.h"

#include "Graphics/Sprite.h"
#include "Graphics/SpriteAnimation.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/Texture.h"
#include "Math/MathConstants.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace Zorrit
{

using Kestovar::SharedPtr;
using Kestovar::Sprite;
using Kestovar::Vector2;

namespace
{

constexpr float TWO_PI = 2.0f * Kestovar::kPi;
constexpr float RADIANS_TO_DEGREES = 57.29578f;
constexpr int CHORDS_PER_CURVE = 24;

Vector2 perp(const Vector2& a)
{
    return Vector2(-a.y, a.x);
}

// For unit vectors this is the sine of the angle from a to b, so its sign tells which way a path
// turns.
float cross(const Vector2& a, const Vector2& b)
{
    return a.x * b.y - a.y * b.x;
}

// Plain normalising, leaving vectors shorter than 1e-8 alone.
Vector2 safeNormalise(const Vector2& v)
{
    const float length = v.length();
    return length > 1e-8f ? v / length : v;
}

std::vector<std::string> splitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
    {
        parts.push_back(part);
    }
    // getline yields no empty piece after a final separator, so it is added here: "a,b," gives
    // "a", "b" and "", while empty text gives no pieces.
    if (!text.empty() && text.back() == separator)
    {
        parts.emplace_back();
    }
    return parts;
}

} // namespace

Pipe::Pipe(const Vector2& position, float angle, const Vector2& scale)
    : InteractiveObject(position, angle, scale, true, false)
{
    mType = IOT_PIPE;
}

// A cubic curve from a to d, steered by b and c. t is not limited to 0...1; _smoothOutline relies
// on that for the directions at its ends.
Vector2 Pipe::bezier(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d, float t)
{
    const float s = 1.0f - t;
    return a * (s * s * s) + b * (3.0f * t * s * s) + c * (3.0f * t * t * s) + d * (t * t * t);
}

// The result is only nearly of unit length, so a product of such vectors has to be clamped before
// it goes into acos.
Vector2 Pipe::fastNormalise(const Vector2& v)
{
    const float squared = v.x * v.x + v.y * v.y;
    // Written as a negation so that NaN is returned unchanged as well.
    if (!(squared > 1e-16f))
    {
        return v;
    }
    // The classic approximation: a first guess from the bits, one Newton step.
    uint32_t bits = 0;
    std::memcpy(&bits, &squared, sizeof bits);
    bits = 0x5f3759dfu - (bits >> 1);
    float inverse = 0.0f;
    std::memcpy(&inverse, &bits, sizeof inverse);
    inverse = inverse * (1.5f - 0.5f * squared * inverse * inverse);
    return v * inverse;
}

// --- Properties -------------------------------------------------------------------

void Pipe::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    GameKit::PropertyReader in(properties, mFileName + " (object \"" + getName() + "\")");
    std::string text;
    // Type, width, textures and curve detail are read before the path, because reading the path
    // builds the outline and the visuals from them at once.
    if (in.read("PipeType", text))
    {
        text = Kestovar::StringHelper::toLower(text);
        mPipeType = text == "smooth" ? PIPE_SMOOTH : (text == "segmented" ? PIPE_SEGMENTED : mPipeType);
    }
    in.read("PipeWidth", mPipeWidth);
    in.read("SegmentedSprite_StraightName", mStraightTexture);
    in.readDegrees("SegmentedSprite_AngleOffset", mAngleOffset);
    in.read("Smooth_SegmentsPerCurve", mSegmentsPerCurve, Kestovar::IntRange::between(0, GameKit::MAX_CURVE_SEGMENTS));
    if (in.read("Smooth_Texture", text))
    {
        mSmoothTexture = platformTexture(text);
    }
    if (in.read("PathPoints", text))
    {
        std::vector<Vector2> path;
        for (const std::string& piece : splitAt(text, ','))
        {
            Vector2 point;
            if (std::sscanf(piece.c_str(), "%f %f", &point.x, &point.y) == 2)
            {
                path.push_back(point);
            }
            else
            {
                Kestovar::Logger::printf(LOG_CHANNEL, Kestovar::Logger::Warn,
                                         "%s: pipe \"%s\": path point \"%s\" is not two numbers; skipped\n",
                                         mFileName.c_str(), getName(), piece.c_str());
            }
        }
        mPathPoints = path;
        // The order matters for a smooth pipe: its strip is made from mShapes[0], which this call
        // fills.
        updateCollisionByPath(mPathPoints);
        updateVisualsByPath(mPathPoints);
        _recalcLength();
    }
    int flag = 0;
    if (in.read("GenerateCollision", flag))
    {
        mGenerateCollision = flag == 1;
    }
    if (in.read("SegmentedCorners", text))
    {
        for (const std::string& entry : splitAt(text, ','))
        {
            const std::vector<std::string> parts = splitAt(entry, ':');
            float angle = 0.0f;
            // An entry such as "90:elbow" maps a corner of 90 degrees to a sprite name without
            // extension. Malformed entries are dropped silently, and a repeated angle replaces the
            // earlier name.
            if (parts.size() == 2 && std::sscanf(parts[0].c_str(), "%f", &angle) == 1)
            {
                mCornerSprites[angle] = parts[1];
            }
        }
    }
    if (in.read("SegmentedSpritesAreForeground", flag))
    {
        mSpritesInFront = flag == 1;
    }
    if (in.read("SegmentedSpritesAddEndcaps", flag))
    {
        mAddEndcaps = flag == 1;
    }
    in.read("SegmentedSprite_StraightRepeatStep", mRepeatStep);
    in.read("SegmentedSprite_CornerScaleFactor", mCornerScaleFactor);
    in.read("SegmentedSprite_EndSegmentMinDistance", mEndSegmentMinimum);
}

void Pipe::_initFinished()
{
    if (!mGenerateCollision)
    {
        mShapes.clear();
        mGlobalShapes.clear();
    }
    _recalcLength();
}

// --- Lengths and positions --------------------------------------------------------------

void Pipe::_recalcLength()
{
    // Fills mSegmentLengths with one entry per curve or straight segment, in path order.
    // _interpPosition uses an entry's index to find its path points, so this must run again
    // whenever mPathPoints or mPipeType changes.
    mSegmentLengths.clear();
    mTotalLength = 0.0f;
    const std::vector<Vector2>& p = mPathPoints;
    if (mPipeType == PIPE_SMOOTH)
    {
        // Neighbouring curves share an end point: curve b uses points 3b to 3b + 3, so 7 points
        // make two curves. With 8 or 9 points the extra ones are ignored.
        for (size_t b = 0; 3 * b + 3 < p.size(); ++b)
        {
            float length = 0.0f;
            Vector2 previous = p[3 * b];
            for (int j = 1; j <= CHORDS_PER_CURVE; ++j)
            {
                const Vector2 next =
                    bezier(p[3 * b], p[3 * b + 1], p[3 * b + 2], p[3 * b + 3], float(j) / float(CHORDS_PER_CURVE));
                length += (next - previous).length();
                previous = next;
            }
            mSegmentLengths.push_back(length);
            mTotalLength += length;
        }
        return;
    }
    for (size_t i = 0; i + 1 < p.size(); ++i)
    {
        const float length = (p[i + 1] - p[i]).length();
        mSegmentLengths.push_back(length);
        mTotalLength += length;
    }
}

// Turns a fraction of the total length into a point in the pipe's own coordinates. With points (0,
// 0), (10, 0), (10, 30) and t = 0.5 the distance is 20; the first segment ends at 10, so the
// second is entered by 10 of its 30 units, giving (10, 10).
Vector2 Pipe::_interpPosition(float t) const
{
    const std::vector<Vector2>& p = mPathPoints;
    if (p.empty())
    {
        return Vector2::Zero;
    }
    t = t > 0.0f ? std::min(t, 1.0f) : 0.0f;
    const float s = t * mTotalLength;
    float start = 0.0f;
    for (size_t i = 0; i < mSegmentLengths.size(); ++i)
    {
        const float length = mSegmentLengths[i];
        if (start + length >= s)
        {
            const float f = length > 0.0f ? (s - start) / length : 0.0f;
            if (mPipeType == PIPE_SMOOTH)
            {
                return bezier(p[3 * i], p[3 * i + 1], p[3 * i + 2], p[3 * i + 3], f);
            }
            return p[i] + (p[i + 1] - p[i]) * f;
        }
        start += length;
    }
    // Reached when rounding leaves s beyond the summed lengths, or when the path has points but no
    // segment.
    return p.back();
}

// --- Outline ----------------------------------------------------------------------------------

std::vector<Vector2> Pipe::_segmentedOutline(const std::vector<Vector2>& path) const
{
    // One side is collected forwards and the other backwards, by inserting at its front, so that
    // joining them goes round the pipe. A path from (0, 0) to (100, 0) of width 10 gives (0, -5),
    // (100, -5), (100, 5), (0, 5).
    const size_t n = path.size();
    if (n < 2)
    {
        return {};
    }
    const float h = mPipeWidth * 0.5f;
    const float limit = mCornerAngleLimit * Kestovar::kDegreesToRadians;
    std::vector<Vector2> side;
    std::vector<Vector2> other;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2& point = path[i];
        // Both vectors point backwards along the path. At an inner point u belongs to the segment
        // before and v to the one after; at an end the one not set has to be zero, so that it adds
        // nothing to the normal m.
        Vector2 u;
        Vector2 v;
        if (i == 0)
        {
            u = fastNormalise(path[0] - path[1]);
        }
        else if (i == n - 1)
        {
            v = fastNormalise(path[n - 2] - path[n - 1]);
        }
        else
        {
            u = fastNormalise(path[i - 1] - point);
            v = fastNormalise(point - path[i + 1]);
        }
        const Vector2 m = fastNormalise(perp(u) + perp(v));
        if (i == 0 || i == n - 1)
        {
            side.push_back(point + m * h);
            other.insert(other.begin(), point - m * h);
            continue;
        }
        // This is half the turn: 0 on a straight run and 45 degrees at a right-angled bend. The
        // clamp keeps rounding from taking acos out of its range, which would give NaN.
        const float a = std::acos(std::clamp(cross(v, m), -1.0f, 1.0f));
        if (!(a > limit))
        {
            // A mitre: dividing by the cosine keeps both edges half a width from the centre line.
            // With h = 5 and a = 45 degrees the corner lies 7.07 away; towards 90 degrees the
            // distance would grow without bound.
            const float d = h / std::cos(a);
            side.push_back(point + m * d);
            other.insert(other.begin(), point - m * d);
            continue;
        }
        // The outer side of the turn gets a bevel of two points.
        const float d = h / std::cos(a * 0.5f);
        // Each bevel direction halves the angle between m and one segment's normal, so at distance
        // d the point still lies on that segment's edge line. For h = 5 and a = 60 degrees d is
        // 5.77, where a mitre would need 10.
        const Vector2 first = safeNormalise(m + perp(u)) * d;
        const Vector2 second = safeNormalise(m + perp(v)) * d;
        // Zero or negative means that side is the outer one, as for a path going along (1, 0) and
        // then (0, 1).
        if (cross(v, u) <= 0.0f)
        {
            side.push_back(point + first);
            side.push_back(point + second);
            other.insert(other.begin(), point - m * d);
        }
        else
        {
            side.push_back(point + m * d);
            other.insert(other.begin(), point - first);
            // Inserted after first so that it ends up before it, as the backward order of this
            // list needs.
            other.insert(other.begin(), point - second);
        }
    }
    side.insert(side.end(), other.begin(), other.end());
    return side;
}

// Samples each curve at mSegmentsPerCurve points, both ends included. Two curves of 5 samples give
// 10 points a side and 20 in the ring; the joint is sampled twice, as the end of one curve and the
// start of the next.
std::vector<Vector2> Pipe::_smoothOutline(const std::vector<Vector2>& path) const
{
    const int n = mSegmentsPerCurve;
    if (path.size() < 4 || n < 2)
    {
        return {};
    }
    const float h = mPipeWidth * 0.5f;
    std::vector<Vector2> side;
    std::vector<Vector2> other;
    for (size_t b = 0; 3 * b + 3 < path.size(); ++b)
    {
        const auto at = [&](int i) {
            return bezier(path[3 * b], path[3 * b + 1], path[3 * b + 2], path[3 * b + 3], float(i) / float(n - 1));
        };
        for (int i = 0; i < n; ++i)
        {
            // At the first and last sample one neighbour lies outside the curve; the cubic is
            // simply continued there, which gives the ends a direction.
            const Vector2 previous = at(i - 1);
            const Vector2 x = at(i);
            const Vector2 next = at(i + 1);
            const Vector2 direction =
                fastNormalise((perp(fastNormalise(previous - x)) + perp(fastNormalise(x - next))) * 0.5f);
            side.push_back(x + direction * h);
            other.insert(other.begin(), x - direction * h);
        }
    }
    side.insert(side.end(), other.begin(), other.end());
    return side;
}

std::vector<Vector2> Pipe::outlineForPath(const std::vector<Vector2>& path) const
{
    return mPipeType == PIPE_SMOOTH ? _smoothOutline(path) : _segmentedOutline(path);
}

void Pipe::updateCollisionByPath(const std::vector<Vector2>& path)
{
    // A smooth pipe goes on past this test even without collision, because _buildStrip needs the
    // outline in mShapes[0].
    if (mPipeType == PIPE_SEGMENTED && !mGenerateCollision)
    {
        mShapes.clear();
        mGlobalShapes.clear();
        return;
    }
    if (mShapes.empty())
    {
        // The outline lives in the first shape; without one there is
        // nowhere to keep it.
        Kestovar::Logger::printf(LOG_CHANNEL, Kestovar::Logger::Warn,
                                 "%s: pipe \"%s\" has no shape for its outline; none made\n", mFileName.c_str(),
                                 getName());
        return;
    }
    mShapes[0] = outlineForPath(path);
    updateShapes();
}

// --- Visuals -------------------------------------------------------------------------------------

std::string Pipe::cornerSpriteFor(float cornerDegrees) const
{
    // The nearest angle wins: with entries for 90 and 135, a corner of 100 gets the one for 90. On
    // a tie the entry met first stays, and with no entries the result is empty.
    float best = 360.0f;
    const std::string* chosen = nullptr;
    for (const auto& [angle, name] : mCornerSprites)
    {
        const float distance = std::fabs(angle - cornerDegrees);
        if (distance < best)
        {
            best = distance;
            chosen = &name;
        }
    }
    return chosen != nullptr ? *chosen : std::string();
}

void Pipe::updateVisualsByPath(const std::vector<Vector2>& path)
{
    if (mPipeType == PIPE_SMOOTH)
    {
        _buildStrip();
        return;
    }
    _buildSegmentedVisuals(path);
}

void Pipe::_buildSegmentedVisuals(const std::vector<Vector2>& path)
{
    // Sprites of the definition file still loading answer no more once
    // removed: their counts are given back here (the file's own count keeps
    // the load open).
    if (isLoadPending())
    {
        for (const std::vector<SpriteInfo>* list : {&mForegroundSprites, &mBackgroundSprites})
        {
            for (const SpriteInfo& info : *list)
            {
                if (!info.mLoaded && mPendingLoads > 1)
                {
                    --mPendingLoads;
                }
            }
        }
    }
    removeAllSprites();
    const size_t n = path.size();
    if (n < 2)
    {
        return;
    }
    // Remembered apart from the path because a lengthened end segment moves them, and an end cap
    // has to sit on the moved end.
    Vector2 startEnd = path[0];
    Vector2 finishEnd = path[n - 1];
    const float worldAngle = getWorldAngle();
    for (size_t i = 0; i + 1 < n; ++i)
    {
        Vector2 a = path[i];
        Vector2 b = path[i + 1];
        Vector2 d = b - a;
        const bool first = i == 0;
        const bool last = i + 2 == n;
        // A short end segment grows outwards, so the joint with its neighbour stays put: with a
        // minimum of 20, a first segment (0, 0) to (5, 0) becomes (-15, 0) to (5, 0). In a path of
        // a single segment the start is what moves.
        if ((first || last) && d.length() < mEndSegmentMinimum)
        {
            d = safeNormalise(d) * mEndSegmentMinimum;
            if (first)
            {
                a = b - d;
                startEnd = a;
            }
            else
            {
                b = a + d;
                finishEnd = b;
            }
        }
        float angle = std::atan2(d.y, d.x);
        float upright = std::fmod(angle + worldAngle - Kestovar::kPi * 0.5f, TWO_PI);
        // fmod keeps the sign of its first operand, so a negative angle is lifted into 0 to 2 pi
        // before the range test.
        if (upright < 0.0f)
        {
            upright += TWO_PI;
        }
        if (upright < mUprightMin || upright > mUprightMax)
        {
            // Half a turn about the segment's middle leaves the sprite covering the same stretch
            // but shows its texture the other way up.
            angle += Kestovar::kPi;
        }
        // _drawRepeatingSegments picks out the straight pieces by the text "PipeSprite" in the
        // name, so the two must match.
        auto* sprite = new Sprite("PipeSprite" + std::to_string(i + 1), platformTexture(mStraightTexture),
                                  Vector2::Zero, Vector2::One, 0.0f, "IDLE", 0);
        // With a positive repeat step the sprite stays hidden and merely holds place, size and
        // texture for _drawRepeatingSegments, which draws the tiled quad.
        sprite->setVisible(mRepeatStep == 0.0f);
        addSprite(sprite, (a + b) * 0.5f, angle, Vector2(d.length(), mPipeWidth), mSpritesInFront, 0);
        (mSpritesInFront ? mForegroundSprites : mBackgroundSprites).back().mLoaded = true;
    }

    const size_t firstElbow = mAddEndcaps ? 0 : 1;
    const size_t endElbow = mAddEndcaps ? n : n - 1;
    for (size_t k = firstElbow; k < endElbow; ++k)
    {
        Vector2 in(1.0f, 0.0f);
        Vector2 out(1.0f, 0.0f);
        // With end caps in and out stay equal, so the turn is 0 and the sprite nearest to 180 is
        // used; this also avoids reading path[k - 1] and path[k + 1] beyond the ends.
        if (!mAddEndcaps)
        {
            in = safeNormalise(path[k] - path[k - 1]);
            out = safeNormalise(path[k + 1] - path[k]);
        }
        const float turn = std::acos(std::clamp(in.dot(out), -1.0f, 1.0f)) * RADIANS_TO_DEGREES;
        // The corner table is searched by inner angle: a turn of 90 degrees looks up 90, a turn of
        // 30 looks up 150.
        const std::string name = cornerSpriteFor(180.0f - turn);
        if (name.size() < 2)
        {
            continue;
        }
        const Vector2 at = k == 0 ? startEnd : (k == n - 1 ? finishEnd : path[k]);
        const float size = mPipeWidth * mCornerScaleFactor;
        auto* sprite = new Sprite("ElbowSprite" + std::to_string(k + 1), platformTexture(name + ".png"), Vector2::Zero,
                                  Vector2::One, 0.0f, "IDLE", 0);
        // A negative width mirrors the sprite, so one image does for bends in both directions.
        addSprite(sprite, at, std::atan2(out.y, out.x) + mAngleOffset,
                  Vector2(cross(in, out) < 0.0f ? -size : size, size), mSpritesInFront, 0);
        SpriteInfo& info = (mSpritesInFront ? mForegroundSprites : mBackgroundSprites).back();
        // Marked as loaded so that a rebuild during a pending load does not lower mPendingLoads on
        // its account.
        info.mLoaded = true;
        info.mLayer = 1;
    }
}

// Turns the outline ring into a strip by pairing opposite points, i with a - 1 - i: of 20 points,
// 0 goes with 19 and 1 with 18. The strip is a copy, so it outlives the clearing of mShapes in
// _initFinished.
void Pipe::_buildStrip()
{
    const std::vector<Vector2> outline = mShapes.empty() ? std::vector<Vector2>() : mShapes[0];
    const int a = int(outline.size());
    if (a != mStripVertexCount)
    {
        mStripLocal.assign(size_t(a), Vector2::Zero);
        mStripWorld.assign(size_t(a), Vector2::Zero);
        mStripUVs.assign(size_t(a), Vector2::Zero);
    }
    const float minU = mSmoothTexture ? mSmoothTexture->minU_ : 0.0f;
    const float minV = mSmoothTexture ? mSmoothTexture->minV_ : 0.0f;
    const float maxV = mSmoothTexture ? mSmoothTexture->maxV_ : 1.0f;
    float along = 0.0f;
    for (int i = 0; i < a / 2; ++i)
    {
        const Vector2 near = outline[size_t(i)];
        const Vector2 far = outline[size_t(a - 1 - i)];
        if (i > 0)
        {
            const float nearStep = (near - outline[size_t(i - 1)]).length();
            // Index a - i is the far point of the pair before, since a - 1 - (i - 1) = a - i.
            const float farStep = (far - outline[size_t(a - i)]).length();
            along += (nearStep + farStep) * 0.5f;
        }
        // u rises by 1 for each mStripRepeatLength walked: 128 units at a repeat length of 64 end
        // 2 above minU.
        const float u = minU + along / mStripRepeatLength;
        mStripLocal[size_t(2 * i)] = near;
        mStripLocal[size_t(2 * i + 1)] = far;
        mStripWorld[size_t(2 * i)] = transformPoint(near);
        mStripWorld[size_t(2 * i + 1)] = transformPoint(far);
        mStripUVs[size_t(2 * i)] = Vector2(u, minV);
        mStripUVs[size_t(2 * i + 1)] = Vector2(u, maxV);
    }
    mStripVertexCount = a;
}

void Pipe::_updateGlobalShape(bool force)
{
    InteractiveObject::_updateGlobalShape(force);
    for (size_t i = 0; i < mStripLocal.size() && i < mStripWorld.size(); ++i)
    {
        mStripWorld[i] = transformPoint(mStripLocal[i]);
    }
}

// --- Drawing ---------------------------------------------------------------------------------------

void Pipe::_drawRepeatingSegments(Kestovar::SpriteBatch* batch)
{
    if (!(mRepeatStep > 0.0f))
    {
        return;
    }
    // Sends off what was batched so far, so that it is drawn before these quads. The batch is left
    // started again on return, ready for the caller's next sprites.
    batch->flush();
    batch->start(Kestovar::SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    for (const std::vector<SpriteInfo>* list : {&mForegroundSprites, &mBackgroundSprites})
    {
        for (const SpriteInfo& info : *list)
        {
            Sprite* sprite = info.mSprite;
            if (std::string(sprite->getName()).find("PipeSprite") == std::string::npos)
            {
                continue;
            }
            const SharedPtr<Kestovar::SpriteAnimation>& animation = sprite->getCurrentAnimation();
            const Kestovar::SpriteAnimation::AnimationFrame* frame = animation ? animation->getCurrentFrame() : nullptr;
            const SharedPtr<Kestovar::Texture> texture = frame ? frame->texture : SharedPtr<Kestovar::Texture>();
            if (!texture)
            {
                continue;
            }
            const Vector2 size = sprite->getCurrentSize() * sprite->getWorldScale();
            // The quad spans size.x / mRepeatStep copies of the texture: 200 units at a step of 50
            // show it four times.
            const Kestovar::Rect rect(0.0f, 0.0f, size.x / mRepeatStep * (texture->maxU_ - texture->minU_),
                                      texture->maxV_ - texture->minV_);
            batch->drawQuad(0, texture, sprite->getWorldPosition(), sprite->getWorldAngle(), size, rect,
                            Kestovar::Color::White, Kestovar::VertexColorBlendMultiply);
        }
    }
    batch->flush();
    batch->start(Kestovar::SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
}

void Pipe::drawBackground(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width)
{
    if (layer == 0 && mRepeatStep > 0.0f && !mSpritesInFront)
    {
        _drawRepeatingSegments(batch);
    }
    InteractiveObject::drawBackground(batch, layer, debug, width);
}

void Pipe::draw(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width)
{
    if (mPipeType == PIPE_SMOOTH && layer == 1 && mStripVertexCount > 0)
    {
        batch->drawVerts(mSmoothTexture, unsigned(mStripVertexCount), true, mStripWorld.data(), mStripUVs.data(),
                         nullptr, Kestovar::VertexColorBlendMultiply);
    }
    else if (layer == 0 && mRepeatStep > 0.0f && mSpritesInFront)
    {
        _drawRepeatingSegments(batch);
    }
    InteractiveObject::draw(batch, layer, debug, width);
}

// --- Exploding -----------------------------------------------------------------------------------------

void Pipe::explode(const Vector2& worldPoint)
{
    const Vector2 s = transformPoint(mPathPoints.empty() ? Vector2::Zero : mPathPoints.front());
    const Vector2 e = transformPoint(mPathPoints.empty() ? Vector2::Zero : mPathPoints.back());
    // Blasts lie about four pipe widths apart: at scale 1, width 10 and length 400 the step is 40
    // and count is 10, which makes 11 points, both ends included. A pipe shorter than one step
    // gets a single blast at its start.
    const float step = getWorldScale().x * mPipeWidth * 4.0f;
    const int count = step > 0.0f ? int(std::trunc(mTotalLength / step)) : 0;
    const bool nearStart = (worldPoint - s).lengthSquared() < (worldPoint - e).lengthSquared();
    if (count <= 0)
    {
        mExplosionPoints.push_back(_interpPosition(0.0f));
    }
    for (int i = 0; i <= count && count > 0; ++i)
    {
        const float f = float(i) / float(count);
        // update takes points from the back, so they are stored in reverse: for a hit near the
        // start, f is turned round and the start point goes in last, to blast first.
        mExplosionPoints.push_back(_interpPosition(nearStart ? 1.0f - f : f));
    }
    mExploding = true;
    mExplosionTimer = EXPLOSION_INTERVAL;
    mExplosionTotal = int(mExplosionPoints.size());
    mExplosionDirection = nearStart ? 1 : -1;
}

void Pipe::_blast(const Vector2& worldPoint, float radius)
{
    // The cast gives null when there is no world or it is another kind of ObjectWorld, and the
    // blast is then left out.
    if (auto* world = dynamic_cast<World*>(mWorld))
    {
        world->goExplosion(worldPoint, radius, EXPLOSION_FORCE, false, true);
    }
}

void Pipe::update(float dt)
{
    InteractiveObject::update(dt);
    if (!mExploding)
    {
        return;
    }
    mExplosionTimer -= dt;
    if (mExplosionTimer > 0.0f)
    {
        return;
    }
    // The timer starts afresh rather than carrying the overshoot, so a long dt sets off one blast,
    // not several.
    mExplosionTimer = EXPLOSION_INTERVAL;
    if (!mExplosionPoints.empty())
    {
        const Vector2 point = mExplosionPoints.back();
        mExplosionPoints.pop_back();
        _blast(transformPoint(point), 3.0f * mPipeWidth * getWorldScale().x);
        const float total = float(std::max(mExplosionTotal, 1));
        // The share of blasts done is the share of pipe removed: of 11 points, 10 left means 1/11,
        // and the last one gives 1.
        _trimVisuals((total - float(mExplosionPoints.size())) / total, mExplosionDirection == 1);
    }
    if (mExplosionPoints.empty())
    {
        mExploding = false;
        mMarkedForRemoval = true;
    }
}

// Cuts the given share off one end and rebuilds from the rest. mPathPoints and the lengths stay
// whole, so fraction is measured on the full pipe at each blast and _interpPosition is unaffected.
void Pipe::_trimVisuals(float fraction, bool fromStart)
{
    const std::vector<Vector2>& p = mPathPoints;
    std::vector<Vector2> kept;
    const float cut = std::min(1.0f, fraction) * mTotalLength;
    // From 1 upwards kept stays empty, which leaves a segmented pipe without sprites.
    if (fraction < 1.0f && p.size() >= 2)
    {
        float walked = 0.0f;
        const size_t n = p.size();
        for (size_t k = 0; k + 1 < n; ++k)
        {
            // Walking from the eaten end lets one loop serve both directions; when that is the
            // path's end, kept comes out in reverse order.
            const Vector2& near = fromStart ? p[k] : p[n - 1 - k];
            const Vector2& far = fromStart ? p[k + 1] : p[n - 2 - k];
            const float length = (far - near).length();
            const float end = walked + length;
            if (end < cut)
            {
                walked = end;
                continue;
            }
            if (kept.empty())
            {
                // With (0, 0), (100, 0), (100, 100) and a quarter cut from the start, cut is 50
                // and f is 0.5, so kept begins at (50, 0) and goes on through the two remaining
                // points.
                const float f = length > 0.0f ? (cut - walked) / length : 0.0f;
                kept.push_back(near + (far - near) * f);
            }
            kept.push_back(far);
            walked = end;
        }
    }
    updateVisualsByPath(kept);
    updateCollisionByPath(kept);
}

} // namespace Zorrit
