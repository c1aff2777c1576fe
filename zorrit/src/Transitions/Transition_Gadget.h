#pragma once

#include "Containers/SharedPtr.h"
#include "Graphics/Textures/Texture.h"
#include "Screens/Transition.h"
#include "Utilities/Vector2.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zorrit
{

// Transition 6: an orb of a top half, a bottom half, an icon and arms, drawn
// over the screen in screen coordinates. Without the "Open" property the
// orb's upper row sits at 5 % and its lower row at 95 % of the screen height
// for the whole transition; with it both rows start in the middle and the
// pieces fly up during the first half: each lower piece moves by the change
// of the offset, which runs from (W / 2, 1.5 H) to (W / 2, -1.5 H), and each
// upper piece twice as far, so the orb opens as it leaves over the top.
// Half-way the screen changes (phase 2, once); the pause length keeps
// phase 3 after the duration.
class Transition_Gadget : public Kestovar::Transition
{
public:
    // "Open" (int): 1 opens the orb.
    static const std::string tk_open;

    struct TransitionTexture
    {
        Kestovar::Vector2 mPosition; // centre
        Kestovar::Vector2 mSize;     // a negative width mirrors the picture
        bool mMovesOpposite = false; // the upper pieces
        Kestovar::SharedPtr<Kestovar::Texture> mTexture;
    };
    static constexpr int kLayers = 5;

    Transition_Gadget() = default;
    ~Transition_Gadget() override = default;

    void setup(float duration) override;
    void setup(float duration, const Kestovar::PropertyList& properties) override;
    unsigned int update(float elapsedSeconds) override;
    void draw() override;

    bool mCovered = false;
    Kestovar::Vector2 mStartOffset;
    Kestovar::Vector2 mEndOffset;
    Kestovar::Vector2 mCurrentOffset;
    bool mOpen = false;
    // The pieces with their draw layer (0 to 4), in the order made.
    std::vector<std::pair<std::unique_ptr<TransitionTexture>, int>> mTextures;
};

} // namespace Zorrit
