// What the world does when its objects report: the terrain an object clears
// or fills once it has loaded, the parents of objects, the objects the level
// implies (shower heads, the second character's food, the character), the
// links cut when an object goes, and the spouts' records.
//
// Adding a kind's records: a handler `_<kind>StateChangeCallback(void*)`
// here (declared in World.h) that casts the record of the kind's own layout,
// installed by the kind's line in WorldObjectTypes.cpp; what the kind
// changes when it has loaded goes in _objectLoaded, by its type id.

#include "World/World.h"

#include "Interactive/AlgaeHider.h"
#include "Interactive/Fan.h"
#include "Interactive/IcyHot.h"
#include "Interactive/InteractiveObject.h"
#include "Interactive/Spout.h"
#include "Interactive/StarSeed.h"
#include "Interactive/Switch.h"
#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "World/GameState.h"
#include "World/WorldEffectParticles.h"

#include "GameKit/ObjectWiring.h"

#include "Animation/Animation.h"
#include "Animation/AnimationManager.h"
#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/Textures/TextureManager.h"
#include "Screens/ScreenManager.h"
#include "Screens/Transition.h"
#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"
#include "Utilities/Random.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::PropertyList;
using Kestovar::Vector2;
using WorldEffects::addEffect;

namespace
{

// These are matched as substrings, so each entry keeps its ".hs": "broken_pipe.hs" does not occur
// inside "broken_pipe_vexley.hs", which is why both are listed.
constexpr const char* DRAIN_FILES[] = {"basic_drain.hs", "broken_pipe.hs", "broken_pipe_vexley.hs", "mystery_drain.hs"};

bool isDrainFile(const std::string& fileName)
{
    // A match at any place in the name counts, so a full path such as "/Objects/basic_drain.hs" is
    // found. The match is case-sensitive, and an empty file name is no drain.
    return std::any_of(std::begin(DRAIN_FILES), std::end(DRAIN_FILES),
                       [&fileName](const char* drain) { return fileName.find(drain) != std::string::npos; });
}

// A point `distance` object scales above the object, along its local angle.
Vector2 pointAbove(const InteractiveObject& object, float distance)
{
    // The unit is the length of the scale vector, not its width or height: a world scale of (3, 4)
    // gives a unit of 5, so a distance of 2 lies 10 world units away.
    return GameKit::pointAboveObject(object.getWorldPosition(), object.getLocalAngle(), object.getWorldScale().length(),
                                     distance);
}

// An object name made only of letters, digits and underscores (food names
// come from the player database and become file names).
bool isPlainName(const std::string& name)
{
    // The ranges are spelled out so that the locale has no say in what a letter is. Dots and
    // slashes are refused, so a name placed between "/Objects/" and ".hs" cannot lead to another
    // folder. An empty name is not plain either; the caller tests for that separately to keep it
    // out of the log.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

} // namespace

// --- Objects that have loaded ---------------------------------------------------

void World::interactiveObjectLoaded(void* params)
{
    // A failed load skips the terrain work but still gives back its count below; otherwise the
    // pending count would never reach zero.
    auto* finished = static_cast<InteractiveObject::InitFinishedParameters*>(params);
    if (finished != nullptr && finished->mObject != nullptr && finished->mSuccess)
    {
        _objectLoaded(finished->mObject);
    }
    // The count drops after _objectLoaded has run, so the check on the next line already sees the
    // terrain and the lists as this object left them. Spout records are ignored while the count is
    // above zero.
    mPendingObjectLoads -= 1;
    _levelDoneLoadingCheck();
}

// Applies what one loaded object does to the world. The branches form a single chain, so an object
// takes at most one of them, and their order matters; the material fill at the end is separate and
// applies to every kind. It relies on fields the definition file sets, such as the cut radius, so
// it runs from the load-finished callback and not at creation.
void World::_objectLoaded(InteractiveObject* object)
{
    // An object that is not in this play mode changes nothing: it is
    // discarded as soon as the reader knows.
    if (!_isPresent(object) || !mGrid)
    {
        return;
    }
    if (object->mType == IOT_STAR_SEED)
    {
        auto* seed = static_cast<StarSeed*>(object);
        std::vector<int> materials = {MT_DIRT};
        if (seed->mStarType == StarSeed::STAR_MEGA)
        {
            materials = {MT_DIRT, MT_ROCK, MT_ROCK_HILIGHT, MT_ROCK_SHADOW, MT_ALGAE, MT_COAL};
        }
        const Vector2 at = seed->getWorldPosition();
        // Both ends of the capsule are the same point, so the cleared area is a disc of mCutRadius
        // around the star. The last argument is true for every star type except the normal one.
        _clearMaterialInCapsule(at, at, seed->mCutRadius, materials, false, false, false,
                                seed->mStarType != StarSeed::STAR_NORMAL);
        if (seed->mAllowedFluid == FT_CONTAMINATED)
        {
            mContaminatedDucks.push_back(seed);
        }
    }
    else if (isDrainFile(object->mFileName))
    {
        // This test stands before the spout case: a spout with a drain's file takes this branch,
        // so its fluid is not noted in mOpenSpoutFluids. The cast gives null for an object that
        // uses a drain's file but is no Spout, and then nothing is cut.
        const auto* drain = dynamic_cast<const Spout*>(object);
        if (drain != nullptr && drain->mCutHole)
        {
            const Vector2 at = pointAbove(*object, 2.0f);
            _clearMaterialInCapsule(at, at, float(DRAIN_CUT_RADIUS), {MT_DIRT}, false, false, true);
        }
    }
    else if (object->mType == IOT_SPOUT)
    {
        const auto* spout = static_cast<const Spout*>(object);
        const int fluid = spout->queueFrontFluid();
        // The front fluid is used as an array index, so it is checked against the range first.
        // Only an open spout that never runs out marks its fluid here; touch spouts are noted by
        // the level file reader in mTouchSpoutFluids.
        if (spout->mSpoutType == SPOUT_OPEN && spout->mInfiniteParticles && fluid >= 0 && fluid < NUM_FLUID_TYPES)
        {
            mOpenSpoutFluids[fluid] = true;
        }
    }
    else if (object->mType == IOT_ALGAE_HIDER)
    {
        _addAlgaeHiderAlgaeDots(object);
    }
    else if (object->mType == IOT_ICY_HOT && static_cast<IcyHot*>(object)->isColdIcicle())
    {
        mIcyHots.push_back(static_cast<IcyHot*>(object));
    }
    else if (object->mType == IOT_SWITCH && static_cast<const Switch*>(object)->mSwitchType == Switch::SWITCH_FLIP)
    {
        const Vector2 at = pointAbove(*object, 5.0f);
        _clearMaterialInCapsule(at, at, float(SWITCH_CUT_RADIUS), {MT_DIRT}, false, false, true);
    }
    // Outside the chain above, so a star or a switch can both cut its own hole and have its shape
    // turned into MT_ROOM.
    if (object->mClearMaterialGrid)
    {
        _fillMaterialGridUsingObjectShape(object, MT_ROOM, true);
    }
}

// --- Parents -------------------------------------------------------------------------

void World::_setupObjectParents()
{
    // Hangs each object that names a parent below that parent while keeping it where it stands in
    // the world. Objects were created with world placements, so the local values are worked out
    // from the two world transforms. When several objects share the parent's name, the first in
    // mObjects wins; a name that matches nothing leaves the child as it is.
    for (InteractiveObject* child : mObjects)
    {
        if (child->mParentName.empty())
        {
            continue;
        }
        auto found = std::find_if(mObjects.begin(), mObjects.end(), [child](InteractiveObject* o) {
            // At most NODE_NAME_LENGTH - 1 characters of the wanted name take part, so a longer
            // mParentName can still match a node whose name has just that length.
            return child->mParentName.compare(0, Kestovar::PCSNode::NODE_NAME_LENGTH - 1, o->getName()) == 0;
        });
        if (found == mObjects.end())
        {
            continue;
        }
        InteractiveObject* parent = *found;
        // A parent that is the object itself or hangs below it would make a
        // loop of nodes.
        bool loop = false;
        // The walk starts at the parent itself, so an object that names itself is caught as well
        // as one that names its own descendant.
        for (const Kestovar::PCSNode* n = parent; n != nullptr; n = n->getParent())
        {
            loop = loop || n == child;
        }
        if (loop)
        {
            Kestovar::Logger::printf("ZQJ", Kestovar::Logger::Error,
                                     "%s: object \"%s\" cannot hang below \"%s\" (a loop of parents); left alone\n",
                                     mMetaFilePath.c_str(), child->getName(), parent->getName());
            continue;
        }
        // All six world values are read before the child is moved: after removeChild and addChild
        // they could no longer be relied on to describe the old placement.
        const Vector2 pp = parent->getWorldPosition();
        const float pa = parent->getWorldAngle();
        const Vector2 ps = parent->getWorldScale();
        const Vector2 kp = child->getWorldPosition();
        const float ka = child->getWorldAngle();
        const Vector2 ks = child->getWorldScale();
        // The offset is divided by the parent's scale here and turned by minus the parent's angle
        // below. With the parent at (10, 0), turned 90 degrees, scale (2, 2), and the child at
        // (10, 4), d is (0, 2), c is 0 and s is -1, so the local position is (2, 0).
        const Vector2 d((kp.x - pp.x) / ps.x, (kp.y - pp.y) / ps.y);
        const float c = std::cos(-pa);
        const float s = std::sin(-pa);
        if (Kestovar::PCSNode* old = child->getParent())
        {
            old->removeChild(child);
        }
        parent->addChild(child);
        child->setLocalPosition(Vector2(d.x * c - d.y * s, d.x * s + d.y * c));
        child->setLocalAngle(ka - pa);
        child->setLocalScale(Vector2(ks.x / ps.x, ks.y / ps.y));
        // The child's world values belong to its former place in the tree, so each is marked for
        // recalculation.
        child->setWorldPosDirty(true);
        child->setWorldScaleDirty(true);
        child->setWorldAngleDirty(true);
    }
}

// --- Objects the level implies ---------------------------------------------------------

Spout* World::_createShowerHead(bool vexley)
{
    // Makes the spout above the character, one grid cell in scale. The callback and the name are
    // set before the load starts. Both variants get the same name, because links in the level file
    // refer to the shower head by that one name whichever file it loads.
    const Vector2 offset = vexley ? VEXLEY_SPOUT_OFFSET : TOBBEL_SPOUT_OFFSET;
    const Vector2 scale(mGrid->mCellWidthAbs, mGrid->mCellHeightAbs);
    auto* spout = new Spout(mRoomPosition + offset, 0.0f, scale, mFluids.get(), SPOUT_OPEN);
    spout->mStateChangeCallback = _handler(&World::_spoutStateChangeCallback);
    spout->setName("TOBBEL_SPOUT");
    _loadObject(spout, vexley ? "/Objects/shower_head_vexley.hs" : "/Objects/tobbel_shower_head.hs", PropertyList());
    mObjects.push_back(spout);
    return spout;
}

void World::_createVexleyFood()
{
    // The first level of the first pack asks for one fixed food; other levels choose among the
    // unlocked ones. The table name is joined into the text because SQL cannot bind it, while the
    // compared value is bound.
    const bool firstLevel = GameSettings::currentLevelPackIndex == 0 && GameSettings::currentLevelIndex == 0;
    const std::string sql = std::string("SELECT ObjectName FROM ") + PlayerDatabase::FOOD_INFO +
                            (firstLevel ? " WHERE Basename = ?" : " WHERE Unlocked = ?");
    const Kestovar::SQLParams params = firstLevel ? Kestovar::SQLParams{Kestovar::SQLValue("food_drumstick")}
                                                  : Kestovar::SQLParams{Kestovar::SQLValue(1)};
    int rows = 0;
    {
        // The rows are counted in a first pass, and the block ends that iterator before the second
        // query starts.
        Kestovar::DatabaseIterator count = PlayerDatabase::rows(sql, params);
        while (count.next())
        {
            rows += 1;
        }
    }
    std::string name;
    if (rows > 0)
    {
        // Guarded by rows > 0, since a remainder by zero is undefined. With 5 rows and a draw of
        // 13, skip is 3 and the loop reads rows 0 to 3, leaving the fourth row's name. Should the
        // second pass end early, the last name read stays.
        const int skip = Kestovar::Random::global().next() % rows;
        Kestovar::DatabaseIterator pick = PlayerDatabase::rows(sql, params);
        for (int i = 0; i <= skip && pick.next(); ++i)
        {
            name = pick.getStringAtIndex(0);
        }
    }
    if (!name.empty() && !isPlainName(name))
    {
        Kestovar::Logger::printf("ZQJ", Kestovar::Logger::Error,
                                 "Food \"%s\" of the player database is not a plain object name; no food\n",
                                 name.c_str());
        name.clear();
    }
    const Vector2 scale(mGrid->mCellWidthAbs, mGrid->mCellHeightAbs);
    InteractiveObject* food = _createObjectOfType("algaehider", mRoomPosition + VEXLEY_FOOD_OFFSET, 0.0f, scale);
    food->setName("VEXLEY_FOOD");
    _loadObject(food, "/Objects/" + name + ".hs", PropertyList());
    mObjects.push_back(food);
    // The pointer is kept only if the object still reports the algae hider type, because the
    // static cast does no check of its own.
    mVexleyFood = food->mType == IOT_ALGAE_HIDER ? static_cast<AlgaeHider*>(food) : nullptr;
}

void World::_setupCharacter(bool vexley)
{
    Kestovar::CharacterManager* characters = Kestovar::CharacterManager::getInstancePtr();
    const int id = vexley ? 1 : 0;
    if (mEditorMode)
    {
        // In the editor the other character's actor is removed first: 1 - id turns 0 into 1 and 1
        // into 0. The ignore flag is lowered just for the one memoryWarning call and then raised
        // again.
        characters->removeSkeletonActorWithID(1 - id);
        Kestovar::TextureManager* textures = Kestovar::TextureManager::getManager();
        textures->ignoreMemoryWarning = false;
        textures->memoryWarning(true);
        textures->ignoreMemoryWarning = true;
    }
    // Actors are kept by the manager and not by the world, so one from an earlier level is used
    // again and its skeleton is loaded only on creation. Position and colour are set on every
    // call.
    Kestovar::SkeletonActor* actor = characters->getSkeletonActorWithID(id);
    if (actor == nullptr)
    {
        actor = characters->createSkeletonActorWithID(id);
        if (actor == nullptr)
        {
            return;
        }
        if (vexley)
        {
            actor->loadSkeletonWithAnimationDescriptions("VEXLEY", "/Skeletons/vexleyNew.skeleton",
                                                         "/Animations/VexleyNew.xml");
        }
        else
        {
            actor->loadSkeletonWithAnimationDescriptions("TOBBEL", "/Skeletons/Armature_51.skeleton",
                                                         "/Animations/Tobbel.xml");
        }
    }
    mCharacter = actor;
    const bool firstLevel = GameSettings::currentLevelPackIndex == 0 && GameSettings::currentLevelIndex == 0;
    if (vexley)
    {
        actor->init(mRoomPosition + VEXLEY_OFFSET, "GeneralLevel", Vector2(0.104f, 0.104f), false);
    }
    else
    {
        actor->init(mRoomPosition + TOBBEL_OFFSET, firstLevel ? "FirstLevel" : "GeneralLevel", Vector2(0.1f, 0.1f),
                    false);
    }
    actor->setColor(Kestovar::Color::White);
    if (vexley)
    {
        // The actor outlives this world: the hook is cut when the world goes.
        Kestovar::AnimationManager* animations = actor->getSkeletonAnimationManager();
        Kestovar::Animation* eat = animations != nullptr ? animations->getAnimation("win_eat") : nullptr;
        if (eat != nullptr)
        {
            // The animation may still hold the earlier callback, so dropping this world's
            // reference would not be enough; detach cuts it before the new one takes its place.
            if (mChompCallback)
            {
                mChompCallback->detach();
            }
            mChompCallback = Kestovar::SharedPtr<DetachableCallback<World>>(
                new DetachableCallback<World>(this, &World::_vexleyChompAnimationCallback));
            eat->setEventCallback(Kestovar::static_pointer_cast<Kestovar::Callback>(mChompCallback));
        }
    }
    actor->playAnimationFromGroup("Idle", Kestovar::SkeletonActor::AnimationSoundState(0), Kestovar::APM_Once, 0,
                                  false);
}

// --- Objects that go -------------------------------------------------------------------

void World::_forgetObjectLinks(InteractiveObject* object)
{
    // Clears the raw pointers that fans, switches, spouts and the game state keep to an object
    // about to go. It reads every entry of mObjects, so all of them must still be alive, including
    // the object itself if it is still listed.
    for (InteractiveObject* other : mObjects)
    {
        if (other->mType == IOT_FAN)
        {
            static_cast<Fan*>(other)->forgetObject(object);
        }
        else if (other->mType == IOT_SWITCH)
        {
            static_cast<Switch*>(other)->mConnectedObjects.erase(object);
        }
        // The cast picks out spouts by class and not by type id, so a class derived from Spout is
        // handled too. Several connections may lead to the same object; all are removed and the
        // others keep their order.
        auto* spout = dynamic_cast<Spout*>(other);
        if (spout == nullptr)
        {
            continue;
        }
        auto& links = spout->mConnectedSpouts;
        links.erase(std::remove_if(links.begin(), links.end(),
                                   [object](const Spout::SpoutConnection& c) { return c.mSpout == object; }),
                    links.end());
        if (spout->mConverter == object)
        {
            spout->mConverter = nullptr;
        }
        if (spout->mBalloon == object)
        {
            spout->mBalloon = nullptr;
        }
    }
    if (mGameState)
    {
        mGameState->forgetObject(object);
    }
}

// --- Spout records ------------------------------------------------------------------------

void World::_spoutStateChangeCallback(void* params)
{
    // Records sent while any object is still loading are dropped whole, including the notice to
    // the game state.
    if (mPendingObjectLoads > 0)
    {
        return;
    }
    const auto* record = static_cast<const Spout::SpoutCallbackParameters*>(params);
    if (record->mReason == Spout::SPOUT_MYSTERY_REVEAL)
    {
        // Leaving the level ends this world with its screen: the change is
        // made once the step that asked for it has finished with the world.
        mMysteryRevealPending = true;
    }
    else if (record->mReason == Spout::SPOUT_EMITTED)
    {
        const int fluid = record->mFluidType;
        if (fluid >= 0 && fluid < NUM_FLUID_TYPES && !record->mMute)
        {
            float& timer = mSpoutSoundTimers[size_t(fluid)];
            // The sound starts only when this fluid's timer has run out and the spout was not
            // already playing. Every unmuted droplet sets the timer back to 0.5, so a steady
            // stream starts one sound. The sound group follows the fluid: fluid 2 plays group 82.
            if (!(timer > 0.0f) && !record->mWasPlaying)
            {
                Kestovar::SoundManager::getInstancePtr()->playSoundFromGroup(80 + fluid, 1.0f, 1.0f);
            }
            timer = 0.5f;
        }
        // The droplet and the converter particle appear for muted spouts too; muting holds back
        // only the sounds.
        _emitDroplet(record->mPosition);
        if (record->mConverter != nullptr)
        {
            _spawnConverterParticle(record->mConverter);
        }
        if (record->mHasVacuum && !record->mMute && fluid != FT_STEAM)
        {
            mSpoutLoopTimer = 0.25f;
        }
    }
    if (mGameState)
    {
        mGameState->_notifySpoutActivity(record->mSpout);
    }
}

void World::_leaveForMysteryVariant()
{
    PropertyList level;
    std::string variant = mLevelImagePath;
    // The mark goes in front of a four-character ending: "cave.png" becomes "cave__m.png". For a
    // path shorter than four characters it goes at the start, which keeps the subtraction from
    // wrapping round.
    variant.insert(variant.size() >= 4 ? variant.size() - 4 : 0, "__m");
    level.setValueForKey("Level", Kestovar::Property(variant));
    level.setValueForKey("CameraSize", Kestovar::Property(Vector2(64.0f, 96.0f)));
    level.setValueForKey("CameraPos", Kestovar::Property(Vector2(0.0f, 0.0f)));
    GameSettings::currentLevelIsBonus = false;
    GameSettings::currentLevelIsSecret = false;
    GameSettings::currentLevelName = "???";
    Kestovar::ScreenManager::popAllScreens();
    Kestovar::ScreenManager::pushScreen(GameSettings::SCREEN_PLAY, level);
    PropertyList fade;
    fade.setValueForKey(Kestovar::Transition::tk_pauseLength, Kestovar::Property(DEFAULT_TRANSITION_FADE_PAUSE_LENGTH));
    GameSettings::setStandardFadeProperties(fade);
    Kestovar::ScreenManager::commitScreenChanges(GameSettings::TRANSITION_FADE, DEFAULT_TRANSITION_FADE_LENGTH, fade);
}

void World::_emitDroplet(const Vector2& position)
{
    if (!mEffectParticles)
    {
        return;
    }
    // The two draws go into locals because C++ leaves the order of evaluating constructor
    // arguments open. A draw of 5000 gives an offset of 0.00002 * 5000 - 0.1 = 0 and a draw of
    // 10000 gives 0.1; for size and lifetime a draw of 5000 gives 1.0.
    const float u1 = WorldEffects::r10001();
    const float u2 = WorldEffects::r10001();
    const Vector2 previous = position + Vector2(0.00002f * u1 - 0.1f, 0.00002f * u2 - 0.1f);
    const float size = 0.75f + 0.00005f * WorldEffects::r10001();
    const float lifetime = 0.75f + 0.00005f * WorldEffects::r10001();
    const float spin = WorldEffects::randomSpin(30, 30);
    addEffect(*mEffectParticles, position, previous, WorldEffects::randomDegree(), Vector2(size, size), lifetime, spin,
              30);
}

} // namespace Ondrel
