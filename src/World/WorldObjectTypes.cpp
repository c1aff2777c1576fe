// The object kinds a level file names by "Type", and the world's callbacks
// each kind gets.
//
// Adding a kind: one line in kKinds below (its lower-case type name and a
// maker that constructs the class and sets its callbacks on the world's
// handlers, through world._handler), and one handler per record the kind
// sends, declared with the others in World.h (WorldObjectEvents.cpp holds
// them). A maker may return null for an object that is not made in this
// play mode. A type that is not in the table makes a plain object.

#include "World/World.h"

#include "Interactive/AlgaeHider.h"
#include "Interactive/Bomb.h"
#include "Interactive/Collectible.h"
#include "Interactive/DirtyWall.h"
#include "Interactive/Fan.h"
#include "Interactive/Floater.h"
#include "Interactive/FluidConverter.h"
#include "Interactive/IcyHot.h"
#include "Interactive/InteractiveObject.h"
#include "Interactive/MysteryCave.h"
#include "Interactive/Spout.h"
#include "Interactive/StarSeed.h"
#include "Interactive/Switch.h"
#include "Interactive/WaterBalloon.h"
#include "Interactive/YSwitch.h"
#include "World/GameState.h"

#include "Containers/MemberCallback.h"

#include <string_view>

namespace Ondrel
{

using Kestovar::SharedPtr;
using Kestovar::Vector2;

namespace
{

// Where and how the level file places an object.
struct Placement
{
    Vector2 mPosition;
    // The level file gives degrees; the reader converts them before a placement is built.
    float mAngle = 0.0f; // radians
    Vector2 mScale;
};

using Maker = InteractiveObject* (*)(World& world, const Placement& at);

struct ObjectKind
{
    // A view and not a copy, which is fine for the string literals in kKinds because they last as
    // long as the program.
    std::string_view mType;
    Maker mMake;
};

// Every spout starts as SPOUT_OPEN. It receives a plain pointer to the world's fluids, which the
// world goes on owning, so the fluids must be there before spouts are made and must outlast them.
InteractiveObject* makeSpout(World& world, const Placement& at)
{
    auto* spout = new Spout(at.mPosition, at.mAngle, at.mScale, world.mFluids.get(), SPOUT_OPEN);
    spout->mStateChangeCallback = world._handler(&World::_spoutStateChangeCallback);
    return spout;
}

// A star reports to two places: its state changes go to the world, its goal changes straight to
// the game state. The second callback holds a plain GameState pointer, so the game state must
// exist before the first star is made and must not be replaced while stars still use it.
InteractiveObject* makeStar(World& world, const Placement& at)
{
    auto* star = new StarSeed(at.mPosition, at.mAngle, at.mScale);
    star->mStateChangeCallback = world._handler(&World::_starSeedStateChangeCallback);
    star->mGoalCallback = SharedPtr<Kestovar::Callback>(
        new Kestovar::MemberCallback<GameState>(world.mGameState.get(), &GameState::_starChangeCallback));
    return star;
}

// Floaters get no callback, so the world parameter stays unnamed.
InteractiveObject* makeFloater(World&, const Placement& at)
{
    return new Floater(at.mPosition, at.mAngle, at.mScale);
}

InteractiveObject* makeWaterBalloon(World& world, const Placement& at)
{
    auto* balloon = new WaterBalloon(at.mPosition, at.mAngle, at.mScale);
    balloon->mStateChangeCallback = world._handler(&World::_waterBalloonCallback);
    return balloon;
}

InteractiveObject* makeCollectible(World& world, const Placement& at)
{
    // Challenge levels hide no collectibles.
    if (world.mChallengeLevel)
    {
        // The level file reader stops at a null before it records a name, links or a pending load,
        // so nothing has to be undone.
        return nullptr;
    }
    auto* item = new Collectible(at.mPosition, at.mAngle, at.mScale);
    item->mStateChangeCallback = world._handler(&World::_collectibleCollected);
    return item;
}

InteractiveObject* makeIcyHot(World& world, const Placement& at)
{
    auto* icyHot = new IcyHot(at.mPosition, at.mAngle, at.mScale, world.mFluids.get());
    icyHot->mStateChangeCallback = world._handler(&World::_icyHotStateChangeCallback);
    return icyHot;
}

InteractiveObject* makeDirtyWall(World& world, const Placement& at)
{
    auto* wall = new DirtyWall(at.mPosition, at.mAngle, at.mScale, world.mFluids.get());
    wall->mStateChangeCallback = world._handler(&World::_dirtyWallStateChangeCallback);
    return wall;
}

InteractiveObject* makeAlgaeHider(World& world, const Placement& at)
{
    auto* hider = new AlgaeHider(at.mPosition, at.mAngle, at.mScale);
    hider->mStateChangeCallback = world._handler(&World::_algaeHiderCallback);
    return hider;
}

// State changes and particles arrive through separate callbacks, so the particle handler need not
// tell the two kinds of record apart.
InteractiveObject* makeFan(World& world, const Placement& at)
{
    auto* fan = new Fan(at.mPosition, at.mAngle, at.mScale);
    fan->mStateChangeCallback = world._handler(&World::_fanCallback);
    fan->mParticleCallback = world._handler(&World::_fanParticleCallback);
    return fan;
}

InteractiveObject* makeMysteryCave(World& world, const Placement& at)
{
    auto* cave = new MysteryCave(at.mPosition, at.mAngle, at.mScale);
    cave->mStateChangeCallback = world._handler(&World::_mysteryCaveStateChangeCallback);
    return cave;
}

InteractiveObject* makeBomb(World& world, const Placement& at)
{
    auto* bomb = new Bomb(at.mPosition, at.mAngle, at.mScale);
    bomb->mStateChangeCallback = world._handler(&World::_bombStateChangeCallback);
    return bomb;
}

InteractiveObject* makeSwitch(World& world, const Placement& at)
{
    auto* lever = new Switch(at.mPosition, at.mAngle, at.mScale);
    lever->mStateChangeCallback = world._handler(&World::_switchStateChangeCallback);
    return lever;
}

InteractiveObject* makeFluidConverter(World&, const Placement& at)
{
    return new FluidConverter(at.mPosition, at.mAngle, at.mScale);
}

// The change of state and the completed switch go to two different handlers, each of which casts
// its own record.
InteractiveObject* makeYSwitch(World& world, const Placement& at)
{
    auto* junction = new YSwitch(at.mPosition, at.mAngle, at.mScale);
    junction->mStateChangeCallback = world._handler(&World::_ySwitchStateChangeCallback);
    junction->mSwitchedCallback = world._handler(&World::_ySwitchSwitchedCallback);
    return junction;
}

// Names are compared exactly and must be in lower case, because the reader lowers the "Type" text
// first: "AlgaeHider" in a level file arrives here as "algaehider". The search stops at the first
// match, so a second line with the same name would never be reached.
const ObjectKind kKinds[] = {
    {"spout", &makeSpout},
    {"star", &makeStar},
    {"floater", &makeFloater},
    {"waterballoon", &makeWaterBalloon},
    {"collectible", &makeCollectible},
    {"icyhot", &makeIcyHot},
    {"dirtywall", &makeDirtyWall},
    {"algaehider", &makeAlgaeHider},
    {"fan", &makeFan},
    {"mysterycave", &makeMysteryCave},
    {"bomb", &makeBomb},
    {"switch", &makeSwitch},
    {"fluidconverter", &makeFluidConverter},
    {"yswitch", &makeYSwitch},
};

} // namespace

// Each call makes a new callback object that holds this world as a plain pointer. Sharing the
// callback does not keep the world alive, so an object must not call it after the world has gone.
SharedPtr<Kestovar::Callback> World::_handler(void (World::*method)(void*))
{
    return SharedPtr<Kestovar::Callback>(new Kestovar::MemberCallback<World>(this, method));
}

// Looks the type up and lets the kind's maker construct the object. The result has no name, is not
// in mObjects and has not begun to load; the caller does those steps. A null from a maker is
// passed on as it is and does not fall through to the plain object.
InteractiveObject* World::_createObjectOfType(const std::string& type, const Vector2& position, float angle,
                                              const Vector2& scale)
{
    const Placement at{position, angle, scale};
    for (const ObjectKind& kind : kKinds)
    {
        if (kind.mType == type)
        {
            return kind.mMake(*this, at);
        }
    }
    // Reached for an empty type as well, so an entry without "Type" still becomes an object.
    return new InteractiveObject(position, angle, scale, true, false);
}

} // namespace Ondrel
