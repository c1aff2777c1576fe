#pragma once

// What the goal tests share: definition files of the goal kinds served from
// memory (a spout, a drain, a generator, the door with its panel corners and
// a portal with its guide sprite; sprite files are left out, so sprites
// exist without frames), a level of the goal kinds written as an objects
// file, and a door that records its sounds.

#include "ZorritWorldSupport.h"

#include "Interactive/Door.h"
#include "Interactive/Generator.h"
#include "Interactive/Portal.h"
#include "Interactive/Spout.h"
#include "World/GameState.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ZorritWorldTest
{

// A callback made from a lambda.
class FnCallback : public Kestovar::Callback
{
public:
    explicit FnCallback(std::function<void(void*)> f) : mFunction(std::move(f)) {}
    void invoke(void* data) override { mFunction(data); }

private:
    std::function<void(void*)> mFunction;
};

inline std::string squareShape(float half)
{
    const std::string h = std::to_string(half);
    return "<Shapes><Shape><Point pos=\"-" + h + " -" + h + "\"/><Point pos=\"-" + h + " " + h + "\"/><Point pos=\"" +
           h + " " + h + "\"/><Point pos=\"" + h + " -" + h + "\"/></Shape></Shapes>";
}

inline void addGoalObjectFiles(Kestovar::Testing::MemoryFileHandler& files)
{
    for (const char* sprite : {"gen", "door", "door_frame", "door_light", "guide", "piece"})
    {
        files.setFile("/Zorrit/Sprites/" + std::string(sprite) + ".sprite", "<Sprite></Sprite>");
    }
    files.setFile("/Zorrit/Objects/spout.hs",
                  "<InteractiveObject>" + squareShape(0.5f) +
                      "<DefaultProperties><Property name=\"OffsetToMouth\" value=\"0 -1.5\"/>"
                      "<Property name=\"ParticleSpeed\" value=\"4\"/>"
                      "<Property name=\"FluidsCollide\" value=\"0\"/>"
                      "<Property name=\"ExpulsionAngle\" value=\"-90\"/>"
                      "</DefaultProperties></InteractiveObject>");
    files.setFile("/Zorrit/Objects/basic_drain.hs", "<InteractiveObject>" + squareShape(3.0f) +
                                                        "<DefaultProperties><Property name=\"SpoutType\" "
                                                        "value=\"inlet\"/></DefaultProperties></InteractiveObject>");
    files.setFile("/Zorrit/Objects/generator.hs", "<InteractiveObject>" + squareShape(1.0f) +
                                                      "<Sprites><Sprite filename=\"/Zorrit/Sprites/gen.sprite\" "
                                                      "gridSize=\"2 2\"/></Sprites></InteractiveObject>");
    files.setFile("/Zorrit/Objects/door.hs",
                  "<InteractiveObject><Sprites>"
                  "<Sprite filename=\"/Zorrit/Sprites/door.sprite\" pos=\"0 0\" gridSize=\"4 6\"/>"
                  "<Sprite filename=\"/Zorrit/Sprites/door_frame.sprite\" pos=\"0 0\" gridSize=\"4 6\"/>"
                  "<Sprite filename=\"/Zorrit/Sprites/door_light.sprite\" pos=\"-1 2\" gridSize=\"1 1\"/>"
                  "<Sprite filename=\"/Zorrit/Sprites/door_light.sprite\" pos=\"1 -2\" gridSize=\"1 1\"/>"
                  "</Sprites><DefaultProperties><Property name=\"DoorSpriteIndex\" value=\"0\"/>"
                  "<Property name=\"DoorFrameIndex\" value=\"1\"/><Property name=\"LightUpperLeft\" value=\"2\"/>"
                  "<Property name=\"LightLowerRight\" value=\"3\"/></DefaultProperties></InteractiveObject>");
    files.setFile("/Zorrit/Objects/portal.hs",
                  "<InteractiveObject><Sprites><Sprite filename=\"/Zorrit/Sprites/guide.sprite\" pos=\"0 1\" "
                  "gridSize=\"2 2\"/></Sprites><DefaultProperties><Property name=\"DoorGuideSpriteIndex\" "
                  "value=\"0\"/></DefaultProperties></InteractiveObject>");
}

// One "Object" element: name, cell, properties (name, value).
inline std::string objectElement(const std::string& name, int column, int row,
                                 const std::vector<std::pair<std::string, std::string>>& properties)
{
    std::string out = "<Object name=\"" + name + "\"><GridLocation value=\"" + std::to_string(column) + "," +
                      std::to_string(row) + "\"/><Properties>";
    for (const auto& [key, value] : properties)
    {
        out += "<Property name=\"" + key + "\" value=\"" + value + "\"/>";
    }
    return out + "</Properties></Object>";
}

// A door whose sounds are recorded (group, pitch) instead of played.
class RecordingDoor : public Door
{
public:
    using Door::Door;
    void _playSound(int group, float, float pitch) override { mPlayed.emplace_back(group, pitch); }
    std::vector<std::pair<int, float>> mPlayed;
};

// Loads an object from a definition file served by the fixture (at once).
template <class T>
void loadObject(T& object, const std::string& file, const Kestovar::PropertyList& properties = {})
{
    object.init(file, properties, Kestovar::SharedPtr<Kestovar::Callback>());
    ASSERT_EQ(object.mLoadState, InteractiveObject::LOAD_FINISHED) << file;
}

inline Kestovar::PropertyList props(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    Kestovar::PropertyList list;
    for (const auto& [key, value] : entries)
    {
        list.setValueForKey(key, std::string(value));
    }
    return list;
}

} // namespace ZorritWorldTest
