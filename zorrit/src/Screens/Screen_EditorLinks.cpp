// The sibling level editor's new objects, links, copies, tracks and the hand-
// off to the object editor.

#include "Screens/Screen_Editor.h"
#include "Screens/Screen_EditorObjectSelect.h"

#include "Interactive/Door.h"
#include "Interactive/Fan.h"
#include "Interactive/FluidConverter.h"
#include "Interactive/Generator.h"
#include "Interactive/InteractiveObject.h"
#include "Interactive/Pipe.h"
#include "Interactive/Spout.h"
#include "Interactive/WaterBalloon.h"
#include "Screens/ScreenHelpers.h"
#include "Screens/ScreenIds.h"

#include "GameKit/ContentRoots.h"
#include "GameKit/ScreenKit.h"
#include "Screens/ScreenManager.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Zorrit
{

using namespace Kestovar;

namespace
{

// What a new object of each objects-file "Type" is made as, and its name
// prefix. Other types (rays, balls, mirrors, grates, icy-hot objects) are
// plain objects in the editor.
struct NewObjectKind
{
    // Written in lower case, since the file's "Type" is lowered before it is compared.
    const char* mType;
    int mKind;
    const char* mPrefix;
};

// A type that is not in the table gives KIND_PLAIN and the prefix "Object". The search runs to the
// end of the table, so a type should stand here once; of two equal ones the last would count.
constexpr NewObjectKind kNewObjectKinds[] = {
    {"spout", World::KIND_SPOUT, "Spout"},
    {"star", World::KIND_STAR, "Rarer"},
    {"bomb", World::KIND_BOMB, "Bomb"},
    {"switch", World::KIND_SWITCH, "Switch"},
    {"collectible", World::KIND_COLLECTIBLE, "Collectible"},
    {"fluidconverter", World::KIND_FLUID_CONVERTER, "FluidConverter"},
    {"floater", World::KIND_FLOATER, "Floater"},
    {"waterballoon", World::KIND_WATER_BALLOON, "WaterBalloon"},
    {"algaehider", World::KIND_ALGAE_HIDER, "AlgaeHider"},
    {"fan", World::KIND_FAN, "Fan"},
    {"door", World::KIND_DOOR, "Door"},
    {"generator", World::KIND_GENERATOR, "Generator"},
    {"portal", World::KIND_PORTAL, "Portal"},
    {"pipe", World::KIND_PIPE, "Pipe"},
    {"puffkinvacuum", World::KIND_PUFFKIN_VACUUM, "PuffkinVacuum"},
};

std::string lower(std::string text)
{
    // std::tolower is undefined for negative values other than EOF, so the characters go through
    // unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The roles of the link table.
enum class Role
{
    Source,    // an open or touch spout or a particlinator
    Receiving, // a drain or any other spout
    VacuumFan,
    Generator,
    Converter,
    Switch,
    Balloon,
    Door,
    Other
};

// Goes by the object's class, except for switches, which are known by mType. The object must not
// be null, as mType is read through it. A fan that is not a vacuum is Other, so it can be linked
// to a switch alone.
Role roleOf(const InteractiveObject* object)
{
    if (const auto* spout = dynamic_cast<const Spout*>(object))
    {
        const int type = spout->mSpoutType;
        return type == Spout::SPOUT_OPEN || type == Spout::SPOUT_TOUCH || type == Spout::SPOUT_PARTICLINATOR
                   ? Role::Source
                   : Role::Receiving;
    }
    if (const auto* fan = dynamic_cast<const Fan*>(object))
    {
        return fan->mIsVacuum ? Role::VacuumFan : Role::Other;
    }
    if (dynamic_cast<const Generator*>(object) != nullptr)
    {
        return Role::Generator;
    }
    if (dynamic_cast<const FluidConverter*>(object) != nullptr)
    {
        return Role::Converter;
    }
    if (object->mType == IOT_SWITCH)
    {
        return Role::Switch;
    }
    if (dynamic_cast<const WaterBalloon*>(object) != nullptr)
    {
        return Role::Balloon;
    }
    if (dynamic_cast<const Door*>(object) != nullptr)
    {
        return Role::Door;
    }
    return Role::Other;
}

bool isSpout(Role role)
{
    return role == Role::Source || role == Role::Receiving;
}

// The order of the two roles makes no difference. A switch goes with everything, another switch
// included; two Source spouts do not go together. _toggleLink needs a branch for each pair allowed
// here, or the link button would be enabled and do nothing.
bool linkable(Role a, Role b)
{
    const auto pair = [&](Role x, Role y) { return (a == x && b == y) || (a == y && b == x); };
    if (a == Role::Switch || b == Role::Switch)
    {
        return true;
    }
    return pair(Role::Source, Role::Receiving) || (isSpout(a) && b == Role::Converter) ||
           (isSpout(b) && a == Role::Converter) || pair(Role::Balloon, Role::Source) ||
           pair(Role::Door, Role::Generator) || pair(Role::Receiving, Role::VacuumFan) ||
           pair(Role::Receiving, Role::Generator);
}

} // namespace

// ---------------------------------------------------------------- new objects

void Screen_Editor::addObject(const std::string& file)
{
    if (!GameKit::ContentRoots::checkPath(file, {GameKit::ContentRoots::ZORRIT}, "editor object file"))
    {
        // Nothing is made; a sequence waiting for it ends.
        if (mEditMode != EM_NORMAL)
        {
            mSequenceDone = true;
            // An index equal to the count is out of range for _continueSequence, so an object that
            // still arrives is left unplaced. It also replaces the -1 with which a track waits for
            // its first piece.
            mSequenceIndex = static_cast<int>(mSequencePositions.size());
        }
        return;
    }
    InteractiveObject::getDefaultProperties(file, guarded(&Screen_Editor::_gotDefaultPropertiesNewObject));
}

// Makes the object, records it, fills in its properties and then, by edit mode, selects it or
// hands it to _continueSequence. The record has to exist before that last step, which looks it up
// by object.
void Screen_Editor::_gotDefaultPropertiesNewObject(void* params)
{
    const auto* answer = static_cast<const InteractiveObject::DefaultPropertiesParameters*>(params);
    if (answer == nullptr || !mWorld || !mWorld->mGrid)
    {
        return;
    }
    const std::string& file = answer->mFileName;
    Logger::printf(LOG_CHANNEL, Logger::Debug, " got default props for NEW OBJECT %s\n", file.c_str());
    if (!answer->mSuccess)
    {
        Logger::printf(LOG_CHANNEL, Logger::Error, "The editor cannot add \"%s\": not a readable object file.\n",
                       file.c_str());
        if (mEditMode != EM_NORMAL)
        {
            mSequenceDone = true;
            mSequenceIndex = static_cast<int>(mSequencePositions.size());
        }
        return;
    }
    World& world = *mWorld;
    const PropertyList& defaults = answer->mProperties;
    const std::string type = defaults.keyExists("Type") ? lower(defaults["Type"].asString()) : std::string();
    World::ObjectEntry entry;
    entry.mKind = World::KIND_PLAIN;
    std::string prefix = "Object";
    for (const NewObjectKind& kind : kNewObjectKinds)
    {
        if (type == kind.mType)
        {
            entry.mKind = kind.mKind;
            prefix = kind.mPrefix;
        }
    }
    entry.mType = type;
    entry.mPosition = mCameraPos;
    entry.mAngle = 0.0f;
    entry.mFile = file;
    // Names matter beyond display: switch and spout links, getObjectByName and the object editor
    // refer to objects by them. The text is cut to one character less than the node's name length.
    entry.mName = _getOpenObjectName(prefix).substr(0, PCSNode::NODE_NAME_LENGTH - 1);
    // The world's one maker of objects: the kind's class at the camera, one
    // cell in scale, with the world's callbacks.
    InteractiveObject* object = world.createObject(entry);
    object->init(file, PropertyList(), SharedPtr<Callback>());

    ObjectData record;
    record.mFilename = file;
    record.mObject = object;
    record.mProperties.setValueForKey("Filename", Property("/Zorrit/Objects/" + withoutFolders(file)));
    // The object goes into the world's list and into the editor's records; switch links, paths and
    // paste need the record and do nothing for an object without one.
    world.mObjects.push_back(object);
    mObjectData.push_back(record);

    // In the sequence modes the selection is left alone here: a track still has to read its two
    // ends from mSelection in _pressTrack.
    if (mEditMode == EM_NORMAL)
    {
        selectObject(nullptr, true);
        selectObject(object, true);
    }
    // The defaults go to every record of this file, the new one included. Values a record already
    // has win: the new record keeps its Filename and gains the keys it lacks.
    for (ObjectData& other : mObjectData)
    {
        if (other.mFilename != file)
        {
            continue;
        }
        other.mDefaultProperties = defaults;
        for (const auto& [key, value] : defaults)
        {
            if (!other.mProperties.keyExists(key))
            {
                other.mProperties.setValueForKey(key, value);
            }
        }
    }
    if (mEditMode == EM_TRACK || mEditMode == EM_PASTE)
    {
        _continueSequence(object);
    }
    mHideWhenCovered = true;
    auto* pipe = dynamic_cast<Pipe*>(object);
    auto* palette = dynamic_cast<Screen_EditorObjectSelect*>(ScreenManager::getScreenWithName(SID_EditorObjectSelect));
    if (pipe != nullptr && palette != nullptr && GameKit::canBuildScreen(SID_EditorObjectEditor))
    {
        // A new pipe's course is drawn at once, in place of the palette.
        palette->mCloseAfterPick = false;
        mHideWhenCovered = false;
        PropertyList properties;
        properties.setValueForKey("ObjectName", Property(std::string(object->getName())));
        properties.setValueForKey("CamPos", Property(mCameraPos));
        properties.setValueForKey("CamSize", Property(mCameraSize));
        properties.setValueForKey("PathMode", Property(1));
        properties.setValueForKey("DrawObject", Property(0));
        const Vector2 p = object->getWorldPosition();
        // For p = (10, 5) a straight pipe runs from (8.5, 5) to (11.5, 5). The smooth one gets
        // four points for a curve: (10, 5), (13, 5), (15, 8) and (15, 10).
        std::vector<Vector2> course = {p - Vector2(1.5f, 0.0f), p + Vector2(1.5f, 0.0f)};
        if (pipe->mPipeType == Pipe::PIPE_SMOOTH)
        {
            properties.setValueForKey("PathIsCurve", Property(1));
            course = {p, p + Vector2(3.0f, 0.0f), p + Vector2(5.0f, 3.0f), p + Vector2(5.0f, 5.0f)};
        }
        for (std::size_t i = 0; i < course.size(); ++i)
        {
            properties.setValueForKey("PathPoint" + std::to_string(i), Property(course[i]));
        }
        ScreenManager::popScreen(false);
        ScreenManager::pushScreen(SID_EditorObjectEditor, properties);
        ScreenManager::commitScreenChanges();
    }
}

InteractiveObject* Screen_Editor::getObjectByName(const std::string& name)
{
    ObjectData* record = _getObject(name);
    return record != nullptr ? record->mObject : nullptr;
}

void Screen_Editor::overridePointListForObject(InteractiveObject* object, const std::vector<Vector2>& points)
{
    ObjectData* record = _getObjectData(object);
    if (record == nullptr)
    {
        return;
    }
    // The points replace the whole stored path, from which _editObject later fills the object
    // editor. For a pipe the collision and the visuals are rebuilt from them too; for other
    // objects just the record changes.
    record->mPath = points;
    record->mPathIsPointList = false;
    if (auto* pipe = dynamic_cast<Pipe*>(object))
    {
        record->mPathIsPointList = true;
        pipe->updateCollisionByPath(points);
        pipe->updateVisualsByPath(points);
    }
}

// ---------------------------------------------------------------- links

void Screen_Editor::_showHideLinkButton()
{
    bool enabled = false;
    if (mSelection.size() == 2)
    {
        enabled = linkable(roleOf(mSelection.begin()->first), roleOf(std::next(mSelection.begin())->first));
    }
    _enable(W_LINK, enabled);
}

void Screen_Editor::_toggleLink()
{
    if (mSelection.size() != 2)
    {
        return;
    }
    InteractiveObject* a = mSelection.begin()->first;
    InteractiveObject* b = std::next(mSelection.begin())->first;
    Role ra = roleOf(a);
    Role rb = roleOf(b);
    // The link is kept with the switch, so the switch is brought to a. Of two switches, the first
    // in mSelection holds the link.
    if (rb == Role::Switch && ra != Role::Switch)
    {
        std::swap(a, b);
        std::swap(ra, rb);
    }
    if (ra == Role::Switch)
    {
        ObjectData* record = _getObjectData(a);
        // erase does the unlinking and tells by its count whether there was a link; 0 means there
        // was none, so the name is put in.
        if (record != nullptr && record->mConnectedObjects.erase(b->getName()) == 0)
        {
            record->mConnectedObjects.insert(b->getName());
        }
        return;
    }
    // The pair in the order of the table: receiving spouts first.
    const auto is = [&](Role x, Role y) {
        // The test also sorts. For a Source a and a Receiving b, is(Receiving, Source) swaps them
        // and returns true. A swap happens just when the answer is true, so a failed test leaves
        // the pair as it was. The static_casts in the branches rely on this order and on roleOf
        // having found the classes by dynamic_cast.
        if (ra == y && rb == x)
        {
            std::swap(a, b);
            std::swap(ra, rb);
        }
        return ra == x && rb == y;
    };
    if (is(Role::Receiving, Role::Source))
    {
        if (ObjectData* record = _getObjectData(a))
        {
            // This link lives in the receiving spout's record, under the other spout's name; the
            // links below are set on the objects themselves.
            GameKit::toggleConnection(record->mSpoutConnections, SpoutConnection{b->getName(), 1.0f});
        }
    }
    else if (is(Role::Receiving, Role::VacuumFan))
    {
        auto* fan = static_cast<Fan*>(b);
        auto* drain = static_cast<Spout*>(a);
        // The fan has one drain: choosing the connected one takes it off, choosing another
        // replaces it.
        fan->connectDrain(fan->mDrain == drain ? nullptr : drain);
    }
    else if (is(Role::Receiving, Role::Generator))
    {
        auto* spout = static_cast<Spout*>(a);
        auto* generator = static_cast<Generator*>(b);
        if (spout->hasGenerator(generator))
        {
            spout->removeGenerator(generator);
        }
        else
        {
            spout->addGenerator(generator);
        }
    }
    else if (is(Role::Receiving, Role::Converter) || is(Role::Source, Role::Converter))
    {
        auto* spout = static_cast<Spout*>(a);
        auto* converter = static_cast<FluidConverter*>(b);
        spout->mFluidConverter = spout->mFluidConverter == converter ? nullptr : converter;
    }
    else if (is(Role::Balloon, Role::Source))
    {
        auto* balloon = static_cast<WaterBalloon*>(a);
        // A balloon that has a spout is let go, whichever spout is selected with it; moving it to
        // another spout takes two presses.
        balloon->attachToSpout(balloon->mSpout != nullptr ? nullptr : static_cast<Spout*>(b));
    }
    else if (is(Role::Door, Role::Generator))
    {
        auto* door = static_cast<Door*>(a);
        auto* generator = static_cast<Generator*>(b);
        if (door->hasGenerator(generator))
        {
            door->removeGenerator(generator);
        }
        else
        {
            door->addGenerator(generator);
        }
    }
}

// ---------------------------------------------------------------- copies

void Screen_Editor::_paste()
{
    // The mode is set first because addObject and its callback act on it.
    mEditMode = EM_PASTE;
    mSequencePositions.clear();
    mSequenceAngles.clear();
    mSequenceFiles.clear();
    mSequenceSources.clear();
    mSequenceIndex = -1;
    for (const auto& entry : mSelection)
    {
        const ObjectData* record = _getObjectData(entry.first);
        // The four lists share one index, so an object without a record is left out of all of
        // them.
        if (record == nullptr)
        {
            continue;
        }
        mSequencePositions.push_back(entry.first->getWorldPosition() + GameKit::PASTE_OFFSET);
        mSequenceAngles.push_back(entry.first->getWorldAngle());
        mSequenceFiles.push_back(record->mFilename);
        mSequenceSources.push_back(entry.first);
    }
    if (mSequenceFiles.empty())
    {
        mEditMode = EM_NORMAL;
        return;
    }
    // Cleared without touching the widgets: the copies are selected next.
    mSelection.clear();
    // The sequence state is set before addObject, which ends the sequence itself when it refuses
    // the path. Just the first copy is asked for; _continueSequence asks for the next when one is
    // placed.
    mSequenceDone = false;
    mSequenceIndex = 0;
    addObject(mSequenceFiles.front());
}

// Takes in each new object of a paste or track. A track at index -1 has no plan yet, so its first
// piece goes to _pressTrack; after that, the object gets the position at mSequenceIndex.
void Screen_Editor::_continueSequence(InteractiveObject* object)
{
    const int count = static_cast<int>(mSequencePositions.size());
    if (mEditMode == EM_TRACK && mSequenceIndex == -1)
    {
        if (ObjectData* record = _getObjectData(object))
        {
            _pressTrack(*record);
        }
        return;
    }
    if (mSequenceIndex < 0 || mSequenceIndex >= count)
    {
        return;
    }
    const std::size_t i = static_cast<std::size_t>(mSequenceIndex);
    selectObject(object, true);
    object->setLocalPosition(mSequencePositions[i]);
    object->_applyConstraints();
    object->_updateGlobalShape(false);
    if (mEditMode == EM_PASTE)
    {
        object->setLocalAngle(mSequenceAngles[i]);
        object->_applyConstraints();
        object->_updateGlobalShape(false);
        ObjectData* record = _getObjectData(object);
        const ObjectData* source = i < mSequenceSources.size() ? _getObjectData(mSequenceSources[i]) : nullptr;
        if (record != nullptr && source != nullptr)
        {
            // The source's properties replace the file defaults just filled in. Its path and links
            // are not copied here.
            record->mProperties = source->mProperties;
        }
        // Counted up before addObject, so that an answer arriving inside that call already finds
        // the next index.
        ++mSequenceIndex;
        if (mSequenceIndex < count)
        {
            addObject(mSequenceFiles[std::size_t(mSequenceIndex)]);
        }
        else
        {
            mSequenceDone = true;
        }
        return;
    }
    // No next piece is asked for here, because _pressTrack asks for all of them itself.
    object->setLocalAngle(mTrackAngle);
    object->_applyConstraints();
    object->_updateGlobalShape(false);
    ++mSequenceIndex;
}

// ---------------------------------------------------------------- tracks

void Screen_Editor::_startTrack()
{
    if (mSelection.size() != 2)
    {
        return;
    }
    mEditMode = EM_TRACK;
    mSequencePositions.clear();
    // -1 marks that the track waits for its first piece, which is needed to measure the spacing.
    mSequenceIndex = -1;
    mSequenceDone = false;
    // One end with "smooth" in its file name is enough to lay smooth pieces:
    // "/Zorrit/Objects/path_smooth_mid.hs" in place of "path_locking_mid.hs".
    mTrackBaseName = "locking";
    for (const auto& entry : mSelection)
    {
        const ObjectData* record = _getObjectData(entry.first);
        if (record != nullptr && record->mFilename.find("smooth") != std::string::npos)
        {
            mTrackBaseName = "smooth";
        }
    }
    addObject("/Zorrit/Objects/path_" + mTrackBaseName + "_mid.hs");
}

// Lays the track between the two selected objects, with the first piece as the measure. The piece
// is taken by value, because the addObject calls below lead to new entries in mObjectData and a
// reference into it might not survive them.
void Screen_Editor::_pressTrack(ObjectData piece)
{
    InteractiveObject* a = nullptr;
    InteractiveObject* b = nullptr;
    for (const auto& entry : mSelection)
    {
        if (entry.first == piece.mObject)
        {
            continue;
        }
        (a == nullptr ? a : b) = entry.first;
    }
    const auto stop = [&]() {
        mSequenceDone = true;
        mSequenceIndex = static_cast<int>(mSequencePositions.size());
    };
    if (a == nullptr || b == nullptr || piece.mObject == nullptr)
    {
        stop();
        return;
    }
    // The spacing is 0.1 less than the sprite's width, so neighbours overlap a little: a width of
    // 1.1 gives a step of 1.0.
    const float length = piece.mObject->getSpriteWorldSizeAt(0).x - 0.1f;
    bool startIsA = true;
    const GameKit::TrackPlan plan = GameKit::planTrack(a->getWorldPosition(), b->getWorldPosition(), length, startIsA);
    if (!plan.mValid)
    {
        Logger::printf(LOG_CHANNEL, Logger::Error, "The track piece \"%s\" has no length; no track is laid.\n",
                       piece.mFilename.c_str());
        stop();
        return;
    }
    mTrackAngle = plan.mAngle;
    InteractiveObject* start = startIsA ? a : b;
    InteractiveObject* end = startIsA ? b : a;
    start->setLocalAngle(mTrackAngle);
    start->_applyConstraints();
    end->setLocalAngle(mTrackAngle);
    end->_applyConstraints();
    end->_updateGlobalShape(false);

    mSequenceDone = false;
    mSequenceIndex = 0;
    const Vector2 direction(std::cos(mTrackAngle), std::sin(mTrackAngle));
    const Vector2 origin = start->getWorldPosition();
    // With 4 steps of length 1 from (0, 0) at angle 0, the first piece goes to (1, 0), new ones to
    // (2, 0) and (3, 0), and the end object is moved to (4, 0) so that it closes the track.
    for (int k = 1; k <= plan.mCount; ++k)
    {
        const Vector2 position = origin + direction * (length * float(k));
        // Stored before the piece is asked for, so that _continueSequence finds the entry even if
        // the answer comes at once.
        mSequencePositions.push_back(position);
        if (k == 1)
        {
            selectObject(piece.mObject, true);
            piece.mObject->setLocalPosition(position);
            piece.mObject->_applyConstraints();
            piece.mObject->setLocalAngle(mTrackAngle);
            piece.mObject->_applyConstraints();
            piece.mObject->_updateGlobalShape(false);
            // The first piece has used entry 0, so the next to arrive takes entry 1. The pieces
            // come from one file, so the order of the answers does not matter.
            mSequenceIndex = 1;
        }
        else if (k < plan.mCount)
        {
            addObject(piece.mFilename);
        }
        else
        {
            end->setLocalPosition(position);
            end->_applyConstraints();
            end->_updateGlobalShape(false);
        }
    }
    mSequenceDone = true;
}

// ---------------------------------------------------------------- object editor

void Screen_Editor::_editObject(InteractiveObject* object)
{
    const ObjectData* record = _getObjectData(object);
    if (record == nullptr)
    {
        return;
    }
    auto* pipe = dynamic_cast<Pipe*>(object);
    PropertyList properties;
    // A pipe, a record marked for it or one with stored points opens in path mode; the rest open
    // by their object file, with nothing of the placed object passed along.
    const bool pathMode = pipe != nullptr || record->mPathEditorDefault || !record->mPath.empty();
    if (pathMode)
    {
        properties.setValueForKey("ObjectName", Property(std::string(object->getName())));
        properties.setValueForKey("CamPos", Property(mCameraPos));
        properties.setValueForKey("CamSize", Property(mCameraSize));
        properties.setValueForKey("PathMode", Property(1));
        properties.setValueForKey("DrawObject", Property(0));
        if (pipe != nullptr && pipe->mPipeType == Pipe::PIPE_SMOOTH)
        {
            properties.setValueForKey("PathIsCurve", Property(1));
        }
        // Without stored points the path starts at the camera, not at the object: with the camera
        // at (20, 8), a pipe gets (18.5, 8) and (21.5, 8), another object the single point (20,
        // 8).
        if (record->mPath.empty())
        {
            if (pipe != nullptr)
            {
                properties.setValueForKey("PathPoint0", Property(mCameraPos - Vector2(1.5f, 0.0f)));
                properties.setValueForKey("PathPoint1", Property(mCameraPos + Vector2(1.5f, 0.0f)));
            }
            else
            {
                properties.setValueForKey("PathPoint0", Property(mCameraPos));
            }
        }
        else
        {
            for (std::size_t i = 0; i < record->mPath.size(); ++i)
            {
                properties.setValueForKey("PathPoint" + std::to_string(i), Property(record->mPath[i]));
            }
        }
        if (pipe != nullptr)
        {
            properties.setValueForKey("RecalculateCenter", Property(1));
        }
        else
        {
            properties.setValueForKey("DrawObjectGhostsAtPoints", Property(1));
            properties.setValueForKey("PositionOnlyPath", Property(1));
        }
    }
    else
    {
        properties.setValueForKey("Object", Property(record->mFilename));
    }
    // Tested before mHideWhenCovered is changed and the screen pushed, so a refusal leaves the
    // editor as it was.
    if (!GameKit::canBuildScreen(SID_EditorObjectEditor))
    {
        Logger::printf(LOG_CHANNEL, Logger::Warn, "The object editor (%u) is not built yet.\n",
                       unsigned(SID_EditorObjectEditor));
        return;
    }
    mHideWhenCovered = !pathMode;
    ScreenManager::pushScreen(SID_EditorObjectEditor, properties);
    ScreenManager::commitScreenChanges();
}

} // namespace Zorrit
