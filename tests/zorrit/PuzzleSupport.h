#pragma once

// What the puzzle-kind tests share: definition files of a star seed, a
// collectible, a bomb, a switch and a fluid converter served from memory
// (sprite files without frames, so sprites exist and animations are
// finished by hand), bombs and switches that record their sounds, and a
// way to tell a sprite's listener that an animation finished.

#include "ZorritWorldSupport.h"

#include "Interactive/Bomb.h"
#include "Interactive/Collectible.h"
#include "Interactive/FluidConverter.h"
#include "Interactive/StarSeed.h"
#include "Interactive/Switch.h"

#include "Graphics/Sprite.h"
#include "Graphics/SpriteAnimation.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ZorritWorldTest
{

// A callback made from a lambda.
class PuzzleCallback : public Kestovar::Callback
{
public:
    explicit PuzzleCallback(std::function<void(void*)> f) : mFunction(std::move(f)) {}
    void invoke(void* data) override { mFunction(data); }

private:
    std::function<void(void*)> mFunction;
};

// A closed square of half-size `half` around `centre`.
inline std::string puzzleSquare(float half, float cx = 0.0f, float cy = 0.0f)
{
    const auto point = [](float x, float y) {
        return "<Point pos=\"" + std::to_string(x) + " " + std::to_string(y) + "\"/>";
    };
    return "<Shape>" + point(cx - half, cy - half) + point(cx - half, cy + half) + point(cx + half, cy + half) +
           point(cx + half, cy - half) + "</Shape>";
}

inline std::string puzzleSprite(const char* file, float x, float y, bool background = false)
{
    return "<Sprite filename=\"/Zorrit/Sprites/" + std::string(file) + ".sprite\" pos=\"" + std::to_string(x) + " " +
           std::to_string(y) + "\" gridSize=\"1 1\"" + (background ? " isBackground=\"true\"" : "") + "/>";
}

inline void addPuzzleObjectFiles(Kestovar::Testing::MemoryFileHandler& files)
{
    for (const char* sprite : {"seed", "item", "bomb", "switch", "button", "handle", "sign"})
    {
        files.setFile("/Zorrit/Sprites/" + std::string(sprite) + ".sprite", "<Sprite></Sprite>");
    }
    files.setFile("/Zorrit/Objects/star_seed.hs", "<InteractiveObject><Shapes>" + puzzleSquare(1.0f) +
                                                      "</Shapes><Sprites>" + puzzleSprite("seed", 0, 0) +
                                                      puzzleSprite("seed", 0, 0) + puzzleSprite("seed", 0, 0) +
                                                      puzzleSprite("seed", 0, 0) + "</Sprites></InteractiveObject>");
    files.setFile("/Zorrit/Objects/collectible.hs", "<InteractiveObject><Shapes>" + puzzleSquare(1.5f) +
                                                        "</Shapes><Sprites>" + puzzleSprite("item", 0, 0, true) +
                                                        puzzleSprite("item", 0, 0, true) +
                                                        "</Sprites></InteractiveObject>");
    files.setFile("/Zorrit/Objects/bomb.hs", "<InteractiveObject><Shapes>" + puzzleSquare(1.0f) + "</Shapes><Sprites>" +
                                                 puzzleSprite("bomb", 0, 0) + "</Sprites></InteractiveObject>");
    // Shape 0 the body, shape 1 the trigger above it; sprite 0 the look,
    // buttons at (-3, 0) and (3, 0).
    files.setFile("/Zorrit/Objects/switch.hs",
                  "<InteractiveObject><Shapes>" + puzzleSquare(1.0f) + puzzleSquare(0.5f, 0.0f, 2.0f) +
                      "</Shapes><Sprites>" + puzzleSprite("switch", 0, 0) + puzzleSprite("button", -3, 0) +
                      puzzleSprite("button", 3, 0) +
                      "</Sprites><DefaultProperties><Property name=\"SpoutCollisionIndex\" value=\"1\"/>"
                      "</DefaultProperties></InteractiveObject>");
    files.setFile("/Zorrit/Objects/converter.hs",
                  "<InteractiveObject><Shapes>" + puzzleSquare(1.0f) + "</Shapes><Sprites>" +
                      puzzleSprite("handle", 0, 1) + puzzleSprite("sign", 0, 0) + puzzleSprite("sign", 0, 0) +
                      "</Sprites><DefaultProperties><Property name=\"SpriteIndexWater\" value=\"1\"/>"
                      "<Property name=\"SpriteIndexSteam\" value=\"2\"/>"
                      "<Property name=\"HandleSpriteIndex\" value=\"0\"/></DefaultProperties></InteractiveObject>");
}

template <class Kind>
class Recording : public Kind
{
public:
    using Kind::Kind;
    void _playSound(int group) override { mPlayed.push_back(group); }
    std::vector<int> mPlayed;
};
using RecordingBomb = Recording<Bomb>;
using RecordingSwitch = Recording<Switch>;

// Tells the sprite's listener that the animation `name` finished.
inline void finishAnimation(Kestovar::Sprite* sprite, const std::string& name)
{
    Kestovar::SharedPtr<Kestovar::SpriteAnimation> animation(new Kestovar::SpriteAnimation());
    animation->setName(name);
    Kestovar::Sprite::EventParameters event{sprite, animation, 4, 0};
    if (sprite->getEventCallback())
    {
        sprite->getEventCallback()->invoke(&event);
    }
}

// Loads an object from a definition file served by the fixture (at once).
template <class T>
void loadPuzzleObject(T& object, const std::string& file, const Kestovar::PropertyList& properties = {})
{
    object.init(file, properties, Kestovar::SharedPtr<Kestovar::Callback>());
    ASSERT_EQ(object.mLoadState, InteractiveObject::LOAD_FINISHED) << file;
}

inline Kestovar::PropertyList puzzleProps(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    Kestovar::PropertyList list;
    for (const auto& [key, value] : entries)
    {
        list.setValueForKey(key, std::string(value));
    }
    return list;
}

} // namespace ZorritWorldTest
