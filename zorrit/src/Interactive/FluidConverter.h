#pragma once

#include "Interactive/InteractiveObject.h"

#include <vector>

namespace Zorrit
{

// Decides which fluid the objects linked to it produce: a list of fluid
// types and the current one. A static converter keeps its type; a dynamic
// one is cycled by a tap: the handle swings down and back, the current
// sign plays "OUT", the next type becomes current and its sign plays "IN".
class FluidConverter : public InteractiveObject
{
public:
    enum ConverterType
    {
        CONVERTER_STATIC = 0,
        CONVERTER_DYNAMIC = 1
    };

    enum ConverterState
    {
        STATE_IDLE = 0,
        STATE_TURNING_DOWN = 1,
        STATE_RETURNING = 2,
        STATE_SHOWING = 3
    };

    static constexpr int ANIMATION_FINISHED = 4;

    FluidConverter(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale);
    ~FluidConverter() override;

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void handleTouchDown(const Kestovar::Vector2& position) override;
    void _initFinished() override;

    // The fluid the linked objects produce; water for an empty list.
    int currentFluidType() const;
    void _updateHandleSprite();
    void _updateFluidSprite(int delta);
    // A sign sprite's animation events (Sprite::EventParameters).
    void _animationEvent(void* params);

    int mConverterType = CONVERTER_STATIC;
    std::vector<int> mFluidTypes;
    int mCurrentFluidIndex = 0;
    int mFluidSpriteIndices[ZC::NUM_FLUID_TYPES] = {-1, -1, -1};
    int mConverterState = STATE_IDLE;
    int mHandleSpriteIndex = 0;
    Kestovar::Vector2 mHandleBaseOffset;
    float mHandleAngle = 0.0f;

private:
    Kestovar::Sprite* _sprite(int index) const;

    Kestovar::SharedPtr<GameKit::DetachableCallback<FluidConverter>> mAnimationCallback;
};

} // namespace Zorrit
