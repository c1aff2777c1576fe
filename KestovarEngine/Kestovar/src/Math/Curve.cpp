/*
 * Holds what the curve kinds share: creating them by code or XML, adding keys, evaluating with
 * loops, and writing and reading bytes. evaluate decides whether a position lies before, within or
 * after the keys, evaluateLooped folds outside positions back into the key range, and
 * _evaluateCurve interpolates there with the help of findSegment. mTimeRange and mInvTimeRange are
 * derived from the keys by addCurveKey and used by the loop code. The byte form is either full or
 * compressed, chosen by flags, and reader and writer must use the same flags and ranges.
 */
#include "Math/Curve.h"

#include "Math/BezierCurve.h"
#include "Math/HermiteCurve.h"
#include "Math/LinearCurve.h"
#include "Math/TweenedLinearCurve.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include "CurveBytes.h"
#include "IO/ContentReader.h"

#include <algorithm>
#include <cmath>

namespace Kestovar
{

namespace
{

// Nearest step of a quantised range, clamped to what the field holds. A range
// without width stores 0.
uint32_t quantise(float x, const CompressionRecord& record, float k, uint32_t maxQ)
{
    // k is the part of the range that one step covers. If it were 0.1 with a range of 0 to 10, a
    // step would be 1 and 3.6 would be stored as 4, which dequantise turns back into 4.0.
    const float step = (record.max - record.min) * k;
    // A zero step would divide by zero below. isfinite also catches NaN and infinite ranges.
    if (!(step != 0.0f) || !std::isfinite(step))
    {
        return 0;
    }
    const float n = (x - record.min) / step;
    // True only for NaN, which would pass both clamps below and reach the integer cast.
    if (!(n == n))
    {
        return 0;
    }
    const float q = std::floor(n + (n >= 0.0f ? 0.5f : -0.5f));
    if (q <= 0.0f)
    {
        return 0;
    }
    // Clamped before the cast, because converting a float that the integer type cannot hold is
    // undefined behaviour.
    if (q >= static_cast<float>(maxQ))
    {
        return maxQ;
    }
    return static_cast<uint32_t>(q);
}

// Gives back the value of quantise to the nearest step, provided record and k are the ones used
// for writing. With a range without width the result is min.
float dequantise(uint32_t q, const CompressionRecord& record, float k)
{
    return record.min + ((record.max - record.min) * k) * static_cast<float>(q);
}

// The smallest and largest `field` over the keys; an empty record for none.
CompressionRecord fieldRange(const DynamicArray<CurveKey>& keys, float CurveKey::*field)
{
    CompressionRecord r;
    const uint32_t n = keys.size();
    if (n == 0)
    {
        return r;
    }
    r.min = r.max = keys[0].*field;
    for (uint32_t i = 1; i < n; ++i)
    {
        r.min = std::min(r.min, keys[i].*field);
        r.max = std::max(r.max, keys[i].*field);
    }
    return r;
}

} // namespace

int CurveKey::curveContinuityFromString(const std::string& text)
{
    // Exact match; any other text, including "step" in lower case, means smooth.
    return text == "Step" ? CC_Step : CC_Smooth;
}

// Case matters here, and text that names no loop type becomes Constant without a message.
int Curve::curveLoopTypeFromString(const std::string& text)
{
    if (text == "Cycle")
    {
        return CLT_Cycle;
    }
    if (text == "CycleOffset")
    {
        return CLT_CycleOffset;
    }
    if (text == "Oscillate")
    {
        return CLT_Oscillate;
    }
    if (text == "Linear")
    {
        return CLT_Linear;
    }
    return CLT_Constant;
}

// The caller owns the result and must expect null for a code that names no kind.
Curve* Curve::createForKind(int kindCode)
{
    switch (kindCode)
    {
        case KIND_HERMITE: return new HermiteCurve();
        case KIND_BEZIER: return new BezierCurve();
        case KIND_LINEAR: return new LinearCurve();
        case KIND_TWEENED_LINEAR: return new TweenedLinearCurve();
        default: return nullptr;
    }
}

// The root element picks the class: XnaContent gives a Hermite curve, Curve goes by its type
// attribute. The caller owns the result. Null means an unknown root or type, or a failed load, in
// which case the half-built curve is deleted here.
Curve* Curve::loadFromXml(xmlNodePtr root)
{
    if (root == nullptr)
    {
        return nullptr;
    }
    Curve* curve = nullptr;
    if (ContentReader::isElement(root, "XnaContent"))
    {
        curve = new HermiteCurve();
    }
    else if (ContentReader::isElement(root, "Curve"))
    {
        // Lowered first, so "Linear" and "LINEAR" both work. There is no "hermite" among the
        // types; that kind comes in through XnaContent.
        const std::string type = StringHelper::toLower(ContentReader(root).text("type"));
        if (type == "linear")
        {
            curve = new LinearCurve();
        }
        else if (type == "tweenedlinear")
        {
            curve = new TweenedLinearCurve();
        }
        else if (type == "bezier")
        {
            curve = new BezierCurve();
        }
        else
        {
            Logger::printf("Kestovar", Logger::Error, "Curve::loadFromXml - unknown curve type [%s] on line %ld\n",
                           type.c_str(), static_cast<long>(xmlGetLineNo(root)));
            return nullptr;
        }
    }
    else
    {
        return nullptr;
    }
    if (!curve->loadFromXmlNode(root))
    {
        delete curve;
        return nullptr;
    }
    return curve;
}

// A loop type whose element is missing keeps its present value, and of several PreLoop or PostLoop
// elements the last one counts.
void Curve::readLoopTypes(xmlNodePtr node, bool log)
{
    ContentReader(node).forEachChild(nullptr, [&](ContentReader& child) {
        const bool pre = ContentReader::isElement(child.element(), "PreLoop");
        if (!pre && !ContentReader::isElement(child.element(), "PostLoop"))
        {
            return;
        }
        const std::string text = child.text("value");
        const int type = curveLoopTypeFromString(text);
        if (pre)
        {
            mPreLoop = type;
            if (log)
            {
                Logger::printf("Kestovar", Logger::Debug, "PreLoop -> got content! [%s] = preLoop[%d]\n", text.c_str(),
                               type);
            }
        }
        else
        {
            mPostLoop = type;
            if (log)
            {
                Logger::printf("Kestovar", Logger::Debug, "PostLoop -> got content! [%s] = postLoop[%d]\n",
                               text.c_str(), type);
            }
        }
    });
}

// Keeps the keys strictly ascending by position, which findSegment relies on. The result is false
// for a refused key, and the curve is then unchanged.
bool Curve::addCurveKey(const CurveKey& key)
{
    const uint32_t n = mKeys.size();
    // Written as a negated comparison so that, besides equal and smaller positions, NaN is refused
    // too.
    if (n > 0 && !(key.position > mKeys[n - 1].position))
    {
        Logger::printf("Kestovar", Logger::Error, "ERROR!  keys must be added in order! last is [%f] and new is [%f]\n",
                       static_cast<double>(mKeys[n - 1].position), static_cast<double>(key.position));
        return false;
    }
    mKeys.append(key);
    mTimeRange = mKeys[mKeys.size() - 1].position - mKeys[0].position;
    // Keys at 2 and 6 give a range of 4 and an inverse of 0.25. After the first key alone the
    // range is 0 and the inverse infinite, but evaluate returns before using it for a single key.
    mInvTimeRange = 1.0f / mTimeRange;
    Logger::printf("Kestovar", Logger::Debug,
                   "Curve::addCurveKey - added Key p[%f] v[%f] tanIn[%f] tanOut[%f] continuity[%d]\n",
                   static_cast<double>(key.position), static_cast<double>(key.value),
                   static_cast<double>(key.tangentIn), static_cast<double>(key.tangentOut), key.continuity);
    return true;
}

float Curve::getLastTime() const
{
    const uint32_t n = mKeys.size();
    return n == 0 ? 0.0f : mKeys[n - 1].position;
}

// An empty curve gives 0 and a single key its value everywhere. The code past those checks can
// therefore rely on two keys.
float Curve::evaluate(float x) const
{
    const uint32_t n = mKeys.size();
    if (n == 0)
    {
        return 0.0f;
    }
    const CurveKey& first = mKeys[0];
    if (n == 1)
    {
        return first.value;
    }
    const CurveKey& last = mKeys[n - 1];
    if (x < first.position)
    {
        if (mPreLoop == CLT_Linear)
        {
            // Continues the tangent as a straight line: with the first key at position 2, value 10
            // and tangentIn 3, x = 1 gives 10 - 3 = 7.
            return first.value + (x - first.position) * first.tangentIn;
        }
        return evaluateLooped(mPreLoop, x);
    }
    // The last position belongs to the curve itself, so the loop type has no say at exactly that
    // point.
    if (x <= last.position)
    {
        return _evaluateCurve(x, 0.0f);
    }
    if (mPostLoop == CLT_Linear)
    {
        return last.value + (x - last.position) * last.tangentOut;
    }
    return evaluateLooped(mPostLoop, x);
}

float Curve::evaluateLooped(int loopType, float x) const
{
    const CurveKey& first = mKeys[0];
    const CurveKey& last = mKeys[mKeys.size() - 1];
    if (loopType != CLT_Cycle && loopType != CLT_CycleOffset && loopType != CLT_Oscillate)
    {
        // Constant, and any number a file may hold that names no loop type.
        return x < first.position ? first.value : last.value;
    }
    // c is the repetition x falls in and f the distance from its start. For keys from 2 to 6, x =
    // 11 gives c = 2 and f = 1, so the curve is read at 3; x = 1 gives c = -1 and f = 3, so it is
    // read at 5.
    const float c = calcCycle(x);
    const float f = x - (first.position + c * mTimeRange);
    if (loopType == CLT_CycleOffset)
    {
        // Each repetition starts where the previous one ended: with first value 10 and last value
        // 13, repetition 2 is raised by 6.
        return _evaluateCurve(first.position + f, c * (last.value - first.value));
    }
    // Odd repetitions (-1 included) of an oscillating curve run backwards.
    if (loopType == CLT_Oscillate && std::fmod(c, 2.0f) != 0.0f)
    {
        // Counted back from the last key. With keys from 2 to 6, x = 1 has f = 3 and is read at 3,
        // its mirror image about the first key.
        return _evaluateCurve(last.position - f, 0.0f);
    }
    return _evaluateCurve(first.position + f, 0.0f);
}

float Curve::calcCycle(float x) const
{
    float u = (x - mKeys[0].position) * mInvTimeRange;
    if (u < 0.0f)
    {
        // trunc rounds towards zero, so -0.25 would land in repetition 0; taking 1 off first gives
        // -1. An exact -1 becomes -2, and f is then the full range, the end of that earlier
        // repetition.
        u -= 1.0f;
    }
    return std::trunc(u);
}

// Finds the two keys around x by a linear search and returns how far x lies between them. For keys
// at 0, 2 and 6, x = 3 gives left 1, right 2 and 0.25. An x exactly on a key ends the segment
// before it, with 1, instead of starting the next. The fraction is not clamped, so an x before the
// first key gives a negative one.
float Curve::findSegment(float x, uint32_t& left, uint32_t& right) const
{
    const uint32_t n = mKeys.size();
    left = 0;
    right = 0;
    for (uint32_t i = 1; i < n; ++i)
    {
        right = i;
        if (mKeys[i].position >= x)
        {
            const double span = static_cast<double>(mKeys[right].position) - mKeys[left].position;
            // Guards the division against keys at the same or descending positions, and against
            // NaN; the left key is then used as it is.
            if (!(span > 1e-10))
            {
                return 0.0f;
            }
            return static_cast<float>((static_cast<double>(x) - mKeys[left].position) / span);
        }
        left = i;
    }
    // Past every key (only positions a broken file makes possible): the last key.
    left = right = (n == 0 ? 0 : n - 1);
    return 0.0f;
}

// Values and tangents share one range because writeCompressedKeys quantises both with the same
// record.
CompressionRecord Curve::getMinMaxNonTimeValue() const
{
    CompressionRecord r;
    const uint32_t n = mKeys.size();
    if (n == 0)
    {
        return r;
    }
    r.min = r.max = mKeys[0].value;
    for (uint32_t i = 1; i < n; ++i)
    {
        for (float v : {mKeys[i].value, mKeys[i].tangentIn, mKeys[i].tangentOut})
        {
            r.min = std::min(r.min, v);
            r.max = std::max(r.max, v);
        }
    }
    return r;
}

// Leaves the tangents out, which is enough for the values-only form since that stores none. The
// narrower range makes for finer steps.
CompressionRecord Curve::getMinMaxKeyValue() const
{
    return fieldRange(mKeys, &CurveKey::value);
}

CompressionRecord Curve::getMinMaxKeyPosition() const
{
    return fieldRange(mKeys, &CurveKey::position);
}

// Bytes per key, or 0 if the flags name no compressed form. Values-only keys hold two fields: 2
// bytes at 8 bits, 4 at 16 bits, 8 as plain floats. Otherwise there are four fields and one
// continuity byte, so 5 or 9. If both widths are set, 8 bits wins, as in the reader and writer.
uint32_t Curve::compressedKeySize(uint32_t flags)
{
    if (flags & FLAG_VALUES_ONLY)
    {
        return (flags & FLAG_8BIT) ? 2 : ((flags & FLAG_16BIT) ? 4 : 8);
    }
    if (flags & FLAG_8BIT)
    {
        return 5;
    }
    if (flags & FLAG_16BIT)
    {
        return 9;
    }
    return 0;
}

uint32_t Curve::getWriteSize(uint32_t flags) const
{
    const uint32_t k = mKeys.size();
    if (flags == 0)
    {
        // Three keys take 92 bytes in full, against 19 in the 8-bit form with tangents. These sums
        // must change together with the writers below.
        return 24 * k + 20;
    }
    const uint32_t keySize = compressedKeySize(flags);
    return keySize == 0 ? 0 : keySize * k + 4;
}

uint32_t Curve::writeToBuffer(std::vector<uint8_t>& out) const
{
    return writeFullBody(out);
}

uint32_t Curve::writeToBuffer(std::vector<uint8_t>& out, uint32_t flags, const CompressionRecord& position,
                              const CompressionRecord& value) const
{
    if (flags == 0)
    {
        return writeToBuffer(out);
    }
    return writeCompressedKeys(out, flags, position, value);
}

// Appends to out and returns the number of bytes added. readFullBody takes the fields in the same
// order, so the two must be changed together.
uint32_t Curve::writeFullBody(std::vector<uint8_t>& out) const
{
    const size_t start = out.size();
    mKeys.writeToBytes(out);
    CurveBytes::putS32(out, mPreLoop);
    CurveBytes::putS32(out, mPostLoop);
    CurveBytes::putF32(out, mTimeRange);
    CurveBytes::putF32(out, mInvTimeRange);
    return static_cast<uint32_t>(out.size() - start);
}

// Stores the key count and the keys, but not the two ranges, so the caller has to keep those for
// reading. Flags without a compressed form return 0 and leave out untouched.
uint32_t Curve::writeCompressedKeys(std::vector<uint8_t>& out, uint32_t flags, const CompressionRecord& position,
                                    const CompressionRecord& value) const
{
    if (compressedKeySize(flags) == 0)
    {
        return 0;
    }
    const size_t start = out.size();
    const bool eightBit = (flags & FLAG_8BIT) != 0;
    const bool sixteenBit = !eightBit && (flags & FLAG_16BIT) != 0;
    const float k = eightBit ? STEP_8BIT : STEP_16BIT;
    const uint32_t maxQ = eightBit ? 0xffu : 0xffffu;
    auto put = [&](float x, const CompressionRecord& record) {
        const uint32_t q = quantise(x, record, k, maxQ);
        if (eightBit)
        {
            CurveBytes::putU8(out, static_cast<uint8_t>(q));
        }
        else
        {
            CurveBytes::putU16(out, static_cast<uint16_t>(q));
        }
    };
    CurveBytes::putU32(out, mKeys.size());
    for (const CurveKey& key : mKeys)
    {
        if (flags & FLAG_VALUES_ONLY)
        {
            if (eightBit || sixteenBit)
            {
                put(key.position, position);
                put(key.value, value);
            }
            else
            {
                CurveBytes::putF32(out, key.position);
                CurveBytes::putF32(out, key.value);
            }
            continue;
        }
        put(key.position, position);
        put(key.value, value);
        // The tangents use the value record, so its range has to cover them too; anything outside
        // is clamped to the nearest end.
        put(key.tangentIn, value);
        put(key.tangentOut, value);
        // Keeps the low byte, which the reader takes as signed: -1 is stored as 255 and comes back
        // as -1.
        CurveBytes::putU8(out, static_cast<uint8_t>(key.continuity & 0xff));
    }
    return static_cast<uint32_t>(out.size() - start);
}

bool Curve::readFromBuffer(const uint8_t* buffer, size_t length, size_t& offset)
{
    return readFullBody(buffer, length, offset);
}

bool Curve::readFromBuffer(const uint8_t* buffer, size_t length, size_t& offset, uint32_t flags,
                           const CompressionRecord& position, const CompressionRecord& value)
{
    if (flags == 0)
    {
        return readFromBuffer(buffer, length, offset);
    }
    return readCompressedKeys(buffer, length, offset, flags, position, value);
}

// Stops at the first field that cannot be read. The members read before it keep their new values,
// so a curve should be discarded after false.
bool Curve::readFullBody(const uint8_t* buffer, size_t length, size_t& offset)
{
    if (!mKeys.readFromBytes(buffer, length, offset))
    {
        return false;
    }
    return CurveBytes::readS32(buffer, length, offset, mPreLoop) &&
           CurveBytes::readS32(buffer, length, offset, mPostLoop) &&
           CurveBytes::readF32(buffer, length, offset, mTimeRange) &&
           CurveBytes::readF32(buffer, length, offset, mInvTimeRange);
}

// Reads what writeCompressedKeys wrote, given the same flags and ranges. The existing keys are
// replaced only once the whole block is known to fit, so on false they are unchanged.
bool Curve::readCompressedKeys(const uint8_t* buffer, size_t length, size_t& offset, uint32_t flags,
                               const CompressionRecord& position, const CompressionRecord& value)
{
    const uint32_t keySize = compressedKeySize(flags);
    uint32_t count = 0;
    // Checks room for all keys at once, because the reads through p below have no bounds check of
    // their own.
    if (keySize == 0 || !CurveBytes::readU32(buffer, length, offset, count) ||
        !CurveBytes::has(length, offset, static_cast<size_t>(count) * keySize))
    {
        return false;
    }
    const bool eightBit = (flags & FLAG_8BIT) != 0;
    const bool sixteenBit = !eightBit && (flags & FLAG_16BIT) != 0;
    const float k = eightBit ? STEP_8BIT : STEP_16BIT;
    const uint8_t* p = buffer + offset;
    // Takes one stored number and moves p past it, so the calls below must keep the order in which
    // the fields were written.
    auto next = [&]() -> uint32_t {
        if (eightBit)
        {
            return *p++;
        }
        const uint32_t v = CurveBytes::peekU16(p);
        p += 2;
        return v;
    };
    mKeys = DynamicArray<CurveKey>();
    for (uint32_t i = 0; i < count; ++i)
    {
        CurveKey key;
        if (flags & FLAG_VALUES_ONLY)
        {
            if (eightBit || sixteenBit)
            {
                key.position = dequantise(next(), position, k);
                key.value = dequantise(next(), value, k);
            }
            else
            {
                key.position = CurveBytes::peekF32(p);
                key.value = CurveBytes::peekF32(p + 4);
                p += 8;
            }
        }
        else
        {
            key.position = dequantise(next(), position, k);
            key.value = dequantise(next(), value, k);
            key.tangentIn = dequantise(next(), value, k);
            key.tangentOut = dequantise(next(), value, k);
            key.continuity = static_cast<int8_t>(*p++);
        }
        // Appended directly and not through addCurveKey, which would refuse a key whose position
        // was rounded to the same step as the one before it. findSegment copes with such pairs.
        mKeys.append(key);
    }
    // Moves past the key block, so the caller can go on reading right after it.
    offset += static_cast<size_t>(count) * keySize;
    return true;
}

} // namespace Kestovar
