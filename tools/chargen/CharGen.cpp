// Makes the game's characters outside the title menu: the lead character of
// the menus, the credits and the levels (actor 0 of the character manager),
// the second character (actor 1), and the characters standing on the level
// select. Every picture is drawn
// here from plain shapes and every movement is a set of keys, so the same
// files come out on every run.
//
//   chargen --content content
//
// Writes, below the content folder:
//   Textures/{tobbel,vexley}_parts.{png,imagelist}, Sprites/{tobbel,vexley}_parts_{head,body,arm,leg}.sprite
//   Skeletons/Armature_51.skeleton and Armature_51_animations.xml, Animations/Tobbel.xml, Curves/Tobbel/
//   Skeletons/tobbel_level.skeleton and tobbel_level_animations.xml, Animations/Tobbel_Level.xml,
//   Curves/TobbelLevel/
//   Skeletons/vexley_level.skeleton and vexley_level_animations.xml, Animations/Vexley_Level.xml,
//   Curves/VexleyLevel/
//   Skeletons/vexley.skeleton and vexley_animations.xml, Animations/Vexley.xml, Curves/Vexley/
//   Skeletons/vexleyNew.skeleton and vexleyNew_animations.xml, Animations/VexleyNew.xml, Curves/VexleyNew/
//
// The skeleton (y grows upward; units are points at scale 1): the root between
// the feet, the hip above it with the legs, the body, the head and the arms.
// Every animation drives the same tracks (position and angle of every bone,
// the scale of the hip and the head), so a cross-fade always has both ends.

#include "CharGen.h"

#include "Atlas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{

using namespace CharGen;

// Turns the painted parts and the movement tables into the files of five skeletons. main first
// writes one atlas with its sprites per character, then passes each Character entry to
// writeCharacter, which writes the skeleton, the rest curves, the animation file with its movement
// curves, and the actor description. These files refer to one another only by path and name, so
// the strings built in different functions have to agree. The bone table kBones is the shared
// base: it decides which tracks exist and what value a channel has at rest. The first failed write
// ends the run, leaving the files already written in place.
bool writeText(const std::string& path, const std::string& text)
{
    return KestovarTools::writeText("chargen", path, text);
}

std::string number(float v)
{
    // Values this close to zero become a plain 0. That also covers negative zero, which mirrored()
    // in CharMoves.cpp produces from its 0 keys and which would otherwise print as "-0".
    if (std::fabs(v) < 0.00005f)
    {
        v = 0.0f;
    }
    char text[32];
    // Four significant digits: 160 degrees, which is 2.7925 radians, is written as 2.793.
    std::snprintf(text, sizeof text, "%.4g", static_cast<double>(v));
    return text;
}

// --- pictures ----------------------------------------------------------------

// Writes <content>/Textures/<atlas>.png and .imagelist and one sprite file
// per part, <content>/Sprites/<atlas>_<part>.sprite.
bool writeParts(const std::string& content, const std::string& atlas, const std::vector<Picture>& pictures,
                const std::string& who)
{
    KestovarTools::AtlasFiles files;
    files.page = content + "/Textures/" + atlas + ".png";
    files.list = content + "/Textures/" + atlas + ".imagelist";
    // page and list are places on disk below the content folder; gameFile is the same picture as
    // the game's files name it, without that folder in front.
    files.gameFile = "/Textures/" + atlas + ".png";
    files.basePath = atlas;
    files.drawScale = number(DRAW_SCALE);
    files.comment = "The parts of " + who + ", stored upside down for the skeleton. Made by tools/chargen.";
    if (!KestovarTools::writeAtlas("chargen", files, pictures))
    {
        return false;
    }
    for (const Picture& picture : pictures)
    {
        // "head.png" gives "head", and so the file <atlas>_head.sprite that skeletonText points
        // to. A name without a dot would be used whole.
        const std::string part = picture.name.substr(0, picture.name.find('.'));
        // Each part becomes an animation of a single frame. The frame keeps the full picture name,
        // extension included, and textureBasePath repeats the basePath given to the atlas, so the
        // two must change together.
        const std::string text = "<?xml version=\"1.0\"?>\n<!-- " + who + "'s " + part +
                                 ". Made by tools/chargen. -->\n<Sprite>\n  <Animation name=\"still\" "
                                 "playbackMode=\"loop\" fps=\"1\" loopCount=\"-1\" textureBasePath=\"" +
                                 atlas + "/\" atlas=\"/Textures/" + atlas + ".imagelist\">\n    <Frame name=\"" +
                                 picture.name + "\"/>\n  </Animation>\n</Sprite>\n";
        if (!writeText(content + "/Sprites/" + atlas + "_" + part + ".sprite", text))
        {
            return false;
        }
    }
    return true;
}

// --- the skeleton ------------------------------------------------------------

struct Bone
{
    const char* name;
    float x;
    float y;
    bool scaled;
};

// The bones that animations drive, with their rest positions (the hip's from
// the root, the others' from the hip).
const Bone kBones[] = {{"hip", 0, 28, true},  {"legLeft", -8, 0, false},   {"legRight", 8, 0, false},
                       {"head", 0, 26, true}, {"armLeft", -18, 22, false}, {"armRight", 18, 22, false}};

std::string skeletonText(const std::string& name, const std::string& atlas, const std::string& animations,
                         const std::string& who)
{
    // The bone positions below are written out by hand and repeat those in kBones. Change both
    // together: otherwise the skeleton's own pose differs from the one the rest curves put it in.
    const std::string sprite = "/Sprites/" + atlas + "_";
    std::string s = "<?xml version=\"1.0\"?>\n<!-- " + who +
                    ": the root between the feet, the hip above it with the legs, the body, the head and the arms; "
                    "the parts are in /Textures/" +
                    atlas +
                    ".imagelist. Units are points at scale 1; y grows upward. Made by tools/chargen. -->\n"
                    "<Skeleton name=\"" +
                    name + "\" animations=\"" + animations + "\">\n";
    s += "  <Bone name=\"root\" localPos=\"0 0\">\n";
    s += "    <Bone name=\"hip\" localPos=\"0 28\">\n";
    s += "      <Bone name=\"legLeft\" localPos=\"-8 0\">\n";
    // Both legs use the same sprite file, as both arms do further down, so four pictures fill six
    // places. Each place still needs its own sprite name and layer.
    s += "        <Sprite name=\"legLeftPart\" relativePath=\"" + sprite +
         "leg.sprite\" localLayer=\"0\" localPos=\"0 -10\"/>\n";
    s += "      </Bone>\n";
    s += "      <Bone name=\"legRight\" localPos=\"8 0\">\n";
    s += "        <Sprite name=\"legRightPart\" relativePath=\"" + sprite +
         "leg.sprite\" localLayer=\"1\" localPos=\"0 -10\"/>\n";
    s += "      </Bone>\n";
    // The body is a sprite directly on the hip and has no bone of its own. It therefore moves,
    // turns and stretches with the hip, and no movement can address it separately.
    s +=
        "      <Sprite name=\"body\" relativePath=\"" + sprite + "body.sprite\" localLayer=\"2\" localPos=\"0 12\"/>\n";
    s += "      <Bone name=\"head\" localPos=\"0 26\">\n";
    // The picture sits 20 points above its bone, so a head angle swings it about a point near the
    // neck instead of its middle.
    s += "        <Sprite name=\"headPart\" relativePath=\"" + sprite +
         "head.sprite\" localLayer=\"3\" localPos=\"0 20\"/>\n";
    s += "      </Bone>\n";
    s += "      <Bone name=\"armLeft\" localPos=\"-18 22\">\n";
    s += "        <Sprite name=\"armLeftPart\" relativePath=\"" + sprite +
         "arm.sprite\" localLayer=\"4\" localPos=\"-1 -10\"/>\n";
    s += "      </Bone>\n";
    s += "      <Bone name=\"armRight\" localPos=\"18 22\">\n";
    s += "        <Sprite name=\"armRightPart\" relativePath=\"" + sprite +
         "arm.sprite\" localLayer=\"5\" localPos=\"1 -10\"/>\n";
    s += "      </Bone>\n";
    s += "    </Bone>\n  </Bone>\n</Skeleton>\n";
    return s;
}

// --- movements ---------------------------------------------------------------

const char* channelName(Channel c)
{
    switch (c)
    {
        case Channel::X: return "x";
        case Channel::Y: return "y";
        case Channel::Angle: return "angle";
        case Channel::ScaleX: return "sx";
        case Channel::ScaleY: return "sy";
    }
    return "";
}

// A scale rests at 1, not 0, because it is a factor. For the hip this gives x 0, y 28, angle 0 and
// both scales 1.
float restValue(const Bone& bone, Channel c)
{
    switch (c)
    {
        case Channel::X: return bone.x;
        case Channel::Y: return bone.y;
        case Channel::Angle: return 0.0f;
        case Channel::ScaleX:
        case Channel::ScaleY: return 1.0f;
    }
    return 0.0f;
}

// The value a curve holds: the rest value plus the offset (angles in
// radians), or the scale factor itself.
float absolute(const Bone& bone, Channel c, float key)
{
    switch (c)
    {
        case Channel::X:
        // Idle's hip key of 1.2 on y becomes 28 + 1.2 = 29.2.
        case Channel::Y: return restValue(bone, c) + key;
        // Degrees times pi / 180: the wave's 150 becomes about 2.618. The rest angle is 0, so
        // nothing needs adding.
        case Channel::Angle: return key * 0.017453292f;
        case Channel::ScaleX:
        case Channel::ScaleY: return key;
    }
    return key;
}

// Writes each key as time, value, two tangents and continuity, all separated by single spaces:
// time 1 with value 29.2 gives "1 29.2 0 0 Smooth". Zero tangents make the curve level at every
// key, so it eases from one to the next. The keys are written in the order given, so they must
// already be sorted by time. The Constant loops hold the first and last values outside the keys,
// which is why one key is enough for a rest curve.
std::string curveText(const std::string& about, const std::vector<Key>& keys)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- " + about +
                       " Made by tools/chargen. -->\n<XnaContent>\n  <Asset Type=\"Framework:Curve\">\n"
                       "    <PreLoop>Constant</PreLoop>\n    <PostLoop>Constant</PostLoop>\n    <Keys>";
    for (size_t i = 0; i < keys.size(); ++i)
    {
        text += (i == 0 ? "" : " ") + number(keys[i].t) + " " + number(keys[i].v) + " 0 0 Smooth";
    }
    return text + "</Keys>\n  </Asset>\n</XnaContent>\n";
}

// Writes one character's curves, animation file and actor description. Paths inside the files
// start at the content folder with a slash; content is put in front only when something goes to
// disk.
struct Writer
{
    std::string content;
    std::string curveFolder; // below /Curves/
    std::string who;

    std::string curvePath(const std::string& file) const { return "/Curves/" + curveFolder + "/" + file + ".xml"; }

    bool curve(const std::string& file, const std::string& about, const std::vector<Key>& keys) const
    {
        return writeText(content + curvePath(file), curveText(about, keys));
    }

    // The rest curves, one per bone and channel.
    bool restCurves() const
    {
        for (const Bone& bone : kBones)
        {
            for (Channel c : {Channel::X, Channel::Y, Channel::Angle, Channel::ScaleX, Channel::ScaleY})
            {
                // legLeft, legRight and the arms have no scale tracks, so curves for them would
                // never be used. With scales for the hip and the head alone, 22 rest curves are
                // written.
                if (!bone.scaled && (c == Channel::ScaleX || c == Channel::ScaleY))
                {
                    continue;
                }
                // animations() builds the same rest_<bone>_<channel> name to refer to these files,
                // so both places must keep one pattern.
                const std::string file = std::string("rest_") + bone.name + "_" + channelName(c);
                if (!curve(file, who + " at rest: the " + bone.name + "'s " + channelName(c) + ".",
                           {{0.0f, restValue(bone, c)}}))
                {
                    return false;
                }
            }
        }
        return true;
    }

    // The skeleton's animation file and the curves of every movement.
    bool animations(const std::string& path, const Repertoire& r) const
    {
        std::string text = "<?xml version=\"1.0\"?>\n<!-- " + who +
                           "'s movements; every one drives the same tracks, the curves are in /Curves/" + curveFolder +
                           ". Made by tools/chargen. -->\n<Animations>\n";
        for (const Move& move : r.moves)
        {
            for (const ChannelKeys& keys : move.channels)
            {
                // Checked before any curve of this movement is written. The loop over kBones below
                // only picks up keys whose bone it knows, so a misspelt bone would otherwise
                // vanish from the movement without a message.
                if (std::none_of(std::begin(kBones), std::end(kBones),
                                 [&](const Bone& bone) { return keys.bone == bone.name; }))
                {
                    std::fprintf(stderr, "chargen: %s moves %s, which is no bone\n", move.name.c_str(),
                                 keys.bone.c_str());
                    return false;
                }
            }
            text += "  <Animation name=\"" + move.name + "\" fps=\"30\" forceFPS=\"false\">\n";
            for (const Bone& bone : kBones)
            {
                std::map<Channel, std::string> paths;
                for (Channel c : {Channel::X, Channel::Y, Channel::Angle, Channel::ScaleX, Channel::ScaleY})
                {
                    // Every channel starts out on its rest curve, and the movement's own curves
                    // replace some of these paths below. IdleWave has no leg keys, for example, so
                    // its leg tracks all stay on rest curves. For a bone that is not scaled the
                    // two scale paths name no written file, but they are never put into the text.
                    paths[c] = curvePath(std::string("rest_") + bone.name + "_" + channelName(c));
                }
                for (const ChannelKeys& keys : move.channels)
                {
                    if (keys.bone != bone.name)
                    {
                        continue;
                    }
                    // The track of such a bone has no scale attributes, so the keys could not take
                    // effect; the run stops instead of dropping them.
                    if (!bone.scaled && (keys.channel == Channel::ScaleX || keys.channel == Channel::ScaleY))
                    {
                        std::fprintf(stderr, "chargen: %s scales %s, which keeps its size\n", move.name.c_str(),
                                     bone.name);
                        return false;
                    }
                    std::vector<Key> values;
                    for (const Key& key : keys.keys)
                    {
                        values.push_back({key.t, absolute(bone, keys.channel, key.v)});
                    }
                    // Gives names such as Idle_hip_y. Movement names must differ within a
                    // character, and a movement should list a bone's channel once, because a
                    // second entry would overwrite the first one's file.
                    const std::string file = move.name + "_" + bone.name + "_" + channelName(keys.channel);
                    if (!curve(file,
                               who + ", " + move.name + ": the " + bone.name + "'s " + channelName(keys.channel) + ".",
                               values))
                    {
                        return false;
                    }
                    paths[keys.channel] = curvePath(file);
                }
                text += std::string("    <NodeAnimationTrack node=\"") + bone.name + "\" posXRelCurvePath=\"" +
                        paths[Channel::X] + "\" posYRelCurvePath=\"" + paths[Channel::Y] + "\"\n" +
                        "                        angleRelCurvePath=\"" + paths[Channel::Angle] + "\"";
                // This must test the same flag as restCurves(), since a track that names a scale
                // curve relies on that file having been written.
                if (bone.scaled)
                {
                    text += "\n                        scaleXRelCurvePath=\"" + paths[Channel::ScaleX] +
                            "\" scaleYRelCurvePath=\"" + paths[Channel::ScaleY] + "\"";
                }
                text += "/>\n";
            }
            text += "  </Animation>\n";
        }
        // The animation file comes last, once every curve it names has been written.
        return writeText(content + path, text + "</Animations>\n");
    }

    // The actor description: scenes, groups and what follows them, and the
    // animations with their groups and scenes.
    bool description(const std::string& path, const Repertoire& r) const
    {
        std::string text = "<?xml version=\"1.0\"?>\n<!-- " + who +
                           " as an actor: the scenes it is shown in, the groups its animations are chosen from "
                           "(and the group that follows when one ends), and its animations. An animation without "
                           "scenes plays in every scene. Made by tools/chargen. -->\n<AnimationList>\n";
        // A repertoire without scenes, like those for the level select, gets no Scenes element at
        // all.
        if (!r.scenes.empty())
        {
            text += "  <Scenes>\n";
            for (const std::string& scene : r.scenes)
            {
                text += "    <Scene name=\"" + scene + "\"/>\n";
            }
            text += "  </Scenes>\n";
        }
        text += "  <Groups>\n";
        for (const Group& group : r.groups)
        {
            // No following group is written for an empty next, as with the Lose groups. A group
            // may also name itself: Idle is followed by Idle, while Win in the second character's
            // set leads to WinChew.
            if (group.next.empty())
            {
                text += "    <Group name=\"" + group.name + "\"/>\n";
                continue;
            }
            text += "    <Group name=\"" + group.name + "\">\n      <NextAnimationGroup name=\"" + group.next +
                    "\" loops=\"0\" probability=\"1\" crossFade=\"1\"/>\n    </Group>\n";
        }
        text += "  </Groups>\n  <Animations>\n";
        for (const Move& move : r.moves)
        {
            // armatureName has to equal the name animations() gave the same movement; both take it
            // from move.name, which keeps the two files in step.
            text += "    <Animation name=\"" + move.name + "\" armatureName=\"" + move.name + "\"";
            // Walk and TouchChuckleCycle take this short form: they are listed by name but belong
            // to no group.
            if (move.scenes.empty() && move.groups.empty() && move.markers.empty())
            {
                text += "/>\n";
                continue;
            }
            text += ">\n";
            if (!move.scenes.empty())
            {
                text += "      <Scenes>";
                for (const std::string& scene : move.scenes)
                {
                    text += "<Scene name=\"" + scene + "\"/>";
                }
                text += "</Scenes>\n";
            }
            if (!move.groups.empty())
            {
                text += "      <Groups>";
                for (const std::string& group : move.groups)
                {
                    text += "<Group name=\"" + group + "\"/>";
                }
                text += "</Groups>\n";
            }
            if (!move.markers.empty())
            {
                text += "      <Events>";
                for (float time : move.markers)
                {
                    // The time is in seconds from the start of the movement, like the times of the
                    // curve keys: win_eat's marker at 0.6 falls on the key where the head is
                    // squashed to 0.9.
                    text += "<Event type=\"marker\" time=\"" + number(time) + "\"/>";
                }
                text += "</Events>\n";
            }
            text += "    </Animation>\n";
        }
        return writeText(content + path, text + "  </Animations>\n</AnimationList>\n");
    }
};

// One skeleton to write. Several may share an atlas, but the skeleton, description and curves
// names must be unique, or a later entry would replace an earlier one's files.
struct Character
{
    std::string skeleton;    // file name below /Skeletons/, without ".skeleton"
    std::string name;        // the skeleton's name
    std::string atlas;       // the parts' atlas
    std::string description; // below /Animations/
    std::string curves;      // below /Curves/
    std::string who;
    Repertoire moves;
};

bool writeCharacter(const std::string& content, const Character& c)
{
    const std::string animations = "/Skeletons/" + c.skeleton + "_animations.xml";
    const Writer writer{content, c.curves, c.who};
    // Clears out curves of movements that have since been renamed or removed. It has to run before
    // the writer, and curves must name a folder of the character's own: a shared one would be
    // emptied again by the next character, and an empty name would take the whole Curves folder.
    std::filesystem::remove_all(content + "/Curves/" + c.curves);
    // The && chain stops at the first step that fails, and that false becomes exit code 1 in main.
    return writeText(content + "/Skeletons/" + c.skeleton + ".skeleton",
                     skeletonText(c.name, c.atlas, animations, c.who)) &&
           writer.restCurves() && writer.animations(animations, c.moves) &&
           writer.description("/Animations/" + c.description, c.moves);
}

} // namespace

int main(int argc, char** argv)
{
    std::string content;
    // Options are read as pairs of name and value. A lone --content has no partner, so the loop
    // skips it and the empty check below prints the usage. If the option is repeated, the last
    // folder counts.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string key = argv[i];
        if (key == "--content")
        {
            content = argv[i + 1];
        }
        else
        {
            std::fprintf(stderr, "chargen: unknown option %s\n", key.c_str());
            return 2;
        }
    }
    // Without this stop the paths would begin with "/Textures" or "/Curves" and point to the root
    // of the file system.
    if (content.empty())
    {
        std::fprintf(stderr, "usage: chargen --content <folder>\n");
        return 2;
    }
    // Exit code 1 stands for a failed write, 2 for a wrong command line. The two atlases serve all
    // five skeletons, so each is made once here, not per character.
    if (!writeParts(content, "tobbel_parts", characterParts(Who::Tobbel), "Tobbel") ||
        !writeParts(content, "vexley_parts", characterParts(Who::Vexley), "Vexley"))
    {
        return 1;
    }
    // The fields are filled by position: skeleton file, skeleton name, atlas, description, curve
    // folder, the name used in file comments, and the movements.
    const Character characters[] = {
        {"Armature_51", "Armature_51", "tobbel_parts", "Tobbel.xml", "Tobbel", "Tobbel", leadMoves()},
        {"tobbel_level", "tobbel_level", "tobbel_parts", "Tobbel_Level.xml", "TobbelLevel",
         "Tobbel on the level select", levelSelectMoves(Who::Tobbel)},
        {"vexley_level", "vexley_level", "vexley_parts", "Vexley_Level.xml", "VexleyLevel",
         "Vexley on the level select", levelSelectMoves(Who::Vexley)},
        // Actor 1 of the character manager, loaded from either rig by whoever
        // needs it first (the play screen's peek from below, a level of his
        // own, the level results), so both carry every movement.
        {"vexley", "vexley", "vexley_parts", "Vexley.xml", "Vexley", "Vexley", secondMoves()},
        {"vexleyNew", "vexleyNew", "vexley_parts", "VexleyNew.xml", "VexleyNew", "Vexley", secondMoves()},
    };
    for (const Character& character : characters)
    {
        if (!writeCharacter(content, character))
        {
            return 1;
        }
    }
    return 0;
}
