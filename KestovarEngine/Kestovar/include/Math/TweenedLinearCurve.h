#pragma once

#include "Math/LinearCurve.h"
#include "Math/Tweens.h"

namespace Kestovar
{

// Per segment, the left key's easing function runs from the left key's value
// to the right key's value.
class TweenedLinearCurve : public LinearCurve
{
public:
    // The value difference and the position difference to the next key; the
    // last key's entry is {0, 1}.
    struct KeyToKeyDuration
    {
        float change;
        float duration;
    };

    int getKindCode() const override { return KIND_TWEENED_LINEAR; }
    bool loadFromXmlNode(xmlNodePtr node) override;

    // Appends a key with the easing function of the segment that starts at it;
    // false (and nothing added) when the key is refused.
    bool addTweenedKey(const CurveKey& key, Tweens::EasingFunction easing);
    void _computeDurations();

    const DynamicArray<KeyToKeyDuration>& getDurations() const { return mDurations; }
    const DynamicArray<Tweens::EasingFunction>& getEasingFunctions() const { return mEasingFunctions; }

    uint32_t getWriteSize(uint32_t flags) const override;
    // Full body, then the duration array and one tween-type byte per key.
    uint32_t writeToBuffer(std::vector<uint8_t>& out) const override;
    // Compressed keys, then one tween-type byte per key (flags 0: as above).
    uint32_t writeToBuffer(std::vector<uint8_t>& out, uint32_t flags, const CompressionRecord& position,
                           const CompressionRecord& value) const override;

    bool readFromBuffer(const uint8_t* buffer, size_t length, size_t& offset) override;
    bool readFromBuffer(const uint8_t* buffer, size_t length, size_t& offset, uint32_t flags,
                        const CompressionRecord& position, const CompressionRecord& value) override;
    // The first file version: full body, one {change, duration} per key with
    // no count, then one 32-bit tween type per key.
    bool readV1FromBuffer(const uint8_t* buffer, size_t length, size_t& offset);
    // The same layout written.
    uint32_t writeV1ToBuffer(std::vector<uint8_t>& out) const;

protected:
    float _evaluateCurve(float position, float offset) const override;

private:
    KeyToKeyDuration durationAt(uint32_t i) const;
    Tweens::EasingFunction easingAt(uint32_t i) const;
    bool readTweenTypeBytes(const uint8_t* buffer, size_t length, size_t& offset);
    void writeTweenTypeBytes(std::vector<uint8_t>& out) const;

    DynamicArray<KeyToKeyDuration> mDurations;
    DynamicArray<Tweens::EasingFunction> mEasingFunctions;
};

} // namespace Kestovar
