#pragma once

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "GameKit/SharedConstants.h"
#include "Graphics/Textures/Texture.h"
#include "Math/Curve.h"
#include "Utilities/Color.h"
#include "Utilities/StringHelper.h"
#include "Utilities/Vector2.h"

#include <string>

// What both games' star seeds hold alike: the kind, how many particles fill
// them, the state and its clock, the bob and gulp
// curves, the tint, the blast of a full mega seed, the teleporting kind's
// clock and vortex, and the callback that hears of every change. Each game's
// seed holds this as a base beside its object and keeps its own states,
// events, stops and drawing.
namespace GameKit
{

struct StarSeedState
{
    enum StarType
    {
        STAR_NORMAL = 0,
        STAR_MEGA = 1,
        STAR_BABY = 2,
        STAR_TELEPORT = 3
    };

    // "mega", "baby", "teleport" (any case); anything else is normal.
    static StarType strToStarType(const std::string& text)
    {
        const std::string lower = Kestovar::StringHelper::toLower(text);
        if (lower == "mega")
        {
            return STAR_MEGA;
        }
        if (lower == "baby")
        {
            return STAR_BABY;
        }
        if (lower == "teleport")
        {
            return STAR_TELEPORT;
        }
        return STAR_NORMAL;
    }

    // The game's own state (its seeds number their states apart), and the
    // seconds spent in it.
    int mState = 0;
    float mStateTimer = 0.0f;
    int mStarType = STAR_NORMAL;
    // The particles of its fluid taken, and how many fill it.
    int mParticlesToHatch = SharedConstants::NUMBER_WATER_PARTICLES_FOR_SEED_HATCH;
    int mParticleCount = 0;
    // The terrain the seed cuts around itself, and what it last cut.
    float mCutRadius = float(SharedConstants::RUBBER_RARER_CUT_RADIUS);
    float mLastCutRadius = 0.0f;
    bool mCutsRock = false;
    float mBlastPower = 2000.0f;
    bool mIsSponge = false;
    Kestovar::SharedPtr<Kestovar::Callback> mStateChangeCallback;
    Kestovar::SharedPtr<Kestovar::Curve> mBobCurve;
    Kestovar::SharedPtr<Kestovar::Curve> mPulseCurve;
    float mBobPhase = 0.0f;
    Kestovar::Color mTint = Kestovar::Color::White;
    Kestovar::SharedPtr<Kestovar::Texture> mFillTexture;
    // The teleporting kind: the stop it is at and the seconds left of it,
    // the wait and move of its own placement, and the vortex sprite shown
    // before a hop with its resting scale.
    int mWaypointIndex = 0;
    float mTeleportTimer = 0.0f;
    float mTeleportWaitTime = 4.0f;
    float mTeleportMoveTime = 0.0f;
    int mVortexSpriteIndex = -1;
    Kestovar::Vector2 mVortexSpriteScale = Kestovar::Vector2::One;
};

} // namespace GameKit
