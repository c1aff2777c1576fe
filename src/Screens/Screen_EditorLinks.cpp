// The level editor's operations on two or more objects: links, Y-switch
// routes and ports, groups, tracks and paste.

#include "Screens/Screen_Editor.h"

#include "Interactive/Fan.h"
#include "Interactive/InteractiveObject.h"
#include "Interactive/Spout.h"
#include "Interactive/WaterBalloon.h"
#include "Interactive/YSwitch.h"

#include "GameKit/EditorKit.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

using Connections = std::vector<World::WorldSpoutConnection>;

void shareEqually(Connections& connections)
{
    GameKit::shareEvenly(connections);
}

// The first entry with this name is returned, or end() when there is none, which callers test
// before they read or erase.
Connections::iterator findConnection(Connections& connections, const std::string& name)
{
    return std::find_if(connections.begin(), connections.end(),
                        [&](const World::WorldSpoutConnection& c) { return c.mConnectedName == name; });
}

// A Y-switch passes the cast to Spout too, so it is ruled out explicitly and keeps its own link
// rules. A null object gives false, because dynamic_cast of null is null.
bool isDrain(const InteractiveObject* object)
{
    const auto* spout = dynamic_cast<const Spout*>(object);
    return spout != nullptr && dynamic_cast<const YSwitch*>(object) == nullptr &&
           (spout->mSpoutType == SPOUT_DRAIN || spout->mSpoutType == 3);
}

bool isOpenSpout(const InteractiveObject* object)
{
    const auto* spout = dynamic_cast<const Spout*>(object);
    return spout != nullptr && dynamic_cast<const YSwitch*>(object) == nullptr &&
           (spout->mSpoutType == SPOUT_OPEN || spout->mSpoutType == SPOUT_TOUCH);
}

bool isVacuumFan(const InteractiveObject* object)
{
    const auto* fan = dynamic_cast<const Fan*>(object);
    return fan != nullptr && fan->mIsVacuum;
}

// What one object of a pair is, for the link button.
enum class LinkKind
{
    Drain,
    OpenSpout,
    Switch,
    Converter,
    Balloon,
    VacuumFan,
    YSwitch,
    Other
};

// The casts and spout types are tested before mType. The object must not be null, since mType is
// read without a check. A fan that is no vacuum ends as Other, which links to nothing but a
// switch.
LinkKind linkKind(const InteractiveObject* object)
{
    if (dynamic_cast<const YSwitch*>(object) != nullptr)
    {
        return LinkKind::YSwitch;
    }
    if (isDrain(object))
    {
        return LinkKind::Drain;
    }
    if (isOpenSpout(object))
    {
        return LinkKind::OpenSpout;
    }
    switch (object->mType)
    {
        case IOT_SWITCH: return LinkKind::Switch;
        case IOT_FLUID_CONVERTER: return LinkKind::Converter;
        case IOT_WATER_BALLOON: return LinkKind::Balloon;
        default: break;
    }
    return isVacuumFan(object) ? LinkKind::VacuumFan : LinkKind::Other;
}

// The order of a and b makes no difference. A single switch links to whatever the other object is,
// even Other; two switches fail the first test and match none of the pairs below, so they give
// false.
bool linkablePair(LinkKind a, LinkKind b)
{
    const auto pair = [&](LinkKind x, LinkKind y) { return (a == x && b == y) || (a == y && b == x); };
    if ((a == LinkKind::Switch) != (b == LinkKind::Switch))
    {
        return true;
    }
    return pair(LinkKind::Drain, LinkKind::OpenSpout) || pair(LinkKind::Converter, LinkKind::Drain) ||
           pair(LinkKind::Converter, LinkKind::OpenSpout) || pair(LinkKind::OpenSpout, LinkKind::Balloon) ||
           pair(LinkKind::Drain, LinkKind::VacuumFan) || pair(LinkKind::YSwitch, LinkKind::Drain) ||
           pair(LinkKind::YSwitch, LinkKind::OpenSpout) || pair(LinkKind::YSwitch, LinkKind::Converter) ||
           pair(LinkKind::YSwitch, LinkKind::YSwitch);
}

} // namespace

// ---------------------------------------------------------------- links

Screen_Editor::Roles Screen_Editor::_findRoles() const
{
    Roles roles;
    for (const auto& entry : mSelection)
    {
        InteractiveObject* object = entry.first;
        if (auto* ySwitch = dynamic_cast<YSwitch*>(object))
        {
            ++roles.mYSwitchCount;
            // The current Y-switch gets the main slot wherever it stands in the selection. With A
            // then B selected and B current, A is main at first and moves to the other slot when B
            // is met.
            if (ySwitch == mCurrentYSwitch)
            {
                roles.mOtherYSwitch = roles.mMainYSwitch;
                roles.mMainYSwitch = ySwitch;
            }
            else if (roles.mMainYSwitch == nullptr)
            {
                roles.mMainYSwitch = ySwitch;
            }
            else
            {
                roles.mOtherYSwitch = ySwitch;
            }
            continue;
        }
        if (isDrain(object))
        {
            roles.mDrain = static_cast<Spout*>(object);
        }
        else if (isOpenSpout(object))
        {
            roles.mOpenSpout = static_cast<Spout*>(object);
        }
        else if (object->mType == IOT_SWITCH)
        {
            roles.mSwitch = object;
            ++roles.mSwitchCount;
        }
        else if (object->mType == IOT_FLUID_CONVERTER)
        {
            roles.mConverter = object;
        }
        else if (object->mType == IOT_WATER_BALLOON)
        {
            roles.mBalloon = object;
        }
        else if (dynamic_cast<Fan*>(object) != nullptr)
        {
            roles.mVacuumFan = isVacuumFan(object) ? object : nullptr;
        }
    }
    return roles;
}

void Screen_Editor::_showHideLinkButton()
{
    bool link = false;
    bool ySwitch = false;
    if (mSelection.size() == 2)
    {
        const LinkKind a = linkKind(mSelection.begin()->first);
        const LinkKind b = linkKind(std::next(mSelection.begin())->first);
        link = linkablePair(a, b);
        ySwitch = a == LinkKind::YSwitch || b == LinkKind::YSwitch;
    }
    if (Widget* button = widget(W_LINK))
    {
        button->mVisible = link;
    }
    if (Widget* button = widget(W_PORT))
    {
        button->mVisible = link && ySwitch;
    }
}

// Works in two stages: first the drain's own links, then one branch of the chain below, in the
// order switch, converter, open spout, Y-switch pair. For a drain and a converter, the first stage
// finds nothing to link and the converter branch does the work.
void Screen_Editor::_toggleLink()
{
    const Roles roles = _findRoles();
    if (roles.mDrain != nullptr)
    {
        ObjectData* drain = _getObjectData(roles.mDrain);
        for (const auto& entry : mSelection)
        {
            InteractiveObject* object = entry.first;
            if (object == roles.mDrain)
            {
                continue;
            }
            const auto* spout = dynamic_cast<const Spout*>(object);
            if (spout != nullptr && (spout->mSpoutType == SPOUT_OPEN || spout->mSpoutType == SPOUT_TOUCH ||
                                     dynamic_cast<const YSwitch*>(object) != nullptr))
            {
                if (drain == nullptr || _getObjectData(object) == nullptr)
                {
                    continue;
                }
                World::WorldSpoutConnection connection;
                connection.mConnectedName = object->getName();
                connection.mProbability = 1.0f;
                connection.mPort = YSWITCH_TOP;
                GameKit::toggleConnection(drain->mSpoutConnections, connection);
            }
            else if (object == roles.mVacuumFan)
            {
                auto* fan = static_cast<Fan*>(object);
                fan->connectDrain(fan->mDrain == roles.mDrain ? nullptr : roles.mDrain);
            }
        }
    }
    if (roles.mSwitch != nullptr)
    {
        ObjectData* lever = _getObjectData(roles.mSwitch);
        if (lever == nullptr)
        {
            return;
        }
        for (const auto& entry : mSelection)
        {
            if (entry.first == roles.mSwitch || _getObjectData(entry.first) == nullptr)
            {
                continue;
            }
            const std::string name = entry.first->getName();
            // erase returns the number of names removed, so 0 means the object was not linked and
            // has to be added. Each selected object is flipped by itself.
            if (lever->mConnectedObjects.erase(name) == 0)
            {
                lever->mConnectedObjects.insert(name);
            }
        }
    }
    else if (roles.mConverter != nullptr)
    {
        for (const auto& entry : mSelection)
        {
            if (auto* spout = dynamic_cast<Spout*>(entry.first))
            {
                spout->mConverter = spout->mConverter == roles.mConverter ? nullptr : roles.mConverter;
            }
        }
    }
    else if (roles.mOpenSpout != nullptr)
    {
        if (roles.mBalloon != nullptr)
        {
            auto* balloon = static_cast<WaterBalloon*>(roles.mBalloon);
            // A balloon that has a spout is given null whichever spout is selected, so one press
            // never moves it straight from one spout to another.
            balloon->attachToSpout(balloon->mSpout != nullptr ? nullptr : roles.mOpenSpout);
        }
        if (roles.mMainYSwitch != nullptr)
        {
            _shiftYSwitchConnection(roles.mMainYSwitch, roles.mOpenSpout);
        }
    }
    else if (roles.mMainYSwitch != nullptr && roles.mOtherYSwitch != nullptr)
    {
        // The link is stored with the main Y-switch. When one of the two is the current Y-switch,
        // that one is therefore the source.
        _shiftYSwitchConnection(roles.mMainYSwitch, roles.mOtherYSwitch);
    }
}

// Each press moves the object one step through a cycle: not connected, front range, left range,
// right range, not connected. The range is not stored in the connection but follows from its
// index: [0, L) is front, [L, R) left and [R, count) right. With a single object a, the list stays
// [a] while L and R go from 1, 1 to 0, 1 to 0, 0, and the fourth press removes it.
void Screen_Editor::_shiftYSwitchConnection(YSwitch* ySwitch, InteractiveObject* object)
{
    ObjectData* record = _getObjectData(ySwitch);
    if (record == nullptr || object == nullptr || _getObjectData(object) == nullptr)
    {
        return;
    }
    const std::string yName = ySwitch->getName();
    // When the target is a Y-switch that already connects back to this one, that connection is
    // removed first, so the press does not leave the pair linked in both directions.
    if (auto* other = dynamic_cast<YSwitch*>(object))
    {
        ObjectData* otherRecord = _getObjectData(other);
        Connections& back = otherRecord->mSpoutConnections;
        const auto found = findConnection(back, yName);
        if (found != back.end())
        {
            const int index = static_cast<int>(found - back.begin());
            back.erase(found);
            if (index < other->mFirstRightSpout)
            {
                --other->mFirstRightSpout;
            }
        }
    }
    Connections& connections = record->mSpoutConnections;
    // The two range starts are indices into the connections: a fresh
    // Y-switch's defaults may point past them.
    const int count = static_cast<int>(connections.size());
    int& L = ySwitch->mFirstLeftSpout;
    int& R = ySwitch->mFirstRightSpout;
    // R comes first because it is the upper bound for L, and std::clamp needs bounds in order.
    // Afterwards 0 <= L <= R <= count holds, which the range tests and the insert below depend on.
    R = std::clamp(R, 0, count);
    L = std::clamp(L, 0, R);
    const auto found = findConnection(connections, object->getName());
    if (found == connections.end())
    {
        World::WorldSpoutConnection connection;
        connection.mConnectedName = object->getName();
        connection.mProbability = 1.0f;
        connection.mPort = YSWITCH_TOP;
        // Inserting at the front shifts the other entries up, so both starts move along and no
        // neighbour changes range. Adding a to [b, c] with L = 0, R = 1 gives [a, b, c] with L =
        // 1, R = 2.
        connections.insert(connections.begin(), connection);
        ++R;
        ++L;
        shareEqually(connections);
        return;
    }
    const int n = static_cast<int>(found - connections.begin());
    // Copied first, because the erase calls below invalidate found.
    const World::WorldSpoutConnection moved = *found;
    // Right to unlinked: both starts lie at or before n, so they stay correct. Shares are evened
    // out only when the list grows or shrinks, not in the two moves below.
    if (n >= R)
    {
        connections.erase(found);
        shareEqually(connections);
    }
    else if (n >= L)
    {
        // Left to right: one entry below R goes to the end, so R drops. Pressing b in [a, b, c]
        // with L = 1, R = 2 gives [a, c, b] with R = 1.
        connections.erase(found);
        connections.push_back(moved);
        --R;
    }
    else
    {
        connections.erase(found);
        // Front to left: L must drop before the insert, so that begin() + L is the first left slot
        // of the shortened list. R stays, because the entry lies below it before and after.
        --L;
        connections.insert(connections.begin() + L, moved);
    }
}

// The port is kept in the source's connection: the main Y-switch's record for two Y-switches, the
// drain's record for a drain and a Y-switch.
void Screen_Editor::_togglePort()
{
    const Roles roles = _findRoles();
    if (roles.mMainYSwitch != nullptr && roles.mOtherYSwitch != nullptr)
    {
        _shiftYSwitchPort(roles.mMainYSwitch, roles.mOtherYSwitch);
    }
    else if (roles.mDrain != nullptr && roles.mMainYSwitch != nullptr)
    {
        _shiftYSwitchPort(roles.mDrain, roles.mMainYSwitch);
    }
}

void Screen_Editor::_shiftYSwitchPort(InteractiveObject* spout, YSwitch* ySwitch)
{
    ObjectData* record = _getObjectData(spout);
    if (record == nullptr || ySwitch == nullptr)
    {
        return;
    }
    const auto found = findConnection(record->mSpoutConnections, ySwitch->getName());
    if (found == record->mSpoutConnections.end())
    {
        return;
    }
    switch (found->mPort)
    {
        case YSWITCH_TOP: found->mPort = YSWITCH_LEFT; break;
        case YSWITCH_LEFT: found->mPort = YSWITCH_RIGHT; break;
        default: found->mPort = YSWITCH_TOP; break;
    }
}

// ---------------------------------------------------------------- groups

// ---------------------------------------------------------------- placement

void Screen_Editor::_placeObject(InteractiveObject* object, const Vector2& position, float angle)
{
    object->setLocalPosition(position);
    object->setLocalAngle(angle);
    object->_applyConstraints();
    object->_updateGlobalShape(false);
}

void Screen_Editor::_startTrack()
{
    if (mSelection.size() != 2)
    {
        return;
    }
    // The state is set before addObject, because _placePending reads it when the piece arrives.
    // Index -1 means that no track is planned yet and sends the first piece to _pressTrack.
    mPlacementMode = PM_TRACK;
    mPendingPositions.clear();
    mPendingIndex = -1;
    mPendingDone = false;
    mTrackType = "locking";
    for (const auto& entry : mSelection)
    {
        const ObjectData* record = _getObjectData(entry.first);
        // One smooth end is enough to make the whole track smooth; otherwise
        // "/Objects/path_locking_mid.hs" is loaded.
        if (record != nullptr && record->mFilename.find("smooth") != std::string::npos)
        {
            mTrackType = "smooth";
        }
    }
    addObject("/Objects/path_" + mTrackType + "_mid.hs");
}

// Plans the track once the first piece exists, since its sprite width sets the spacing. The record
// is taken by value because the addObject calls below can move the stored records while the file
// name is still needed.
void Screen_Editor::_pressTrack(ObjectData piece)
{
    InteractiveObject* left = nullptr;
    InteractiveObject* right = nullptr;
    for (const auto& entry : mSelection)
    {
        if (entry.first == piece.mObject)
        {
            continue;
        }
        if (left == nullptr)
        {
            left = entry.first;
        }
        else if (right == nullptr)
        {
            right = entry.first;
        }
    }
    // Ends the attempt without laying a track. With the index at the list's size, _placePending
    // neither plans again, as it would at -1, nor places a further piece.
    const auto stop = [&]() {
        mPendingDone = true;
        mPendingIndex = static_cast<int>(mPendingPositions.size());
    };
    if (left == nullptr || right == nullptr || piece.mObject == nullptr)
    {
        stop();
        return;
    }
    if (right->getWorldPosition().x < left->getWorldPosition().x)
    {
        std::swap(left, right);
    }
    // The step is the sprite width less 0.1, so neighbouring pieces overlap a little: a piece 2.0
    // wide is laid every 1.9 units.
    const float L = piece.mObject->getSpriteWorldSizeAt(0).x - 0.1f;
    bool leftStarts = true;
    const GameKit::TrackPlan plan =
        GameKit::planTrack(left->getWorldPosition(), right->getWorldPosition(), L, leftStarts);
    if (!plan.mValid)
    {
        Logger::printf("QJX", Logger::Error, "The track piece \"%s\" has no length; no track is laid.\n",
                       piece.mFilename.c_str());
        stop();
        return;
    }
    mTrackAngle = plan.mAngle;
    const int count = plan.mCount;
    InteractiveObject* start = leftStarts ? left : right;
    InteractiveObject* end = leftStarts ? right : left;
    _placeObject(start, start->getLocalPosition(), mTrackAngle);
    _placeObject(end, end->getLocalPosition(), mTrackAngle);

    mPendingDone = false;
    mPendingIndex = 0;
    const Vector2 direction(std::cos(mTrackAngle), std::sin(mTrackAngle));
    const Vector2 origin = start->getWorldPosition();
    for (int j = 0; j < count; ++j)
    {
        // Point j lies j + 1 steps from the start. With a count of 4 and a step of 1.9, the loaded
        // piece goes to 1.9, two more are requested for 3.8 and 5.7, and the end object is moved
        // to 7.6.
        const Vector2 point = origin + direction * (L * float(j + 1));
        // Stored before addObject is called for this point, so the position is ready whenever the
        // piece arrives.
        mPendingPositions.push_back(point);
        if (j == 0)
        {
            selectObject(piece.mObject, true);
            _placeObject(piece.mObject, point, mTrackAngle);
            mPendingIndex = 1;
        }
        else if (j < count - 1)
        {
            addObject(piece.mFilename);
        }
        else
        {
            _placeObject(end, point, end->getLocalAngle());
        }
    }
    // Means that the pieces have been requested, not that they have arrived; _placePending goes by
    // mPendingIndex and does not test this flag.
    mPendingDone = true;
}

void Screen_Editor::_startPaste()
{
    mPlacementMode = PM_PASTE;
    mPendingPositions.clear();
    mPendingAngles.clear();
    mPendingFiles.clear();
    mPendingSources.clear();
    mPendingIndex = -1;
    _paste();
}

void Screen_Editor::_paste()
{
    for (const auto& entry : mSelection)
    {
        const ObjectData* record = _getObjectData(entry.first);
        if (record == nullptr)
        {
            continue;
        }
        // The four lists grow together, so index i describes the same copy in each. Objects
        // without a record are skipped before the first push.
        mPendingPositions.push_back(entry.first->getWorldPosition() + GameKit::PASTE_OFFSET);
        mPendingAngles.push_back(entry.first->getLocalAngle());
        mPendingFiles.push_back(record->mFilename);
        mPendingSources.push_back(entry.first);
    }
    if (mPendingFiles.empty())
    {
        // Nothing to copy.
        mPlacementMode = PM_IDLE;
        return;
    }
    // The selection is changed only after the loop has read it. Just the first file is requested
    // here; _placePending asks for the next one after placing a copy.
    selectObject(nullptr, true);
    mPendingDone = false;
    mPendingIndex = 0;
    addObject(mPendingFiles.front());
}

// Places one newly added object. In a track, the first one triggers the plan and later ones take
// the stored points in turn. In a paste, each copy requests the next: three objects use indices 0,
// 1 and 2 and finish at 3.
void Screen_Editor::_placePending(ObjectData& record)
{
    InteractiveObject* object = record.mObject;
    if (mPlacementMode == PM_TRACK)
    {
        if (mPendingIndex == -1)
        {
            _pressTrack(record);
            return;
        }
        if (mPendingIndex >= 0 && mPendingIndex < static_cast<int>(mPendingPositions.size()))
        {
            selectObject(object, true);
            _placeObject(object, mPendingPositions[std::size_t(mPendingIndex)], mTrackAngle);
            ++mPendingIndex;
        }
        return;
    }
    if (mPlacementMode != PM_PASTE)
    {
        return;
    }
    const int i = mPendingIndex;
    if (i < 0 || i >= static_cast<int>(mPendingPositions.size()))
    {
        return;
    }
    selectObject(object, true);
    _placeObject(object, mPendingPositions[std::size_t(i)], mPendingAngles[std::size_t(i)]);
    InteractiveObject* source = mPendingSources[std::size_t(i)];
    // The source's record is looked up again at this point; if there is none, the copy keeps the
    // properties it came with.
    if (const ObjectData* original = source != nullptr ? _getObjectData(source) : nullptr)
    {
        // The record may move when the vector grows: copy before writing.
        const PropertyList properties = original->mProperties;
        if (ObjectData* copy = _getObjectData(object))
        {
            copy->mProperties = properties;
        }
    }
    // Advanced before addObject, so the next arrival reads the next entry. Do not use record after
    // that call, since the stored records can move.
    mPendingIndex = i + 1;
    if (mPendingIndex < static_cast<int>(mPendingFiles.size()))
    {
        addObject(mPendingFiles[std::size_t(mPendingIndex)]);
    }
    else
    {
        mPendingDone = true;
    }
}

} // namespace Ondrel
