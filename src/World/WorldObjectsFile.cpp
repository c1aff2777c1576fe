// The level objects file reader: the "Object", "Room", "Region" and
// "Properties" elements of the file beside the level image, the objects the
// level implies (the character's shower-head spout, the second character's
// food), the character, the links between objects, the regions' starting
// velocities and the rules object's goals.
//
// Links are collected by the name of their source object while the elements
// are read and resolved after the last one, in byte order of the source
// names (file order among the links of one source), so a link may name an
// object that comes later in the file.

#include "World/World.h"

#include "Interactive/Fan.h"
#include "Interactive/InteractiveObject.h"
#include "Interactive/PropertyReader.h"
#include "Interactive/Spout.h"
#include "Interactive/StarSeed.h"
#include "Interactive/Switch.h"
#include "Interactive/WaterBalloon.h"
#include "Math/MathConstants.h"
#include "Progress/GameSettings.h"
#include "World/ContentRoots.h"
#include "World/GameState.h"

#include "Containers/MemberCallback.h"
#include "IO/ContentReader.h"
#include "IO/XML.h"
#include "Utilities/AABB.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace Ondrel
{

using namespace OndrelConstants;
using Kestovar::ContentReader;
using Kestovar::PropertyList;
using Kestovar::Vector2;

namespace
{

using Kestovar::kDegreesToRadians;
constexpr const char* SHOWER_HEAD_NAME = "TOBBEL_SPOUT";
// The object a vacuum fan pumps when they overlap.
constexpr const char* VACUUM_TUBE_FILE = "/Objects/fan_vacuum_tube.hs";

// Marks a level without a room. It is compared exactly, so a room placed at (-1, -1) would count
// as none.
const Vector2 NO_ROOM(-1.0f, -1.0f);

bool parseCell(const std::string& text, GridCell& cell)
{
    int x = 0;
    int y = 0;
    // The cell is written only when both numbers are found. "%i" also reads other bases, so
    // "010,3" gives column 8, and it skips leading blanks, so "12, 7" works while "12 ,7" does
    // not. Text after the second number is ignored.
    if (std::sscanf(text.c_str(), "%i,%i", &x, &y) != 2)
    {
        return false;
    }
    cell = GridCell{x, y};
    return true;
}

// The working tables of one read of the file.
class LevelObjectsReader
{
public:
    LevelObjectsReader(World& world, std::string file) : mWorld(world), mFile(std::move(file)) {}

    // Must run before finish: this call creates the objects and collects their links, and finish
    // turns the collected names into pointers.
    void readElements(xmlNodePtr root);
    void finish();

private:
    void readObject(ContentReader& in);
    void readRoom(ContentReader& in);
    void readRegion(ContentReader& in);
    void readLevelProperties(ContentReader& in);
    // A "GridLocation" or "AbsoluteLocation" child; false for other elements.
    bool readPosition(ContentReader& in, Vector2& position);
    // Teleport entries join an earlier teleporting goal item as waypoints;
    // true when the entry makes no object of its own.
    bool mergeTeleportEntry(const PropertyList& properties, const Vector2& position);
    void recordLinks(const std::string& name, InteractiveObject* object, const PropertyList& properties);
    void dropLinksOf(const std::string& name);

    void resolveSpoutLinks();
    void resolveObjectLinks();
    void resolveConverterLinks();
    void resolveBalloonLinks();
    void resolveFanLinks();
    void applyRegions();
    void connectVacuumTubes();
    InteractiveObject* named(const std::string& name) const;

    World& mWorld;
    std::string mFile;
    // Holds plain pointers to objects the world owns. An object enters only once it is known to be
    // present in this play mode, and a later object with the same name replaces the earlier one.
    std::map<std::string, InteractiveObject*> mNames;
    // A multimap, because one source may have several links. The tables hold names, so an object
    // that is discarded during reading leaves no dangling pointer in them.
    std::multimap<std::string, World::WorldSpoutConnection> mSpoutLinks;
    std::multimap<std::string, std::string> mObjectLinks;
    std::multimap<std::string, std::string> mConverterLinks;
    std::multimap<std::string, std::string> mFanLinks;
    std::multimap<std::string, std::string> mBalloonLinks;
    bool mShowerHeadCreated = false;
};

InteractiveObject* LevelObjectsReader::named(const std::string& name) const
{
    // Uses find and not the index operator, which would add an empty entry for each unknown name.
    // Callers feed the result to dynamic_cast, which turns null into null, so an unknown name and
    // an object of the wrong class are handled alike.
    auto found = mNames.find(name);
    return found != mNames.end() ? found->second : nullptr;
}

void LevelObjectsReader::readElements(xmlNodePtr root)
{
    // A missing root reads nothing, and finish can still run on the empty tables.
    if (root == nullptr)
    {
        return;
    }
    ContentReader file(mFile, root);
    file.forEachChild(nullptr, [this](ContentReader& in) {
        const std::string element = in.elementName();
        if (element == "Object")
        {
            readObject(in);
        }
        else if (element == "Room")
        {
            readRoom(in);
        }
        else if (element == "Region")
        {
            readRegion(in);
        }
        else if (element == "Properties")
        {
            readLevelProperties(in);
        }
    });
}

// The result says whether the element was a position at all, not whether its value could be used.
// A refused or missing value still returns true and leaves the position as it was, so the caller
// does not take the element for something else.
bool LevelObjectsReader::readPosition(ContentReader& in, Vector2& position)
{
    const std::string element = in.elementName();
    if (element == "GridLocation")
    {
        std::string text;
        GridCell cell;
        if (in.read("value", text) && parseCell(text, cell))
        {
            position = mWorld.mGrid->getCellPos(cell);
        }
        else if (in.has("value"))
        {
            in.refuse("value", "is not \"column,row\"");
        }
        return true;
    }
    if (element == "AbsoluteLocation")
    {
        in.read("value", position);
        return true;
    }
    return false;
}

void LevelObjectsReader::readRoom(ContentReader& in)
{
    in.forEachChild(nullptr, [this](ContentReader& child) {
        // The first usable position wins. An unreadable one leaves NO_ROOM in place, so the next
        // child gets its turn; once the room is set, readPosition is no longer called.
        Vector2 position = NO_ROOM;
        if (mWorld.mRoomPosition == NO_ROOM && readPosition(child, position))
        {
            mWorld.mRoomPosition = position;
        }
    });
}

void LevelObjectsReader::readRegion(ContentReader& in)
{
    World::RegionInfo region;
    std::string text;
    if (!in.read("tlCell", text) || !parseCell(text, region.mTopLeftCell))
    {
        in.refuse("tlCell", "is not \"column,row\"");
    }
    if (!in.read("brCell", text) || !parseCell(text, region.mBottomRightCell))
    {
        in.refuse("brCell", "is not \"column,row\"");
    }
    // The properties are only stored here; applyRegions reads them in finish, after all elements.
    in.forEachChild("Properties", [&region](ContentReader& p) {
        Kestovar::XML::parsePropertyList(p.element(), region.mRegionProperties);
    });
    mWorld.mRegions.push_back(region);
}

void LevelObjectsReader::readLevelProperties(ContentReader& in)
{
    Kestovar::XML::parsePropertyList(in.element(), mWorld.mLevelProperties);
    PropertyReader properties(mWorld.mLevelProperties, mFile + " (level properties)");
    int value = 0;
    // Only the value 1 switches a flag on. "MysteryLevel" is read second and decides both flags
    // when present: a bonus value of 1 followed by a mystery value of 0 ends with both false.
    if (properties.read("BonusLevel", value))
    {
        mWorld.mBonusLevel = value == 1;
    }
    if (properties.read("MysteryLevel", value))
    {
        mWorld.mMysteryLevel = value == 1;
        mWorld.mBonusLevel = mWorld.mMysteryLevel;
    }
}

// A teleporting star is written as several entries with the same id. The first becomes the object
// and each later one is added to its path: with id 3 used three times, one star ends up with two
// waypoints. An entry without an id counts as id 0. Only objects already in mObjects can take a
// waypoint, so file order matters.
bool LevelObjectsReader::mergeTeleportEntry(const PropertyList& properties, const Vector2& position)
{
    PropertyReader in(properties, mFile);
    int id = 0;
    in.read("TeleportID", id);
    for (InteractiveObject* object : mWorld.mObjects)
    {
        auto* seed = object->mType == IOT_STAR_SEED ? static_cast<StarSeed*>(object) : nullptr;
        if (seed == nullptr)
        {
            continue;
        }
        if (seed->mStarType == StarSeed::STAR_TELEPORT && seed->mTeleportID == id)
        {
            // Keys that are absent leave the waypoint's own defaults in force.
            TeleportWaypoint waypoint;
            waypoint.mPosition = position;
            in.read("TeleportWaitTime", waypoint.mWaitTime);
            in.read("TeleportMoveTime", waypoint.mMoveTime);
            std::string ease;
            if (in.read("TeleportMoveEase", ease))
            {
                waypoint.mEase = InteractiveObject::strToMoveEase(ease);
            }
            int flag = 1;
            if (in.read("Burst", flag))
            {
                waypoint.mBurst = flag != 0;
            }
            flag = 0;
            if (in.read("CutsRock", flag))
            {
                waypoint.mCutsRock = flag != 0;
            }
            seed->mWaypoints.push_back(waypoint);
            return true;
        }
        if (seed->mStarType == StarSeed::STAR_BABY)
        {
            return true;
        }
    }
    return false;
}

// Makes one object from its element: the children are gathered first, then the type, file, angle
// and star type are settled, then the object is created, its links recorded and its load started.
// Only after that is its presence in this play mode decided, and an absent object is taken back
// out of everything it had entered.
void LevelObjectsReader::readObject(ContentReader& in)
{
    World& world = mWorld;
    std::string name;
    if (!in.read("name", name))
    {
        // An unnamed object takes the number of objects so far: after twelve objects it is called
        // "12".
        name = std::to_string(world.mObjects.size());
    }
    Vector2 position = Vector2::Zero;
    PropertyList properties;
    in.forEachChild(nullptr, [&](ContentReader& child) {
        if (!readPosition(child, position) && std::string(child.elementName()) == "Properties")
        {
            Kestovar::XML::parsePropertyList(child.element(), properties);
        }
    });

    PropertyReader read(properties, mFile + " (object \"" + name + "\")");
    std::string type;
    read.read("Type", type);
    type = Kestovar::StringHelper::toLower(type);
    std::string fileName;
    read.read("Filename", fileName);
    // The three tests run in order on the same name. With the first and third flags set, star.hs
    // turns into star_poison.hs and the third test no longer matches; with all three set, it goes
    // to poison, back to star.hs and then to star_halloween.hs.
    if (world.mVexleyDucks && fileName == "/Objects/star.hs")
    {
        fileName = "/Objects/star_poison.hs";
    }
    if (world.mTobbelDucks && fileName == "/Objects/star_poison.hs")
    {
        fileName = "/Objects/star.hs";
    }
    if (world.mHalloweenDucks && fileName == "/Objects/star.hs")
    {
        fileName = "/Objects/star_halloween.hs";
    }
    float angle = 0.0f;
    if (read.read("Angle", angle))
    {
        // Placement angles are in radians: 90 in the file becomes about 1.571.
        angle *= kDegreesToRadians;
    }

    bool special = false;
    int starType = StarSeed::STAR_NORMAL;
    std::string starText;
    // The read stands before the editor test on purpose of order: starText is filled in the editor
    // too, so the star still gets its type below, but there it is neither counted as special nor
    // merged, and each teleport entry stays an object of its own.
    if (type == "star" && read.read("StarType", starText) && !world.mEditorMode)
    {
        starType = StarSeed::strToStarType(starText);
        special = starType != StarSeed::STAR_NORMAL;
        if (starType == StarSeed::STAR_TELEPORT && mergeTeleportEntry(properties, position))
        {
            return;
        }
    }

    const Vector2 scale(world.mGrid->mCellWidthAbs, world.mGrid->mCellHeightAbs);
    InteractiveObject* object = world._createObjectOfType(type, position, angle, scale);
    if (object == nullptr)
    {
        return;
    }
    StarSeed* seed = object->mType == IOT_STAR_SEED ? static_cast<StarSeed*>(object) : nullptr;
    if (seed != nullptr)
    {
        // The entry's kind and teleport id hold from the start: later entries
        // compare with them whether or not this one's file has loaded.
        if (!starText.empty())
        {
            seed->mStarType = StarSeed::strToStarType(starText);
        }
        read.read("TeleportID", seed->mTeleportID);
        world.mDucks.push_back(seed);
        if (special)
        {
            world.mSpecialDucks.push_back(seed);
        }
    }
    // Recorded before the presence test because the object's type decides which table a
    // "ConnectedSpout" goes to; dropLinksOf takes the links out again for an absent object.
    recordLinks(name, object, properties);
    std::string platinum;
    if (read.read("PlatinumType", platinum))
    {
        // Known before the definition loads: the presence rule below reads it.
        object->mPlatinumType = InteractiveObject::strToPlatinumType(platinum);
    }

    object->setName(name);
    // The load takes one pending count. If the object is discarded below while still loading,
    // _discardObject gives that count back.
    world._loadObject(object, fileName, properties);

    if (world._isPresent(object))
    {
        world.mObjects.push_back(object);
        mNames[object->getName()] = object;
        return;
    }
    if (seed != nullptr)
    {
        // The star lists hold plain pointers, so the star must leave both before _discardObject
        // deletes it. Removing from a list that does not contain it changes nothing.
        for (std::vector<StarSeed*>* list : {&world.mDucks, &world.mSpecialDucks})
        {
            list->erase(std::remove(list->begin(), list->end(), seed), list->end());
        }
    }
    dropLinksOf(name);
    world._discardObject(object);
}

void LevelObjectsReader::recordLinks(const std::string& name, InteractiveObject* object, const PropertyList& properties)
{
    PropertyReader in(properties, mFile + " (object \"" + name + "\")");
    // The numbering must start at 0 and have no gaps: with ConnectedSpout0, 1 and 3 present, the
    // loop stops at 2 and the last one is not read. Probability and port are optional and keep the
    // link's defaults.
    for (int n = 0; properties.keyExists("ConnectedSpout" + std::to_string(n)); ++n)
    {
        const std::string number = std::to_string(n);
        World::WorldSpoutConnection link;
        in.read("ConnectedSpout" + number, link.mConnectedName);
        in.read("ConnectedSpoutProbability" + number, link.mProbability);
        std::string port;
        if (in.read("ConnectedYSwitchPort" + number, port))
        {
            link.mPort = strToYSwitchPort(port);
        }
        mSpoutLinks.emplace(name, link);
    }
    for (int n = 0; properties.keyExists("ConnectedObject" + std::to_string(n)); ++n)
    {
        std::string target;
        in.read("ConnectedObject" + std::to_string(n), target);
        mObjectLinks.emplace(name, target);
    }
    std::string target;
    if (in.read("ConnectedConverter", target))
    {
        mConverterLinks.emplace(name, target);
    }
    // The key without a number means a different thing by kind: the drain of a fan or the spout a
    // balloon sits on. Other kinds ignore it.
    if (in.read("ConnectedSpout", target))
    {
        if (object->mType == IOT_FAN)
        {
            mFanLinks.emplace(name, target);
        }
        else if (object->mType == IOT_WATER_BALLOON)
        {
            mBalloonLinks.emplace(name, target);
        }
    }
}

void LevelObjectsReader::dropLinksOf(const std::string& name)
{
    mSpoutLinks.erase(name);
    mObjectLinks.erase(name);
    mConverterLinks.erase(name);
    mFanLinks.erase(name);
    mBalloonLinks.erase(name);
}

void LevelObjectsReader::resolveSpoutLinks()
{
    World& world = mWorld;
    for (const auto& [source, link] : mSpoutLinks)
    {
        // The shower head has no element of its own, so a link that names it brings it into being,
        // provided the level has a room. The spout at the other end decides which of the two
        // variants is loaded.
        if (world.mRoomPosition != NO_ROOM && (source == SHOWER_HEAD_NAME || link.mConnectedName == SHOWER_HEAD_NAME))
        {
            const auto* other =
                dynamic_cast<const Spout*>(named(source == SHOWER_HEAD_NAME ? link.mConnectedName : source));
            Spout* showerHead = world._createShowerHead(other != nullptr && other->mGoalPreset == "Vexley");
            // Entered under its name before the lookups below, which then find it like any other
            // spout.
            mNames[SHOWER_HEAD_NAME] = showerHead;
            mShowerHeadCreated = true;
        }
        auto* from = dynamic_cast<Spout*>(named(source));
        auto* to = dynamic_cast<Spout*>(named(link.mConnectedName));
        if (from == nullptr || to == nullptr)
        {
            Kestovar::Logger::printf("ZQJ", Kestovar::Logger::Warn,
                                     "%s: spout link from \"%s\" to \"%s\" names no spout; skipped\n", mFile.c_str(),
                                     source.c_str(), link.mConnectedName.c_str());
            continue;
        }
        from->addConnectedSpout(to, link.mProbability, link.mPort);
        // When one end of the link is a goal, the spout at the other end is the one whose
        // particles the game state counts. The receiving end is tested first, so if both are goals
        // the source is chosen. Each goal link overwrites mGoalPreset, so the last in table order
        // stands.
        Spout* goal = nullptr;
        if (to->mIsGoal)
        {
            goal = from;
            world.mGoalPreset = to->mGoalPreset;
        }
        else if (from->mIsGoal)
        {
            goal = to;
            world.mGoalPreset = from->mGoalPreset;
        }
        if (goal != nullptr)
        {
            world.mSpouts.push_back(goal);
            goal->mAddParticleCallback = Kestovar::SharedPtr<Kestovar::Callback>(
                new Kestovar::MemberCallback<GameState>(world.mGameState.get(), &GameState::_addParticleCallback));
        }
    }
}

void LevelObjectsReader::resolveObjectLinks()
{
    for (const auto& [source, target] : mObjectLinks)
    {
        auto* lever = dynamic_cast<Switch*>(named(source));
        InteractiveObject* driven = named(target);
        if (lever == nullptr || driven == nullptr)
        {
            Kestovar::Logger::printf("ZQJ", Kestovar::Logger::Warn,
                                     "%s: object link from \"%s\" to \"%s\" names no switch or no object; skipped\n",
                                     mFile.c_str(), source.c_str(), target.c_str());
            continue;
        }
        lever->connectObject(driven);
    }
}

void LevelObjectsReader::resolveConverterLinks()
{
    for (const auto& [source, target] : mConverterLinks)
    {
        auto* spout = dynamic_cast<Spout*>(named(source));
        InteractiveObject* converter = named(target);
        if (spout == nullptr || converter == nullptr || converter->mType != IOT_FLUID_CONVERTER)
        {
            continue;
        }
        // The fluids the converter reports are marked for the whole level; numbers outside the
        // range are passed over because they index an array.
        std::vector<int> fluids;
        converter->getConversionFluids(fluids);
        for (int t : fluids)
        {
            if (t >= 0 && t < NUM_FLUID_TYPES)
            {
                mWorld.mConverterFluids[t] = true;
            }
        }
        spout->mConverter = converter;
    }
}

void LevelObjectsReader::resolveBalloonLinks()
{
    for (const auto& [source, target] : mBalloonLinks)
    {
        auto* balloon = dynamic_cast<WaterBalloon*>(named(source));
        auto* spout = dynamic_cast<Spout*>(named(target));
        if (balloon != nullptr && spout != nullptr)
        {
            balloon->attachToSpout(spout);
        }
    }
}

void LevelObjectsReader::resolveFanLinks()
{
    for (const auto& [source, target] : mFanLinks)
    {
        auto* fan = dynamic_cast<Fan*>(named(source));
        auto* spout = dynamic_cast<Spout*>(named(target));
        if (fan != nullptr && spout != nullptr)
        {
            fan->connectDrain(spout);
        }
    }
}

// Fans and tubes are paired by overlap and not by name, so both need valid bounds. One fan may
// take several tubes.
void LevelObjectsReader::connectVacuumTubes()
{
    World& world = mWorld;
    for (InteractiveObject* object : world.mObjects)
    {
        if (object->mType != IOT_FAN || !static_cast<Fan*>(object)->mIsVacuum)
        {
            continue;
        }
        auto* fan = static_cast<Fan*>(object);
        for (InteractiveObject* tube : world.mObjects)
        {
            if (tube != fan && tube->mFileName == VACUUM_TUBE_FILE && tube->mBounds.mValid && fan->mBounds.mValid &&
                tube->mBounds.intersects(fan->mBounds))
            {
                fan->connectPump(tube);
                // A tube joined to a fan gives up its parent's name, and _setupObjectParents skips
                // objects without one. For this to count, the parents must be set up afterwards.
                tube->mParentName.clear();
            }
        }
    }
}

void LevelObjectsReader::applyRegions()
{
    World& world = mWorld;
    if (!world.mFluids)
    {
        return;
    }
    const Grid& grid = *world.mGrid;
    // Rows run downwards: the half cell is taken as a size.
    const Vector2 half(0.5f * grid.mCellWidthAbs, 0.5f * grid.mCellHeightAbs);
    for (World::RegionInfo& region : world.mRegions)
    {
        const Vector2 p1 = grid.getCellPos(region.mTopLeftCell);
        const Vector2 p2 = grid.getCellPos(region.mBottomRightCell);
        // The top left cell has the larger y, so the lower corner takes its y from the bottom
        // right cell. With 1 by 1 cells centred at (10, 50) and (14, 46), the box runs from (9.5,
        // 45.5) to (14.5, 50.5) and covers the border cells in full.
        const Kestovar::AABB box(Vector2(p1.x - half.x, p2.y - half.y), Vector2(p2.x + half.x, p1.y + half.y));
        PropertyReader in(region.mRegionProperties, mFile + " (region)");
        int fluid = FT_WATER;
        std::string name;
        if (in.read("FluidType", name))
        {
            fluid = stringToFluidType(name);
        }
        Vector2 velocity = Vector2::Zero;
        in.read("InitialVelocity", velocity);
        if (fluid < 0 || fluid >= NUM_FLUID_TYPES)
        {
            continue;
        }
        Kestovar::FluidParticleSet& pool = *world.mFluids->getParticlesForFluid(fluid);
        if (pool.mLiveCount <= 0)
        {
            continue;
        }
        // mHighestIndex is itself a used index, hence the "<="; the size test keeps the loop
        // inside the vector. Dead slots in between are skipped.
        for (uint32_t i = 0; i <= pool.mHighestIndex && i < pool.mParticles.size(); ++i)
        {
            Kestovar::FluidParticle& p = pool.mParticles[i];
            if (p.alive && box.contains(p.position))
            {
                // A particle's speed is the step between its previous and its present position, so
                // the previous one is moved back. With a step of 0.02, a velocity of (3, 0) puts
                // it 0.06 to the left.
                p.previousPosition = p.position - velocity * PhysicsUpdateRate;
            }
        }
    }
}

// The order carries meaning. Spout links come first because they settle the goal preset, which
// picks the food and the character. The remaining links follow once the shower head has its name
// in mNames, so they may refer to it. The game state starts last, when the lists of spouts and
// stars are complete.
void LevelObjectsReader::finish()
{
    World& world = mWorld;
    if (world.mBonusLevel)
    {
        world.mCharacter = nullptr;
        // Taking the room away here is what keeps a bonus level without shower head and character,
        // since the steps below test for NO_ROOM.
        world.mRoomPosition = NO_ROOM;
    }

    resolveSpoutLinks();

    for (InteractiveObject* object : world.mObjects)
    {
        auto* spout = object->mType == IOT_SPOUT ? static_cast<Spout*>(object) : nullptr;
        if (spout != nullptr && spout->mSpoutType == SPOUT_TOUCH && spout->mInfiniteParticles)
        {
            const int fluid = spout->queueFrontFluid();
            if (fluid >= 0 && fluid < NUM_FLUID_TYPES)
            {
                world.mTouchSpoutFluids[fluid] = true;
            }
        }
    }

    // No link asked for the shower head, but a level with a room has one all the same, in the
    // plain variant.
    if (!mShowerHeadCreated && world.mRoomPosition != NO_ROOM)
    {
        mNames[SHOWER_HEAD_NAME] = world._createShowerHead(false);
    }

    const bool vexley = world.mGoalPreset == "Vexley";
    if (vexley)
    {
        world._createVexleyFood();
    }
    if (world.mRoomPosition != NO_ROOM && !world.mBonusLevel)
    {
        world._setupCharacter(vexley);
    }

    resolveObjectLinks();
    resolveConverterLinks();
    resolveBalloonLinks();
    resolveFanLinks();
    applyRegions();
    connectVacuumTubes();

    // Without a goal spout the level is about its goal items, so that preset is used and
    // mGoalPreset is not consulted.
    if (world.mSpouts.empty())
    {
        world.mGameState->init(SP_GOAL_ITEMS, world.mSpouts, world.mDucks);
    }
    else
    {
        world.mGameState->init(world.mGoalPreset, world.mSpouts, world.mDucks);
    }
}

} // namespace

void World::_readLevelObjects(xmlNodePtr root)
{
    // Nothing of a level read before stays.
    mSpecialDucks.clear();
    mRegions.clear();
    mLevelProperties = PropertyList();
    mBonusLevel = false;
    mMysteryLevel = false;
    mVexleyFood = nullptr;
    mCharacter = nullptr;
    // The reader and its name tables last for this call only; what remains is the pointers set
    // between the objects. The grid and the game state must exist by now, as the reader uses both
    // without a test.
    LevelObjectsReader reader(*this, mMetaFilePath);
    reader.readElements(root);
    reader.finish();
}

bool World::_isPresent(const InteractiveObject* object) const
{
    if (mEditorMode)
    {
        return true;
    }
    const bool locked = mDucksLocked || GameSettings::currentStoryline == ST_MYSTERY;
    // mPlatinumType works as two bits: 1 for normal play and 2 for locked play. A value of 3 is
    // present in both and 0 in neither; in the editor everything is present.
    return (object->mPlatinumType & (locked ? 2 : 1)) != 0;
}

} // namespace Ondrel
