#pragma once

#include "Screens/OndrelScreen.h"

#include "Graphics/Sprite.h"
#include "Math/MathConstants.h"
#include "Utilities/Vector2.h"

#include <memory>

namespace Kestovar
{
class Widget;
class Widget_Group;
} // namespace Kestovar

namespace Zorrit
{

// The base of the screens where the player chooses what to play (the hub,
// the world select and the level select): their content hangs in a column
// of tube segments that reaches below the lowest content widget, closed by a
// door in its frame. A subclass opens the door when the player has chosen;
// when the door's "OPEN" animation ends, `_nextScreen` moves on.
//
// Layout ids the base relies on: 10 the segment template, 11 the next
// segment (their distance is the spacing), 12-23 the segment copies, 30 the
// door's place, 31 the frame's place (the door anchor), 33 and up the
// content that lengthens the tube.
class Screen_TubeScreen : public OndrelScreen
{
public:
    static constexpr int W_SEGMENT = 10;
    static constexpr int W_NEXT_SEGMENT = 11;
    static constexpr int W_FIRST_COPY = 12;
    static constexpr int MAX_SEGMENTS = 12;
    static constexpr int W_DOOR = 30;
    static constexpr int W_DOOR_FRAME = 31;
    static constexpr int W_FIRST_CONTENT = 33;
    static constexpr float SEGMENT_TURN = Kestovar::kPi;
    static constexpr const char* DOOR_SPRITE = "/Zorrit/Sprites/ui_door.sprite";
    static constexpr const char* DOOR_FRAME_SPRITE = "/Zorrit/Sprites/ui_door_frame.sprite";

    explicit Screen_TubeScreen(unsigned int screenId);
    ~Screen_TubeScreen() override;

    void enter() override {}
    void exit() override {}
    // Advances the door and then its frame; a screen whose layout failed has
    // no door, and then nothing moves.
    void update(float elapsedSeconds, bool isTopScreen) override;
    // Every subclass draws its own and calls this routine first on each
    // layer but 0.
    void draw(int layer) override = 0;
    void loadPropertyList(const Kestovar::PropertyList&) override {}

    // Drawn behind every widget.
    virtual void preBackgroundDraw(int layer) { (void)layer; }

    bool isDoorOpening() const { return mDoorOpening; }
    Kestovar::Sprite* getDoor() const { return mDoor.get(); }
    Kestovar::Sprite* getDoorFrame() const { return mDoorFrame.get(); }
    const Kestovar::Vector2& getDoorOffset() const { return mDoorOffset; }

    // The animation callback of both door sprites: the end of "OPEN" calls
    // `_nextScreen`.
    void _spriteAnimationEventCallback(void* data);

protected:
    // Builds the tube around the content, places the door and makes its
    // sprites. With a group the segments and door places join it.
    void _finalizeWidgets(Kestovar::Widget_Group* group);
    void _openDoor();
    virtual void _nextScreen() = 0;

    bool mDoorOpening = false;

private:
    std::unique_ptr<Kestovar::Sprite> mDoor;
    std::unique_ptr<Kestovar::Sprite> mDoorFrame;
    Kestovar::Widget* mDoorAnchor = nullptr;
    Kestovar::Vector2 mDoorOffset;
};

// The tube's segment count for content `height` tall with segments `spacing`
// apart: truncated, at most twelve, none for a spacing that is not positive.
int tubeSegmentCount(float height, float spacing);

} // namespace Zorrit
