#pragma once

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Graphics/Sprite.h"
#include "Graphics/SpriteAnimation.h"
#include "Graphics/SpriteBatch.h"
#include "Utilities/Vector2.h"
#include "Utilities/VectorTools.h"

#include <vector>

// What both games' water balloons hold alike: the fluid they store and the
// limits that size and weigh the body by it, the spout they hang on by their
// neck point and the mouth sprite drawn there, the stretch that pops them,
// the touch that taps them and the callback that hears of every fill, detach
// and pop. Each game's balloon holds this as a base beside its floater and
// keeps its own stored particle, reasons, contents and drawing.
namespace GameKit
{

// Balloon: the game's balloon, which has `_report(reason, contents)` and
// `_mouthSprite()`. Spout: the game's spout, whose `mBalloon` points back at
// the balloon hanging on it. Stored: one stored particle. DetachedReason: the
// reason reported when the balloon leaves its spout.
template <class Balloon, class Spout, class Stored, int DetachedReason>
struct WaterBalloonState
{
    // The settings both games read with the same keys and defaults.
    template <class Reader>
    void readSharedSettings(Reader& in)
    {
        in.read("MouthSpriteIndex", mMouthSpriteIndex);
        in.read("MouthSpriteAttachScaleFactor", mMouthSpriteAttachScaleFactor);
        in.read("StretchPopThresholdMin", mStretchPopThresholdMin);
        in.read("StretchPopThresholdMax", mStretchPopThresholdMax);
        in.read("StretchPopVertThreshold", mStretchPopVertThreshold);
        in.read("ContaminatedSpriteIndex", mContaminatedSpriteIndex);
        in.read("SteamSpriteIndex", mSteamSpriteIndex);
    }

    // After a resize to `scale` at fill level `fill` (0 to 1): the neck
    // point's distance from the centre in `outline` (the body's unscaled
    // outline), when the outline has it, and the stretch that pops.
    void measureNeck(const std::vector<Kestovar::Vector2>& outline, const Kestovar::Vector2& scale, float fill)
    {
        if (mAttachVertIndex >= 0 && size_t(mAttachVertIndex) < outline.size())
        {
            const Kestovar::Vector2& neck = outline[size_t(mAttachVertIndex)];
            mRadius = Kestovar::Vector2(neck.x * scale.x, neck.y * scale.y).length();
        }
        mStretchPopThreshold = mStretchPopThresholdMin + fill * (mStretchPopThresholdMax - mStretchPopThresholdMin);
    }

    // The mouth sprite's local angle while the balloon hangs on a spout at
    // `spoutAngle` with its body at `bodyAngle` (radians): the spout's way
    // out, a quarter turn from the mouth's resting angle.
    float mouthAngleOnSpout(float spoutAngle, float bodyAngle) const
    {
        constexpr float HALF_PI = 1.57079632679f;
        return Kestovar::VectorTools::wrapAngle((spoutAngle - bodyAngle) + mMouthSpriteAngle + HALF_PI);
    }

    // A finger comes down on the balloon.
    void startTouch()
    {
        mTouchHeld = true;
        mTouchTime = 0.0f;
    }

    // Hangs the balloon on `spout` (not null) and hides the mouth sprite on
    // its "spout" animation; whatever the balloon or the spout held before is
    // the caller's to let go.
    void _hangOnSpout(Spout* spout)
    {
        mSpout = spout;
        spout->mBalloon = &self();
        _showMouth(true);
    }

    // The spout stops pointing at the balloon, if it still does.
    void _releaseSpoutHold()
    {
        if (mSpout != nullptr && mSpout->mBalloon == &self())
        {
            mSpout->mBalloon = nullptr;
        }
    }

    // Lets go of the spout: reports the detach (while mSpout still names
    // the spout) and shows the mouth sprite again on its "bind" animation at
    // its resting angle. Nothing when the balloon hangs on none.
    void _detachFromSpout()
    {
        if (mSpout == nullptr)
        {
            return;
        }
        _releaseSpoutHold();
        self()._report(DetachedReason, std::vector<Stored>());
        mSpout = nullptr;
        if (Kestovar::Sprite* mouth = _showMouth(false))
        {
            mouth->setLocalAngle(mMouthSpriteAngle);
        }
    }

    Kestovar::Sprite* _showMouth(bool onSpout)
    {
        Kestovar::Sprite* mouth = self()._mouthSprite();
        if (mouth != nullptr)
        {
            const char* animation = onSpout ? "spout" : "bind";
            if (mMouthAnimationPlays)
            {
                mouth->playAnimation(animation);
            }
            else
            {
                mouth->setAnimation(animation);
            }
            mouth->setVisible(!onSpout);
        }
        return mouth;
    }

    // Draws the neck of a balloon hanging on its spout: a strip from 0.4 of
    // the way from the body's centre `centre` to its neck point `neck`, into
    // the spout's mouth and 0.7 units inside it, 2 units either side of its
    // middle line, textured with `frame`'s current frame. `frameRows` are the
    // heights in the frame (fractions from its bottom) at the body end, at
    // the mouth and inside the spout.
    void _drawNeck(Kestovar::SpriteBatch* batch, const Kestovar::SpriteAnimation& frame,
                   const Kestovar::Vector2& centre, const Kestovar::Vector2& neck, const float (&frameRows)[3]) const
    {
        using Kestovar::Vector2;
        const auto unitOr = [](const Vector2& v) {
            const float length = v.length();
            return length > 1e-8f ? v / length : v;
        };
        Vector2 at;
        float angle = 0.0f;
        Vector2 size;
        Kestovar::Rect r;
        frame.projectCurrentFrame(Vector2::Zero, 0.0f, Vector2::One, at, angle, size, r, false);
        const Vector2 p = centre + (neck - centre) * 0.4f;
        const Vector2 m1 = mSpout->getWorldMouthPosition(0.2f);
        const Vector2 m2 = mSpout->getWorldMouthPosition(-0.7f);
        const Vector2 d1 = unitOr(m1 - p);
        const Vector2 d2 = unitOr(m2 - m1);
        const Vector2 d3 = unitOr(d1 * 0.1f + d2 * 0.9f);
        const auto side = [](const Vector2& d) { return Vector2(-d.y, d.x) * 2.0f; };
        const Vector2 positions[6] = {p + side(d1),  p - side(d1),  m1 + side(d3),
                                      m1 - side(d3), m2 + side(d2), m2 - side(d2)};
        Vector2 uvs[6];
        for (int i = 0; i < 3; ++i)
        {
            const float v = r.position.y + frameRows[i] * r.size.y;
            uvs[2 * i] = Vector2(r.position.x, v);
            uvs[2 * i + 1] = Vector2(r.position.x + r.size.x, v);
        }
        batch->drawVerts(frame.getAtlasTexture(), 6, true, positions, uvs, nullptr, Kestovar::VertexColorBlendMultiply);
    }

    Balloon& self() { return static_cast<Balloon&>(*this); }

    std::vector<Stored> mStoredParticles;
    unsigned mMinParticles = 15;
    unsigned mMaxParticles = 50;
    // The body's scale and its points' mass go from the minimum at
    // mMinParticles or fewer to the maximum at mMaxParticles.
    Kestovar::Vector2 mMinScale{2.35f, 2.35f};
    Kestovar::Vector2 mMaxScale{4.0f, 4.0f};
    float mMinMass = 1.0f;
    float mMaxMass = 1.0f;
    Spout* mSpout = nullptr;
    // The body point pinned to the spout's mouth, and its distance from the
    // centre at the current scale.
    int mAttachVertIndex = 0;
    float mRadius = 1.0f;
    // The mouth sprite, its resting scale and angle (taken when the balloon
    // is set up), how much larger it shows on a spout, and whether a change
    // of its animation plays the new one or only sets it.
    int mMouthSpriteIndex = 1;
    Kestovar::Vector2 mMouthSpriteScale{1.0f, 1.0f};
    float mMouthSpriteAngle = 0.0f;
    float mMouthSpriteAttachScaleFactor = 2.0f;
    bool mMouthAnimationPlays = false;
    // The balloon pops when mStretchPopVertThreshold points are further than
    // the threshold (from min when empty to max when full) from their place.
    float mStretchPopThresholdMin = 0.5f;
    float mStretchPopThresholdMax = 0.5f;
    float mStretchPopThreshold = 0.5f;
    int mStretchPopVertThreshold = 4;
    // The overlay sprites drawn over a balloon mostly of one fluid.
    int mContaminatedSpriteIndex = 1;
    int mSteamSpriteIndex = 2;
    // A touch held for mTouchTime seconds; -1 without one.
    bool mTouchHeld = false;
    float mTouchTime = -1.0f;
    Kestovar::SharedPtr<Kestovar::Callback> mStateChangeCallback;
};

} // namespace GameKit
