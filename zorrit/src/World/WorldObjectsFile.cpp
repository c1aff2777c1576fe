// The level objects file: the level properties, the regions, the objects
// with their names, positions, kinds and files, and the links between them.
// Links are collected while the elements are read and applied after the last
// one, so a link may name an object that comes later in the file.

#include "World/World.h"

#include "Interactive/Door.h"
#include "Interactive/Generator.h"
#include "Interactive/InteractiveObject.h"
#include "Interactive/Portal.h"
#include "Interactive/Spout.h"
#include "Progress/GameSettings.h"
#include "World/GameState.h"

#include "GameKit/ContentRoots.h"

#include "Math/MathConstants.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

namespace Zorrit
{

using namespace ZC;
using Kestovar::Logger;
using Kestovar::PropertyList;
using Kestovar::Vector2;

namespace
{

// A null result means the list has no such key; the callers here test for that before they read a
// value.
const Kestovar::Property* property(const PropertyList& list, const std::string& key)
{
    return list.getValueForKey(key);
}

// Leaves mProbability at the value a new ObjectLink has; the numbered spout links, which need
// their own chance, are filled in by hand instead.
World::ObjectLink makeLink(World::LinkKind kind, const std::string& from, const std::string& to)
{
    World::ObjectLink link;
    link.mKind = kind;
    link.mFrom = from;
    link.mTo = to;
    return link;
}

// An absent key and an empty value both come back as an empty string, so code that must tell them
// apart has to ask property() too, as the numbered links do.
std::string stringProperty(const PropertyList& list, const std::string& key)
{
    const Kestovar::Property* value = property(list, key);
    return value != nullptr ? value->asString() : std::string();
}

} // namespace

// Each element passes through the same steps in order: fill an entry, drop it if it may not be
// used, collect its links, create the object, store the entry, then start the load. Links are only
// collected here, because their targets may not exist yet.
void World::_applyObjectsDocument(const GameKit::LevelObjectsDocument& document)
{
    mPortals.clear();
    mStarSeeds.clear();
    mGoalLinkedSpouts.clear();
    // The reader holds one count of its own until the last object is made.
    mPendingObjectFiles = 1;
    mObjectsWired = false;
    mLevelProperties = document.properties;
    if (const Kestovar::Property* bonus = property(mLevelProperties, "BonusLevel"))
    {
        // Only the value 1 marks a bonus level; without the key the flag keeps the value it had.
        mIsBonusLevel = bonus->asInt() == 1;
    }
    for (const GameKit::LevelRegionElement& element : document.regions)
    {
        mRegions.push_back(RegionInfo{element.topLeft, element.bottomRight, element.properties});
    }

    for (const GameKit::LevelObjectElement& element : document.objects)
    {
        ObjectEntry entry;
        // An unnamed element is named after the number of objects made so far, so with three
        // already made it becomes "3". Skipped elements do not use up a number.
        entry.mName = element.hasName ? element.name : std::to_string(mObjects.size());
        if (element.positionKind == GameKit::LevelObjectElement::POSITION_CELL)
        {
            entry.mPosition = mGrid->getCellPos(element.cell);
        }
        else if (element.positionKind == GameKit::LevelObjectElement::POSITION_ABSOLUTE)
        {
            entry.mPosition = element.position;
        }
        entry.mProperties = element.properties;
        entry.mType = stringProperty(entry.mProperties, "Type");
        // Lower case makes the kind lookup independent of how the level spells the type. The
        // unsigned char parameter matters, as std::tolower is undefined for negative char values.
        std::transform(entry.mType.begin(), entry.mType.end(), entry.mType.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        entry.mKind = objectKindForType(entry.mType);
        entry.mFile = stringProperty(entry.mProperties, "Filename");
        // The swap comes before the path check and the promotion name, so the replacement file
        // goes through both steps like one named by the level.
        if (mPoisonStars && entry.mFile == "/Zorrit/Objects/star.hs")
        {
            entry.mFile = "/Zorrit/Objects/star_poison.hs";
        }
        if (const Kestovar::Property* angle = property(entry.mProperties, "Angle"))
        {
            // The level gives degrees and the entry holds radians: 90 becomes about 1.571.
            entry.mAngle = angle->asFloat() * Kestovar::kDegreesToRadians;
        }
        // A file named by the level must stay inside the sibling content.
        if (!entry.mFile.empty() &&
            !GameKit::ContentRoots::checkPath(entry.mFile, {GameKit::ContentRoots::ZORRIT}, "object file"))
        {
            Logger::printf(LOG_CHANNEL, Logger::Warn, "%s:%ld: object \"%s\" skipped\n", mMetaFilePath.c_str(),
                           element.line, entry.mName.c_str());
            // Leaving before the links are read means a skipped object adds none of its own. A
            // link from another object that names it is reported later by _applyObjectLinks.
            continue;
        }
        if (entry.mKind == KIND_COLLECTIBLE && mNoCollectibles)
        {
            continue;
        }
        // The old extension is taken off first, so whatever appendPromotion adds ends up in front
        // of ".hs".
        if (entry.mKind == KIND_COLLECTIBLE && !entry.mFile.empty())
        {
            // A promotion's collectibles have files of their own.
            entry.mFile = GameSettings::appendPromotion(Kestovar::StringHelper::removeExtension(entry.mFile)) + ".hs";
        }

        // Links, by the table of property names.
        const PropertyList& p = entry.mProperties;
        // Reads prefix0, prefix1 and so on, and stops at the first missing number: with
        // ConnectedDoor0, 1 and 3 present, only 0 and 1 become links. Numbers must therefore start
        // at 0 and have no gaps.
        const auto numbered = [&](const char* prefix, LinkKind kind, bool reversed) {
            for (int i = 0;; ++i)
            {
                const std::string target = stringProperty(p, prefix + std::to_string(i));
                // The end is decided by the missing key, not by an empty target, so a key with an
                // empty value still makes a link and does not hide the ones after it.
                if (property(p, prefix + std::to_string(i)) == nullptr)
                {
                    break;
                }
                ObjectLink link;
                link.mKind = kind;
                // A reversed link runs from the named target to this object. Doors need this
                // because _applyObjectLinks expects the door at the from end and the generator at
                // the to end, while the level writes the link on the generator.
                link.mFrom = reversed ? target : entry.mName;
                link.mTo = reversed ? entry.mName : target;
                if (kind == LINK_SPOUT)
                {
                    // The chance is matched by number, so ConnectedSpoutProbability2 belongs to
                    // ConnectedSpout2; a link without one gets 1.
                    const Kestovar::Property* chance = property(p, "ConnectedSpoutProbability" + std::to_string(i));
                    link.mProbability = chance != nullptr ? chance->asFloat() : 1.0f;
                }
                mObjectLinks.push_back(link);
            }
        };
        numbered("ConnectedSpout", LINK_SPOUT, false);
        numbered("ConnectedObject", LINK_OBJECT, false);
        if (property(p, "ConnectedConverter") != nullptr)
        {
            mObjectLinks.push_back(makeLink(LINK_CONVERTER, entry.mName, stringProperty(p, "ConnectedConverter")));
        }
        // This key has no number and is separate from ConnectedSpout0. It makes a link only for
        // fans and water balloons, and each gets its own link kind.
        if (property(p, "ConnectedSpout") != nullptr)
        {
            if (entry.mKind == KIND_FAN)
            {
                mObjectLinks.push_back(makeLink(LINK_FAN_DRAIN, entry.mName, stringProperty(p, "ConnectedSpout")));
            }
            else if (entry.mKind == KIND_WATER_BALLOON)
            {
                mObjectLinks.push_back(makeLink(LINK_BALLOON, entry.mName, stringProperty(p, "ConnectedSpout")));
            }
        }
        numbered("ConnectedGenerator", LINK_GENERATOR, false);
        numbered("ConnectedDoor", LINK_DOOR, true);

        // The object is made while the entry is still whole. Its pointer is copied out because the
        // entry is moved into the list on the next step and must not be read after that.
        entry.mObject = createObject(entry);
        InteractiveObject* object = entry.mObject;
        mObjectEntries.push_back(std::move(entry));
        if (object != nullptr)
        {
            // Counted before init: the object may answer at once.
            ++mPendingLoads;
            ++mPendingObjectFiles;
            mObjects.push_back(object);
            // One callback serves all the objects; it is made when first needed and then shared.
            if (!mObjectLoadedCallback)
            {
                mObjectLoadedCallback = Kestovar::SharedPtr<DetachableCallback<World>>(
                    new DetachableCallback<World>(this, &World::interactiveObjectLoaded));
            }
            // The file and properties come from the stored entry, since the local one has been
            // moved from.
            object->init(mObjectEntries.back().mFile, mObjectEntries.back().mProperties,
                         Kestovar::static_pointer_cast<Kestovar::Callback>(mObjectLoadedCallback));
        }
    }

    _applyRegions();
    // The kinds' links wait for every object to have read its properties.
    mPendingObjectFiles -= 1;
    // Zero here means no object is still being waited for, so the wiring can run at once. Any load
    // still pending keeps the count above zero, and the wiring is then not done here.
    if (mPendingObjectFiles == 0)
    {
        _wireObjects();
    }
}

// Returns a new object for the entry's kind and never null. The caller adds it to mObjects, which
// _deleteObjects later deletes from.
InteractiveObject* World::createObject(const ObjectEntry& entry)
{
    // Objects are sized by the grid's cells. Until a kind has its own class
    // it is a plain object, as an unknown "Type" is; the entry keeps its kind.
    const Vector2 size = mGrid ? Vector2(mGrid->mCellWidthAbs, mGrid->mCellHeightAbs) : Vector2::One;
    InteractiveObject* object = nullptr;
    switch (entry.mKind)
    {
        case KIND_DOOR: object = new Door(entry.mPosition, entry.mAngle, size); break;
        case KIND_GENERATOR: object = new Generator(entry.mPosition, entry.mAngle, size); break;
        case KIND_PORTAL: {
            auto* portal = new Portal(entry.mPosition, entry.mAngle, size);
            // Portals also go into a list of their own with their full type, so they can be
            // reached without a cast.
            mPortals.push_back(portal);
            object = portal;
            break;
        }
        case KIND_SPOUT: {
            auto* spout = new Spout(entry.mPosition, entry.mAngle, size, mFluids.get());
            if (!mSpoutStateCallback)
            {
                // Like the load callback, this one is made for the first spout and shared by those
                // that follow.
                mSpoutStateCallback = Kestovar::SharedPtr<DetachableCallback<World>>(
                    new DetachableCallback<World>(this, &World::_spoutStateChangeCallback));
            }
            spout->mStateChangeCallback = Kestovar::static_pointer_cast<Kestovar::Callback>(mSpoutStateCallback);
            object = spout;
            break;
        }
        default:
            // Each family of kinds is asked in turn, and a later one only if those before it
            // returned null. The plain object at the end guarantees a result for any type.
            object = _createDeviceObject(entry, size);
            object = object != nullptr ? object : _createPuzzleObject(entry, size);
            object = object != nullptr ? object : _createRayObject(entry, size);
            object = object != nullptr ? object : _createSoftBodyObject(entry, size);
            if (object == nullptr)
            {
                object = new InteractiveObject(entry.mPosition, entry.mAngle, size);
            }
            break;
    }
    // Name, world and callbacks are set before the caller runs init, which may answer at once and
    // need them.
    object->setName(entry.mName);
    object->mWorld = this;
    _installVacuumCallbacks(object);
    return object;
}

// Hangs objects on the parents they name while keeping each where it stands in the world. An
// object that names no parent stays as it is.
void World::_setupObjectParents()
{
    for (size_t i = 0; i < mObjects.size(); ++i)
    {
        InteractiveObject* object = mObjects[i];
        std::string parentName = object->mParentName;
        // An object still loading has not read its properties yet.
        for (const ObjectEntry& entry : mObjectEntries)
        {
            // The entry's own "Parent" property is consulted only when the object has no parent
            // name yet. Objects without an entry simply keep the empty name.
            if (parentName.empty() && entry.mObject == object)
            {
                parentName = stringProperty(entry.mProperties, "Parent");
            }
        }
        if (parentName.empty())
        {
            continue;
        }
        // Parents are found by name among the objects, and with duplicate names the first in the
        // list wins.
        const auto named = std::find_if(mObjects.begin(), mObjects.end(),
                                        [&](const InteractiveObject* o) { return parentName == o->getName(); });
        InteractiveObject* parent = named == mObjects.end() ? nullptr : *named;
        // No parent of its own yet, and not one of its own descendants.
        bool usable = parent != nullptr && object->getParent() == nullptr;
        for (const Kestovar::PCSNode* up = parent; usable && up != nullptr; up = up->getParent())
        {
            // The walk starts at the parent itself, so an object naming itself is refused as well.
            // If A already hangs on B and B names A, the walk from A reaches B and stops; without
            // this the tree would become a loop.
            usable = up != object;
        }
        if (!usable)
        {
            Logger::printf(LOG_CHANNEL, Logger::Warn, "%s: object \"%s\" cannot hang on \"%s\"\n",
                           mMetaFilePath.c_str(), object->getName(), parentName.c_str());
            continue;
        }
        // The world values of both must be read before addChild, because afterwards the object's
        // local values would be taken relative to the parent.
        const Vector2 position = object->getWorldPosition();
        const Vector2 scale = object->getWorldScale();
        const float angle = object->getWorldAngle();
        const Vector2 parentPosition = parent->getWorldPosition();
        const Vector2 parentScale = parent->getWorldScale();
        const float parentAngle = parent->getWorldAngle();
        parent->addChild(object);
        // Undoes the parent's transform: shift, turn back, then divide by scale. With a parent at
        // (10, 0), angle 0 and scale 2, an object at (14, 0) gets local position (2, 0), and a
        // world scale of 1 becomes 0.5.
        const Vector2 offset = Kestovar::Node::rotate(position - parentPosition, -parentAngle);
        object->setLocalPosition(Vector2(offset.x / parentScale.x, offset.y / parentScale.y));
        object->setLocalScale(Vector2(scale.x / parentScale.x, scale.y / parentScale.y));
        object->setLocalAngle(angle - parentAngle);
    }
}

void World::_deleteObjects()
{
    // Child objects leave their parents first, so every object is deleted
    // once, alone.
    for (InteractiveObject* object : mObjects)
    {
        if (object->getParent() != nullptr)
        {
            object->getParent()->removeChild(object);
        }
    }
    for (InteractiveObject* object : mObjects)
    {
        delete object;
    }
    // These lists and pointers hold plain pointers to the objects just deleted, so they are
    // emptied in the same call.
    mObjects.clear();
    mBurningBombs.clear();
    mActiveSwitches.clear();
    mSwitchAnims.clear();
    mIcyHots.clear();
    mBonusBalloon = nullptr;
    mBonusVacuum = nullptr;
    // No finger or list keeps a deleted object.
    mTouchOwners.clear();
    mRetiring.clear();
    for (ObjectEntry& entry : mObjectEntries)
    {
        // The entries stay, but with a null object, which _applyObjectLinks takes as not present.
        entry.mObject = nullptr;
    }
}

// Resolves the two names of each collected link to objects, then lets the link kind and the object
// types together decide what is connected.
void World::_applyObjectLinks()
{
    std::map<std::string, InteractiveObject*> names;
    for (const ObjectEntry& entry : mObjectEntries)
    {
        if (entry.mObject != nullptr)
        {
            // emplace keeps the first object of a name, so a duplicate name later in the file
            // cannot take over links meant for the earlier one.
            names.emplace(entry.mName, entry.mObject);
        }
    }
    // The portals' doors; a later door of the same name would replace an
    // earlier one, but the doors are numbered without gaps or repeats.
    for (InteractiveObject* object : mObjects)
    {
        if (object->mType == IOT_DOOR && names.find(object->getName()) == names.end())
        {
            names.emplace(object->getName(), object);
        }
    }
    for (ObjectLink& link : mObjectLinks)
    {
        const auto from = names.find(link.mFrom);
        const auto to = names.find(link.mTo);
        if (from == names.end() || to == names.end())
        {
            Logger::printf(LOG_CHANNEL, Logger::Warn, "%s: link from \"%s\" to \"%s\" names no object; skipped\n",
                           mMetaFilePath.c_str(), link.mFrom.c_str(), link.mTo.c_str());
            continue;
        }
        InteractiveObject* a = from->second;
        InteractiveObject* b = to->second;
        // Set as soon as both ends are found, before the kind is looked at, so it says that the
        // names resolved and not that a connection was made.
        link.mApplied = true;
        if (link.mKind == LINK_SPOUT && a->mType == IOT_SPOUT && b->mType == IOT_SPOUT)
        {
            auto* source = static_cast<Spout*>(a);
            auto* target = static_cast<Spout*>(b);
            source->addConnectedSpout(target, link.mProbability);
            // If either end is a goal, the other end is the partner that gets the hook. When both
            // are goals the target counts as the goal and the source as the partner.
            Spout* goal = target->mGoal ? target : (source->mGoal ? source : nullptr);
            if (goal != nullptr)
            {
                Spout* partner = goal == target ? source : target;
                mGoalLinkedSpouts.push_back(partner);
                // A single name is kept for the level, so with several goal links the last one
                // applied decides it.
                mGoalPresetName = goal->mGoalPreset;
                partner->mAddParticlesHook = Kestovar::SharedPtr<Kestovar::Callback>(
                    new Kestovar::MemberCallback<GameState>(mGameState.get(), &GameState::_addParticleCallback));
            }
        }
        else if (link.mKind == LINK_GENERATOR && a->mType == IOT_SPOUT && b->mType == IOT_GENERATOR)
        {
            static_cast<Spout*>(a)->addGenerator(static_cast<Generator*>(b));
        }
        else if (link.mKind == LINK_DOOR && a->mType == IOT_DOOR && b->mType == IOT_GENERATOR)
        {
            static_cast<Door*>(a)->addGenerator(static_cast<Generator*>(b));
        }
        else if (!_applySoftBodyLink(link, a, b))
        {
            // Reached only when the soft body step did not take the link; its arguments are the
            // same.
            _applyPuzzleLink(link, a, b);
        }
    }
}

// Gives the fluid inside each region its starting velocity. Regions are handled in order, so where
// two of the same fluid overlap the later one decides.
void World::_applyRegions()
{
    if (!mGrid || !mFluids)
    {
        return;
    }
    const float halfW = mGrid->mCellWidthAbs / 2.0f;
    const float halfH = mGrid->mCellHeightAbs / 2.0f;
    for (const RegionInfo& region : mRegions)
    {
        // getCellPos gives a cell's centre, so half a cell is added to cover the corner cells
        // whole. With cells 2 wide and 2 high, a top left centre of (3, 5) moves to the corner (2,
        // 6), as y grows upwards.
        const Vector2 topLeft = mGrid->getCellPos(region.mTopLeft) + Vector2(-halfW, halfH);
        const Vector2 bottomRight = mGrid->getCellPos(region.mBottomRight) + Vector2(halfW, -halfH);
        Kestovar::AABB box(topLeft, topLeft);
        box.expandToInclude(bottomRight);
        const Kestovar::Property* fluid = region.mProperties.getValueForKey("FluidType");
        // A region without "FluidType" acts on water, and one without "InitialVelocity" brings its
        // particles to rest.
        const int type = fluid != nullptr ? int(stringToFluidType(fluid->asString())) : int(FT_WATER);
        const Kestovar::Property* velocity = region.mProperties.getValueForKey("InitialVelocity");
        const Vector2 v = velocity != nullptr ? velocity->asVector2() : Vector2::Zero;
        Kestovar::FluidParticleSet* particles = mFluids->getParticlesForFluid(type);
        if (particles == nullptr)
        {
            continue;
        }
        for (Kestovar::FluidParticle& particle : particles->mParticles)
        {
            if (particle.alive && box.contains(particle.position))
            {
                // Motion is the difference between the two positions, so velocity is set by moving
                // the previous one back by a sixtieth of a second of travel. A velocity of (6, 0)
                // puts it 0.1 to the left.
                particle.previousPosition = particle.position - v / 60.0f;
            }
        }
    }
}

} // namespace Zorrit
