#pragma once

#include "Containers/SharedPtr.h"
#include "Screens/Transition.h"
#include "Utilities/Rect.h"

#include <vector>

namespace Kestovar
{

class Texture;

// Number 4: a ring of blades ("irisBladeCount", default 8) rotates in over
// the screen like a camera iris and opens again. Blades are grey quads, or
// quads of "irisTextureName"; "irisMaxAngle" (degrees, default 90) is how far
// they turn. Frame times count at most 1/30 s.
class Transition_Iris : public Transition
{
public:
    struct BladeInfo
    {
        Vector2 anchor;
        float angle = 0.0f; // radians
    };

    Transition_Iris();
    ~Transition_Iris() override;

    void setup(float duration) override;
    void setup(float duration, const PropertyList& properties) override;
    unsigned int update(float elapsedSeconds) override;
    void draw() override;

    // Where blade k is drawn now, and its grey level without a texture.
    Vector2 bladePosition(int k) const;
    float bladeSide() const;
    static uint8_t bladeGrey(int k) { return static_cast<uint8_t>((128 + 16 * k) % 256); }

    int mBladeCount = 8;
    float mCurrentAngle = 0.0f; // degrees
    float mMaxAngle = 90.0f;    // degrees
    float mOpenScale = 1.8f;
    float mClosedScale = 1.0f;
    float mCurrentScale = 1.0f;
    std::vector<BladeInfo> mBlades;
    SharedPtr<Texture> mBladeTexture;
    Color mCornerColors[4] = {Color::White, Color::White, Color::White, Color::White};
    Rect mTexRect{0.0f, 0.0f, 1.0f, 1.0f};

private:
    void _initBladeAnchors();
    // Half the screen diagonal.
    static float _radius();
};

} // namespace Kestovar
