#pragma once

// A curve maps a position on a time axis to one float: a sorted list of keys,
// an interpolation rule between neighbouring keys (the kind) and two rules for
// positions before the first and after the last key (the loop types).

#include "Containers/DynamicArray.h"
#include "Math/CurveKey.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <libxml/tree.h>

namespace Kestovar
{

enum CurveLoopType
{
    CLT_Constant = 0,    // "Constant": the nearest end key's value
    CLT_Cycle = 1,       // "Cycle": the key range repeats
    CLT_CycleOffset = 2, // "CycleOffset": repeats, shifted by (last - first value) per repetition
    CLT_Oscillate = 3,   // "Oscillate": repeats, every odd repetition backwards
    CLT_Linear = 4,      // "Linear": a line through the end key along its tangent
};

class Curve
{
public:
    // Kind codes of the binary collections.
    enum Kind
    {
        KIND_HERMITE = 0,
        KIND_BEZIER = 1,
        KIND_LINEAR = 2,
        KIND_TWEENED_LINEAR = 3,
    };

    // Bits of a collection's flags word: quantities stored in 8 or 16 bits,
    // and keys reduced to (position, value).
    enum Flags
    {
        FLAG_8BIT = 1,
        FLAG_16BIT = 2,
        FLAG_VALUES_ONLY = 4,
    };

    // Decoding steps of quantised numbers: q decodes to min + ((max - min) * k) * q.
    static constexpr float STEP_8BIT = 0.003921569f;
    static constexpr float STEP_16BIT = 1.5259022e-05f;

    Curve() = default;
    virtual ~Curve() = default;
    Curve(const Curve&) = default;
    Curve& operator=(const Curve&) = default;

    // Builds a curve of the kind a root element names: "XnaContent" gives a
    // Hermite curve, "Curve" the kind of its "type" attribute ("linear",
    // "tweenedlinear", "bezier", any letter case). Null for a null element,
    // any other element, an unknown type or content the kind refuses. The
    // caller owns the result.
    static Curve* loadFromXml(xmlNodePtr root);

    // A new empty curve of a kind code; null for an unknown code.
    static Curve* createForKind(int kindCode);

    static int curveLoopTypeFromString(const std::string& text);

    virtual int getKindCode() const = 0;

    // Reads the kind's XML form; false when the content is refused.
    virtual bool loadFromXmlNode(xmlNodePtr node) = 0;

    // (min, max) over the values and, for every key after the first, both tangents.
    virtual CompressionRecord getMinMaxNonTimeValue() const;
    CompressionRecord getMinMaxKeyValue() const;
    CompressionRecord getMinMaxKeyPosition() const;

    // Derives tangents from the keys; the base does nothing.
    virtual void computeTangents() {}

    float evaluate(float position) const;
    // The last key's position; 0 without keys.
    float getLastTime() const;

    // Appends a key after the last one; a key not strictly after it is
    // refused with an error log and the result is false.
    bool addCurveKey(const CurveKey& key);

    float calcCycle(float position) const;
    float findSegment(float position, uint32_t& left, uint32_t& right) const;

    const DynamicArray<CurveKey>& getKeys() const { return mKeys; }
    uint32_t getKeyCount() const { return mKeys.size(); }
    int getPreLoop() const { return mPreLoop; }
    int getPostLoop() const { return mPostLoop; }
    void setPreLoop(int type) { mPreLoop = type; }
    void setPostLoop(int type) { mPostLoop = type; }
    float getTimeRange() const { return mTimeRange; }
    float getInverseTimeRange() const { return mInvTimeRange; }

    // Byte forms of the collections. Writers append to `out` and return the
    // number of bytes written. `flags` 0 is the full body; other flags select a
    // compressed layout (see the collection reader).
    virtual uint32_t getWriteSize(uint32_t flags) const;
    virtual uint32_t writeToBuffer(std::vector<uint8_t>& out) const;
    virtual uint32_t writeToBuffer(std::vector<uint8_t>& out, uint32_t flags, const CompressionRecord& position,
                                   const CompressionRecord& value) const;

    // Readers of the same forms, at `offset` in `length` bytes; they move
    // `offset` past what they read. False when the bytes run out or hold
    // something impossible; the curve is then to be thrown away.
    virtual bool readFromBuffer(const uint8_t* buffer, size_t length, size_t& offset);
    virtual bool readFromBuffer(const uint8_t* buffer, size_t length, size_t& offset, uint32_t flags,
                                const CompressionRecord& position, const CompressionRecord& value);

    // Bytes per key of a compressed layout; 0 for flags 0 or no layout.
    static uint32_t compressedKeySize(uint32_t flags);

protected:
    // The value of the segment holding a position inside the key range, plus offset.
    virtual float _evaluateCurve(float position, float offset) const = 0;

    // Loop types and keys of the "Curve" XML form, shared by the kinds that use it.
    void readLoopTypes(xmlNodePtr node, bool log);

    uint32_t writeFullBody(std::vector<uint8_t>& out) const;
    uint32_t writeCompressedKeys(std::vector<uint8_t>& out, uint32_t flags, const CompressionRecord& position,
                                 const CompressionRecord& value) const;
    bool readFullBody(const uint8_t* buffer, size_t length, size_t& offset);
    bool readCompressedKeys(const uint8_t* buffer, size_t length, size_t& offset, uint32_t flags,
                            const CompressionRecord& position, const CompressionRecord& value);

    DynamicArray<CurveKey> mKeys;
    int32_t mPreLoop = CLT_Constant;
    int32_t mPostLoop = CLT_Constant;
    float mTimeRange = 0.0f;
    float mInvTimeRange = 0.0f;

private:
    float evaluateLooped(int loopType, float position) const;
};

} // namespace Kestovar
