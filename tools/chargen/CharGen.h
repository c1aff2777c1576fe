#pragma once

// The parts of chargen: the characters' pictures (CharArt.cpp), their
// movements (CharMoves.cpp) and the file writers (CharGen.cpp).

#include "Atlas.h"
#include "ShapePaint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CharGen
{

using Picture = KestovarTools::Picture;

enum class Who
{
    Tobbel,
    Vexley,
};

// The parts of a character, in the order of the skeleton's part names:
// "head.png", "body.png", "arm.png", "leg.png". They are stored upside down:
// a skeleton is drawn with its y axis turned (growing upward in the world,
// and turned for the screen), which turns its pictures over as well.
std::vector<Picture> characterParts(Who who);

// Pictures are drawn at twice the size the skeleton uses.
constexpr float DRAW_SCALE = 0.5f;

// --- movements -------------------------------------------------------------

// One key of a curve: time in seconds and value.
struct Key
{
    float t;
    float v;
};

// The channels a track drives on a bone.
enum class Channel
{
    X,
    Y,
    Angle, // degrees here, radians in the files
    ScaleX,
    ScaleY,
};

struct ChannelKeys
{
    std::string bone;
    Channel channel;
    std::vector<Key> keys; // offsets from the rest pose (angles in degrees, scales as factors)
};

// One skeleton animation and how the actor description files it.
struct Move
{
    std::string name;
    std::vector<ChannelKeys> channels;
    std::vector<std::string> groups;
    std::vector<std::string> scenes; // empty: every scene
    std::vector<float> markers;      // times of its marker events, numbered from 0 in this order
};

// A group of the actor description and the group that follows one of its
// animations when it ends ("" for none).
struct Group
{
    std::string name;
    std::string next;
};

struct Repertoire
{
    std::vector<std::string> scenes;
    std::vector<Group> groups;
    std::vector<Move> moves;
};

// The lead character's repertoire for the menus, the credits, the levels and
// the level results.
Repertoire leadMoves();
// A character standing on the level select.
Repertoire levelSelectMoves(Who who);
// The second character in the levels, below the first one's levels, and on
// the level results.
Repertoire secondMoves();

} // namespace CharGen
