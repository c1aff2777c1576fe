/*
 * Interpolates between keys with a separate easing function for each segment, and reads and writes
 * such curves as XML and in three binary forms: full, compressed and V1. Two arrays run parallel
 * to the keys: mEasingFunctions holds the easing that starts at key i, and mDurations the value
 * change and length from key i to key i + 1. Whatever changes the keys must bring both arrays back
 * in step, because evaluation and the writers look them up by key index.
 */
#include "Math/TweenedLinearCurve.h"

#include "Utilities/Logger.h"

#include "CurveBytes.h"
#include "IO/ContentReader.h"

#include <cmath>

namespace Kestovar
{

bool TweenedLinearCurve::loadFromXmlNode(xmlNodePtr node)
{
    readLoopTypes(node, false);
    ContentReader(node).forEachChild("Keys", [this](ContentReader& keys) {
        keys.forEachChild("Key", [this](ContentReader& k) {
            const CurveKey key(k.number("position", 0.0f), k.number("value", 0.0f));
            Tweens::EasingFunction easing = &Tweens::linearTween;
            std::string tween;
            if (k.read("tween", tween))
            {
                // The sign picks the variant: with tween "cubic", -1 gives ease-in and 1 gives
                // ease-out. A value such as 0.5 becomes 0, which selects the linear tween.
                const float direction = k.number("tweenValue", 0.0f);
                // Truncated toward zero; out-of-range numbers only keep their sign.
                const int d = std::fabs(direction) < 2.0e9f ? static_cast<int>(direction) : (direction < 0 ? -1 : 1);
                easing = Tweens::getEasingFunctionForString(tween.c_str(), d);
            }
            // The easing is stored just for an accepted key; an extra entry for a refused one
            // would shift the easings of the keys after it.
            if (addCurveKey(key))
            {
                mEasingFunctions.append(easing);
            }
        });
        // Runs once the whole key list is in, since each duration needs the following key.
        _computeDurations();
        computeTangents();
    });
    return true;
}

// Adds one key at run time and keeps the parallel arrays in step. A refused key changes neither
// array, and a null easing is stored as linear.
bool TweenedLinearCurve::addTweenedKey(const CurveKey& key, Tweens::EasingFunction easing)
{
    if (!addCurveKey(key))
    {
        return false;
    }
    mEasingFunctions.append(easing != nullptr ? easing : &Tweens::linearTween);
    // Rebuilt as a whole, because a new key also changes the segment of its neighbour.
    _computeDurations();
    return true;
}

// Stores the change and length of each segment. Keys (0, 10), (2, 16) and (5, 16), given as
// position and value, yield {6, 2}, {0, 3} and {0, 1}.
void TweenedLinearCurve::_computeDurations()
{
    const uint32_t n = mKeys.size();
    mDurations.resize(n);
    for (uint32_t k = 0; k + 1 < n; ++k)
    {
        mDurations[k] = {mKeys[k + 1].value - mKeys[k].value, mKeys[k + 1].position - mKeys[k].position};
    }
    if (n > 0)
    {
        // The last key starts no segment. A change of 0 holds its value, and a length of 1 keeps
        // the easing from dividing by zero.
        mDurations[n - 1] = {0.0f, 1.0f};
    }
}

// Passes the distance from the left key, not a 0 to 1 fraction, to the easing, so the result of
// findSegment is ignored. With a left key (2, 10), a next key (6, 18) and linear easing, position
// 3 gives 10 + 1 * 8 / 4 = 12.
float TweenedLinearCurve::_evaluateCurve(float position, float offset) const
{
    uint32_t left = 0;
    uint32_t right = 0;
    findSegment(position, left, right);
    const CurveKey& l = mKeys[left];
    if (left >= mDurations.size() || left >= mEasingFunctions.size() || mEasingFunctions[left] == nullptr)
    {
        // Only a curve built without its per-key data gets here: plain lines.
        return LinearCurve::_evaluateCurve(position, offset);
    }
    const KeyToKeyDuration& d = mDurations[left];
    // Two keys at the same position make a segment of length zero; the left value is returned
    // instead of dividing by it.
    if (!(d.duration != 0.0f))
    {
        return offset + l.value;
    }
    return offset + mEasingFunctions[left](position - l.position, l.value, d.change, d.duration);
}

// Must agree with what writeToBuffer emits. The full form adds a 4-byte count, 8 bytes per
// duration and 1 type byte per key, so 3 keys add 28 + 3 = 31 bytes to the base size. The
// compressed form adds just the type bytes, and a base size of 0 is passed on as 0.
uint32_t TweenedLinearCurve::getWriteSize(uint32_t flags) const
{
    const uint32_t base = Curve::getWriteSize(flags);
    if (flags != 0 && base == 0)
    {
        return 0;
    }
    const uint32_t n = mKeys.size();
    const uint32_t extension = flags == 0 ? 8 * n + 4 : 0;
    return base + extension + n;
}

TweenedLinearCurve::KeyToKeyDuration TweenedLinearCurve::durationAt(uint32_t i) const
{
    return i < mDurations.size() ? mDurations[i] : KeyToKeyDuration{0.0f, 1.0f};
}

Tweens::EasingFunction TweenedLinearCurve::easingAt(uint32_t i) const
{
    return i < mEasingFunctions.size() && mEasingFunctions[i] != nullptr ? mEasingFunctions[i] : &Tweens::linearTween;
}

// One byte per key; keys are written with exactly one duration and one
// easing function each, so every file written can be read back.
void TweenedLinearCurve::writeTweenTypeBytes(std::vector<uint8_t>& out) const
{
    for (uint32_t i = 0; i < mKeys.size(); ++i)
    {
        CurveBytes::putU8(out, static_cast<uint8_t>(Tweens::getTweenTypeForEasingFunction(easingAt(i))));
    }
}

// Appends the full form: curve body, duration count, one change and length pair per key, then one
// type byte per key. readFromBuffer depends on this order.
uint32_t TweenedLinearCurve::writeToBuffer(std::vector<uint8_t>& out) const
{
    const size_t start = out.size();
    writeFullBody(out);
    // Counts the durations that follow. The V1 form has no such field and relies on the key count.
    CurveBytes::putU32(out, mKeys.size());
    for (uint32_t i = 0; i < mKeys.size(); ++i)
    {
        const KeyToKeyDuration d = durationAt(i);
        CurveBytes::putF32(out, d.change);
        CurveBytes::putF32(out, d.duration);
    }
    writeTweenTypeBytes(out);
    return static_cast<uint32_t>(out.size() - start);
}

// The compressed form stores no durations, since the reader derives them from the decoded keys. A
// result of 0 means that the keys could not be written, and no type bytes follow then.
uint32_t TweenedLinearCurve::writeToBuffer(std::vector<uint8_t>& out, uint32_t flags, const CompressionRecord& position,
                                           const CompressionRecord& value) const
{
    if (flags == 0)
    {
        return writeToBuffer(out);
    }
    const size_t start = out.size();
    if (writeCompressedKeys(out, flags, position, value) == 0)
    {
        return 0;
    }
    writeTweenTypeBytes(out);
    return static_cast<uint32_t>(out.size() - start);
}

// The V1 form differs from the full one in two ways: it has no duration count, and each tween type
// takes 4 bytes instead of 1.
uint32_t TweenedLinearCurve::writeV1ToBuffer(std::vector<uint8_t>& out) const
{
    const size_t start = out.size();
    writeFullBody(out);
    const uint32_t n = mKeys.size();
    for (uint32_t i = 0; i < n; ++i)
    {
        const KeyToKeyDuration d = durationAt(i);
        CurveBytes::putF32(out, d.change);
        CurveBytes::putF32(out, d.duration);
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        CurveBytes::putU32(out, static_cast<uint32_t>(Tweens::getTweenTypeForEasingFunction(easingAt(i))));
    }
    return static_cast<uint32_t>(out.size() - start);
}

// Needs mKeys to be loaded already, because the key count tells how many bytes to take. The offset
// moves on success only.
bool TweenedLinearCurve::readTweenTypeBytes(const uint8_t* buffer, size_t length, size_t& offset)
{
    const uint32_t n = mKeys.size();
    // Checking all n bytes at once keeps every read in the loop inside the buffer.
    if (!CurveBytes::has(length, offset, n))
    {
        return false;
    }
    // Starts from an empty array, so loading into a used curve replaces its easings instead of
    // adding to them.
    mEasingFunctions = DynamicArray<Tweens::EasingFunction>();
    for (uint32_t i = 0; i < n; ++i)
    {
        mEasingFunctions.append(Tweens::getEasingFunctionForTweenType(buffer[offset + i]));
    }
    offset += n;
    return true;
}

bool TweenedLinearCurve::readFromBuffer(const uint8_t* buffer, size_t length, size_t& offset)
{
    if (!readFullBody(buffer, length, offset) || !mDurations.readFromBytes(buffer, length, offset))
    {
        return false;
    }
    // Evaluation takes one duration per key.
    if (mDurations.size() != mKeys.size())
    {
        return false;
    }
    return readTweenTypeBytes(buffer, length, offset);
}

// Flags of 0 select the full form, as in the writer.
bool TweenedLinearCurve::readFromBuffer(const uint8_t* buffer, size_t length, size_t& offset, uint32_t flags,
                                        const CompressionRecord& position, const CompressionRecord& value)
{
    if (flags == 0)
    {
        return readFromBuffer(buffer, length, offset);
    }
    if (!readCompressedKeys(buffer, length, offset, flags, position, value) ||
        !readTweenTypeBytes(buffer, length, offset))
    {
        return false;
    }
    // Derived from the decoded positions and values, so the segments match the keys that
    // evaluation will see.
    _computeDurations();
    return true;
}

bool TweenedLinearCurve::readV1FromBuffer(const uint8_t* buffer, size_t length, size_t& offset)
{
    if (!readFullBody(buffer, length, offset))
    {
        return false;
    }
    const uint32_t n = mKeys.size();
    // Each key takes 12 bytes here, 8 for its duration and 4 for its type. With 4 keys that is 48
    // bytes: 32 of durations, then 16 of types. The product is formed in size_t so that a large
    // count does not wrap at 32 bits.
    if (!CurveBytes::has(length, offset, static_cast<size_t>(n) * 12))
    {
        return false;
    }
    mDurations = DynamicArray<KeyToKeyDuration>();
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint8_t* p = buffer + offset + 8 * static_cast<size_t>(i);
        mDurations.append({CurveBytes::peekF32(p), CurveBytes::peekF32(p + 4)});
    }
    offset += 8 * static_cast<size_t>(n);
    mEasingFunctions = DynamicArray<Tweens::EasingFunction>();
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint32_t type = CurveBytes::peekU32(buffer + offset + 4 * static_cast<size_t>(i));
        mEasingFunctions.append(Tweens::getEasingFunctionForTweenType(static_cast<int>(type)));
    }
    offset += 4 * static_cast<size_t>(n);
    return true;
}

} // namespace Kestovar
