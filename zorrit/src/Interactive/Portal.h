#pragma once

#include "Interactive/InteractiveObject.h"

#include <set>
#include <vector>

namespace Zorrit
{

class Door;

// A level's goal: doors standing on one spot (made when its file has
// loaded; the world names, loads and owns them). A door that becomes
// satisfied while another is not opens, and opened doors in front of the
// first closed one fade a second after the latest opening; the door whose
// satisfaction leaves none unsatisfied completes the portal (the base's
// mActive) and stays closed until openAllDoors.
class Portal : public InteractiveObject
{
public:
    Portal(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale);
    // Deletes the doors unless a world has taken them.
    ~Portal() override;

    void setProperties(const Kestovar::PropertyList& properties) override;
    void update(float dt) override;
    void draw(Kestovar::SpriteBatch* batch, DrawLayer layer, bool debug, float width) override;
    void _initFinished() override;

    void openAllDoors();
    std::set<int> getAcceptableFluids() const;
    int getOverflow() const;
    bool isComplete() const { return mActive; }

    // The most doors one portal makes.
    static constexpr int MAX_DOORS = 64;
    int mNumberDoors = 1;
    std::vector<Door*> mDoors;
    int mDoorGuideSpriteIndex = -1;
    float mOpenDelay = 0.0f;
    // The doors were made (once, at the end of the first load).
    bool mDoorsMade = false;
    // The world owns the doors (set when it registers them).
    bool mDoorsGiven = false;
};

} // namespace Zorrit
