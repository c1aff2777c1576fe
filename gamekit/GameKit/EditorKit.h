#pragma once

// What both games' level editors do alike, whatever their world: the grid
// width for the screen, the view's screen-to-world mapping, snapping to half
// a cell and to 5 degrees, the two-finger turn, the pinch and the pan, the
// spout links with their shares, the groups, the paste offset, the track
// plan and the names of new objects. The worlds, the object kinds and their
// key and type tables stay with each game.

#include "Containers/SharedPtr.h"
#include "Utilities/Color.h"
#include "Utilities/Logger.h"
#include "Utilities/PropertyList.h"
#include "Utilities/Rect.h"
#include "Utilities/Vector2.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Kestovar
{
class AABB;
class SpriteBatch;
class Texture;
class Widget;
} // namespace Kestovar

namespace GameKit
{

// A canvas widget's event as the editors read it: its kind (the canvas's
// event numbers: 1 down, 2 drag, 3 tap, 4 up, 5 two fingers) and the points
// (screen points) of the fingers on it, now and at the previous event.
struct CanvasGesture
{
    int mKind = 0;
    // A first finger is held on the canvas.
    bool mHeld = false;
    Kestovar::Vector2 mCurrent;
    Kestovar::Vector2 mPrevious;
    Kestovar::Vector2 mSecondCurrent;
    Kestovar::Vector2 mSecondPrevious;
};

// The gesture of a canvas event (`widget` the canvas, `kind` and `point` the
// event's number and point). False for a two-finger event without its second
// finger, which the editors ignore.
bool canvasGesture(int kind, const Kestovar::Vector2& point, const Kestovar::Widget* widget, CanvasGesture& out);

// Grid columns of an editor's world: 120 x width / height rounded half up,
// at least 90 (90 on a 320 x 480 screen, 180 on 480 x 320).
int editorColumns(const Kestovar::Vector2& screen);

// A screen point (points, y down) in the world under a view centred at
// `cameraPos` showing `cameraSize`, on a screen of `screen` points.
Kestovar::Vector2 editorScreenToWorld(const Kestovar::Vector2& point, const Kestovar::Vector2& cameraPos,
                                      const Kestovar::Vector2& cameraSize, const Kestovar::Vector2& screen);

// Rounds half away from zero: 0.5 gives 1, -0.5 gives -1, 0 stays 0.
float roundHalfAway(float value);

// A point snapped to half cells: each coordinate to the nearest multiple of
// half the (absolute) cell side, halves away from zero. A side that is not
// positive leaves the point as it is.
Kestovar::Vector2 snapToHalfCell(const Kestovar::Vector2& point, float cellWidth, float cellHeight);

// An angle (radians) to the nearest multiple of 5 degrees, halves away from
// zero.
float snapAngle(float radians);

// The turn (radians) of the line between two fingers from their previous
// points (p0, q0) to their current ones (p1, q1): the objects turn with the
// fingers, clockwise on the screen is negative in the world. Never more than
// 90 degrees either way.
float fingerTurn(const Kestovar::Vector2& p0, const Kestovar::Vector2& q0, const Kestovar::Vector2& p1,
                 const Kestovar::Vector2& q1);

// `offset` turned by `angle` (radians) about the origin.
Kestovar::Vector2 turnOffset(const Kestovar::Vector2& offset, float angle);

// One finger moved over an empty canvas from `previous` to `current` (screen
// points): the view follows the finger.
void panCamera(Kestovar::Vector2& cameraPos, const Kestovar::Vector2& cameraSize, const Kestovar::Vector2& screen,
               const Kestovar::Vector2& previous, const Kestovar::Vector2& current);

// Two fingers over an empty canvas: the view's width changes by the change of
// their distance as a share of the screen width (apart is a zoom in), the
// height keeps the screen's aspect, and the view follows their midpoint.
void pinchCamera(Kestovar::Vector2& cameraPos, Kestovar::Vector2& cameraSize, const Kestovar::Vector2& screen,
                 const Kestovar::Vector2& p0, const Kestovar::Vector2& q0, const Kestovar::Vector2& p1,
                 const Kestovar::Vector2& q1);

// The offset of a pasted copy from the object it copies.
inline const Kestovar::Vector2 PASTE_OFFSET(4.0f, -4.0f);

// How a track between two objects is laid with pieces `pieceLength` long.
struct TrackPlan
{
    // False when the pieces have no length: nothing is laid.
    bool mValid = false;
    // Angle of the pieces and of both ends (radians).
    float mAngle = 0.0f;
    // The track runs from the second end to the first.
    bool mReversed = false;
    // Piece positions: count - 1 pieces, then the far end's new place (one
    // piece when the count is 1).
    int mCount = 0;
};

// The number of piece spacings over `distance`: the whole spacings plus
// one, less one when the rest is under half a piece (and more than one is
// left). 0 when the piece has no length.
int trackCount(float distance, float pieceLength);

// The plan for a track from `a` to `b` (world positions of the two selected
// objects in selection order). The track starts at the left one; a nearly
// vertical track whose angle is negative starts at the other end and turns
// half round. Two equal points give angle 0 and one piece.
TrackPlan planTrack(const Kestovar::Vector2& a, const Kestovar::Vector2& b, float pieceLength, bool& startIsA);

// --- Launch properties ----------------------------------------------------

// The deepest folder path below the levels that the editors and their level
// browsers take from their launch properties.
constexpr int MAX_LAUNCH_FOLDERS = 32;

// The folders of launch properties: "Folder" followed by 0 ... "FolderSize" -
// 1, in order (a missing key gives an empty name); none without
// "FolderSize". A count below 0 or above MAX_LAUNCH_FOLDERS is refused with
// one log line naming `where`, and gives no folders.
std::vector<std::string> readLaunchFolders(const Kestovar::PropertyList& properties, const std::string& where);

// --- Levels that cannot be saved -------------------------------------------
//
// An editor writes only what it read: a level whose image did not load, or
// whose objects file was there but could not be read, opens without its
// objects, and saving it would put an empty file over the real one. Such a
// level is read only: the status label says why, and saving, uploading and
// play-testing are refused.

class ReadOnlyLevel
{
public:
    // Takes the world's load report of the level at `level`: `loaded` false
    // when the image did not load, `objectsUnreadable` when the objects file
    // is not one, `error` the world's account. A level that may not be
    // written is logged on `channel`.
    void takeLoad(const std::string& level, bool loaded, bool objectsUnreadable, const std::string& error,
                  const char* channel);
    // Why the level may not be written; empty when it may.
    const std::string& reason() const { return mReason; }
    // True, with the refusal logged and shown in `status` (the status label,
    // which may be missing), when the level may not be written; `action`
    // names what was refused.
    bool refuses(const std::string& action, Kestovar::Widget* status);
    // Shows the status line in `status`, hidden while there is nothing to say
    // (for a layout that loads after the level).
    void show(Kestovar::Widget* status) const;
    // Puts `text` on the status line (shown in `status`) until the next load:
    // what a save of a level that may be written left undone.
    void tell(const std::string& text, Kestovar::Widget* status);

private:
    std::string mLevel;
    std::string mReason;
    std::string mStatus;
    const char* mChannel = "EDITOR";
};

// --- Drawing --------------------------------------------------------------

// Sets up the GL state an editor screen draws with, whatever the screen drawn
// last in the previous frame left: blending on for premultiplied colours and
// the vertex colour multiplying the texture. The editors call it first in
// their draw.
void beginEditorDrawing();

// --- Link lines -----------------------------------------------------------

// A link line: one quad of the line texture from `from` to `to`, 0.4 thick.
void drawLinkLine(Kestovar::SpriteBatch& batch, const Kestovar::SharedPtr<Kestovar::Texture>& texture,
                  const Kestovar::Vector2& from, const Kestovar::Vector2& to, const Kestovar::Color& colour);

// The arrowhead at `to` of a line from `from`: two quads 4 long and 0.4
// thick, centred 2 units back along the line turned by +25 and -25 degrees.
void drawArrowHead(Kestovar::SpriteBatch& batch, const Kestovar::SharedPtr<Kestovar::Texture>& texture,
                   const Kestovar::Vector2& from, const Kestovar::Vector2& to, const Kestovar::Color& colour);

// The middle of an editor line picture, half its width and a quarter of its
// height: both games' pictures are white with their middle rows opaque
// (only the rows at the edges soft or clear), so this part is opaque white
// even when filtered and a quad drawn from it shows exactly its colour.
Kestovar::Rect lineTextureSolidPart(const Kestovar::Texture& texture);

// The highlight box around `bounds`: four bars `thickness` thick on the
// sides of the bounds grown to 1.25 times their size about their centre.
// With a texture the bars are drawn from `solid`, a part of it that is
// opaque white, so they show exactly their colour and can go to GL with the
// link lines drawn from the same texture; without one they are untextured.
void drawHighlightBox(Kestovar::SpriteBatch& batch, const Kestovar::SharedPtr<Kestovar::Texture>& texture,
                      const Kestovar::Rect& solid, const Kestovar::AABB& bounds, const Kestovar::Color& colour,
                      float thickness);

// --- Spout links ----------------------------------------------------------
//
// A connection is any record with `mConnectedName` (string) and
// `mProbability` (float).

template <class Connection>
void shareEvenly(std::vector<Connection>& connections)
{
    for (Connection& connection : connections)
    {
        connection.mProbability = 1.0f / float(connections.size());
    }
}

// Removes the first connection named `name`; the others share evenly then.
// False when there was none (nothing changes).
template <class Connection>
bool removeConnection(std::vector<Connection>& connections, const std::string& name)
{
    const auto found = std::find_if(connections.begin(), connections.end(),
                                    [&](const Connection& c) { return c.mConnectedName == name; });
    if (found == connections.end())
    {
        return false;
    }
    connections.erase(found);
    shareEvenly(connections);
    return true;
}

// Removes the connection named after `fresh`, or appends `fresh`; then they
// all share evenly. True when it was appended.
template <class Connection>
bool toggleConnection(std::vector<Connection>& connections, const Connection& fresh)
{
    if (removeConnection(connections, fresh.mConnectedName))
    {
        return false;
    }
    connections.push_back(fresh);
    shareEvenly(connections);
    return true;
}

// --- Groups ---------------------------------------------------------------

// A group of objects: each member once, in the order the members joined. A
// group read from a companion file keeps the file's order, so saving it again
// writes the same bytes.
template <class T>
class ObjectGroup
{
public:
    ObjectGroup() = default;
    ObjectGroup(std::initializer_list<T*> members)
    {
        for (T* member : members)
        {
            insert(member);
        }
    }

    // Adds `member` at the end unless it is in already; true when added.
    bool insert(T* member)
    {
        if (count(member) != 0)
        {
            return false;
        }
        mMembers.push_back(member);
        return true;
    }
    // Takes `member` out; the number taken out (0 or 1).
    std::size_t erase(const T* member)
    {
        const auto found = std::find(mMembers.begin(), mMembers.end(), member);
        if (found == mMembers.end())
        {
            return 0;
        }
        mMembers.erase(found);
        return 1;
    }
    std::size_t count(const T* member) const
    {
        return std::find(mMembers.begin(), mMembers.end(), member) != mMembers.end() ? 1 : 0;
    }
    std::size_t size() const { return mMembers.size(); }
    bool empty() const { return mMembers.empty(); }
    typename std::vector<T*>::const_iterator begin() const { return mMembers.begin(); }
    typename std::vector<T*>::const_iterator end() const { return mMembers.end(); }
    // The members whatever their order.
    std::set<T*> members() const { return std::set<T*>(mMembers.begin(), mMembers.end()); }
    // Same members in the same order.
    bool operator==(const ObjectGroup& other) const = default;

private:
    std::vector<T*> mMembers;
};

// The group button. Every group whose members are all in `selected` is
// dissolved; when none is, the selected objects leave their groups and form
// a new one. True when groups were dissolved.
// A new group takes the selection's members in the order given.
template <class T, class Selected>
bool toggleGroups(std::vector<ObjectGroup<T>>& groups, const std::vector<T*>& selection, Selected&& selected)
{
    bool removed = false;
    for (bool again = true; again;)
    {
        again = false;
        for (auto it = groups.begin(); it != groups.end(); ++it)
        {
            Kestovar::Logger::printf("EDITOR", Kestovar::Logger::Debug, "checking group with [%d] objects\n",
                                     int(it->size()));
            if (std::all_of(it->begin(), it->end(), [&](T* member) { return selected(member); }))
            {
                Kestovar::Logger::printf("EDITOR", Kestovar::Logger::Debug, "removing group with [%d] objects\n",
                                         int(it->size()));
                groups.erase(it);
                removed = again = true;
                break;
            }
        }
    }
    if (removed)
    {
        return true;
    }
    ObjectGroup<T> group;
    for (T* object : selection)
    {
        for (ObjectGroup<T>& existing : groups)
        {
            if (existing.erase(object) != 0)
            {
                Kestovar::Logger::printf("EDITOR", Kestovar::Logger::Debug, "removing object from group.\n");
            }
        }
        group.insert(object);
    }
    groups.push_back(group);
    Kestovar::Logger::printf("EDITOR", Kestovar::Logger::Debug, "created new group with [%d] objects\n",
                             int(group.size()));
    return false;
}

// Takes an object out of every group; groups left empty go.
template <class T>
void leaveGroups(std::vector<ObjectGroup<T>>& groups, T* object)
{
    for (auto it = groups.begin(); it != groups.end();)
    {
        it->erase(object);
        it = it->empty() ? groups.erase(it) : it + 1;
    }
}

// The objects of `selection` (a map or set keyed by object) in the order of
// `records` (each with an `mObject`): a new group or a saved file then has
// the same order whatever the objects' addresses.
template <class T, class Records, class Selection>
std::vector<T*> inRecordOrder(const Records& records, const Selection& selection)
{
    std::vector<T*> ordered;
    for (const auto& record : records)
    {
        if (record.mObject != nullptr && selection.count(record.mObject) != 0)
        {
            ordered.push_back(record.mObject);
        }
    }
    return ordered;
}

// Groups from a companion file's names (readEditorGroups): each name that
// `find` turns into an object joins its group, in file order; other names
// are skipped, and a group may stay empty.
template <class T, class Find>
std::vector<ObjectGroup<T>> groupsFromNames(const std::vector<std::vector<std::string>>& names, Find&& find)
{
    std::vector<ObjectGroup<T>> groups;
    for (const std::vector<std::string>& members : names)
    {
        ObjectGroup<T>& group = groups.emplace_back();
        for (const std::string& name : members)
        {
            if (T* object = find(name))
            {
                group.insert(object);
            }
        }
    }
    return groups;
}

// The members' names of each group in the group's order, as the companion
// file lists them.
template <class T>
std::vector<std::vector<std::string>> groupNames(const std::vector<ObjectGroup<T>>& groups)
{
    std::vector<std::vector<std::string>> names;
    for (const ObjectGroup<T>& group : groups)
    {
        std::vector<std::string>& members = names.emplace_back();
        for (const T* object : group)
        {
            members.push_back(object->getName());
        }
    }
    return names;
}

// The groups of an editor companion file: for each "Group" under the first
// "Groups" of the root "LevelData", in file order, the "name" of each of its
// "Object" children (other elements are skipped; a group may be empty; a
// document without "Groups" has none). Nothing (no value) for bytes that are
// not such a document: empty, cut short, not XML or another root.
std::optional<std::vector<std::vector<std::string>>> parseEditorGroups(const char* bytes, std::size_t length);
// The same, with no groups for bytes that are not such a document.
std::vector<std::vector<std::string>> readEditorGroups(const char* bytes, std::size_t length);

// --- Names and keys -------------------------------------------------------

// `prefix` and the counter's number, the counter moving on past every number
// tried; numbers whose name `taken` are skipped. The counter never goes back.
template <class Taken>
std::string openObjectName(const std::string& prefix, int& counter, Taken&& taken)
{
    for (;;)
    {
        std::string name = prefix + std::to_string(counter++);
        if (!taken(name))
        {
            return name;
        }
    }
}

// Calls `use(key, index)` for `prefix` + 0, 1, ... while the key exists;
// returns how many there were. The scan stops at the first missing index.
template <class Use>
int forEachIndexedKey(const Kestovar::PropertyList& properties, const std::string& prefix, Use&& use)
{
    int index = 0;
    for (; properties.keyExists(prefix + std::to_string(index)); ++index)
    {
        use(prefix + std::to_string(index), index);
    }
    return index;
}

} // namespace GameKit
