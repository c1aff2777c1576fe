#pragma once

#include "Containers/SharedPtr.h"
#include "Screens/Transition.h"

namespace Kestovar
{

class Texture;

// Number 3: the screens are captured into a texture whose picture slides out
// while a mask (a texture, or a panel of the colour) slides in; after the
// change the new screens are captured and slide in while the mask slides on
// and out. "slideDirection": 0 moves the content to the left, 1 right, 2 up,
// 3 down. When the capture buffer cannot be made, only the mask moves, like a
// wipe.
class Transition_Slide : public Transition
{
public:
    Transition_Slide();
    // Frees the capture framebuffer and texture and the mask texture.
    ~Transition_Slide() override;

    void setup(float duration) override;
    void setup(float duration, const PropertyList& properties) override;
    unsigned int update(float elapsedSeconds) override;
    void draw() override;

    // Whether the screens can be captured.
    bool canCapture() const;

    SharedPtr<Texture> mCapture;
    int mCaptureWidth = 0;
    int mCaptureHeight = 0;
    float mTextureU = 0.0f;
    float mTextureV = 0.0f;
    int mDirection = 2;
    bool mCapturing = false;
    Vector2 mScreenStart;
    Vector2 mScreenEnd;
    Vector2 mMaskStart;
    Vector2 mMaskEnd;
    SharedPtr<Texture> mMaskTexture;
    Vector2 mMaskSize;
    Color mMaskColor{0, 0, 0, 255};
    int mStage = 0;

private:
    void _setupRenderTextureBuffer();
    void _renderGameScreenToTexture();
    void _goIntro();
    void _goOutro();
    // The travel d along the direction's axis (0 on the other), or false
    // for a direction outside 0-3.
    bool _travel(Vector2& d) const;
};

} // namespace Kestovar
