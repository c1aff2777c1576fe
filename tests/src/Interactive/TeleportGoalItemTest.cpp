// The teleporting goal item in a headless level: its stops merged from the
// level file, run in order by jumps and glides, with the records the world
// clears terrain by.

#include "../WorldLevelSupport.h"

#include "Interactive/Bomb.h"
#include "Interactive/IcyHot.h"

#include "Graphics/Sprite.h"
#include "Graphics/SpriteAnimation.h"

#include "Containers/Callback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{

using namespace WorldTest;
using Kestovar::SharedPtr;

class Spy : public Kestovar::Callback
{
public:
    Spy(SharedPtr<Kestovar::Callback> original, std::function<void(const StarSeedCallbackParameters&)> record)
        : mOriginal(std::move(original)), mRecord(std::move(record))
    {
    }
    void invoke(void* data) override
    {
        mRecord(*static_cast<const StarSeedCallbackParameters*>(data));
        if (mOriginal)
        {
            mOriginal->invoke(data);
        }
    }

private:
    SharedPtr<Kestovar::Callback> mOriginal;
    std::function<void(const StarSeedCallbackParameters&)> mRecord;
};

class TeleportGoalItemTest : public LevelFixture
{
};

TEST_F(TeleportGoalItemTest, StopsMergedFromTheLevelFileRunInOrderByJumpsAndGlides)
{
    const std::vector<std::pair<std::string, std::string>> teleport = {
        {"Type", "star"}, {"Filename", "/Objects/star.hs"}, {"StarType", "teleport"}, {"TeleportID", "7"}};
    auto with = [&teleport](std::vector<std::pair<std::string, std::string>> more) {
        more.insert(more.begin(), teleport.begin(), teleport.end());
        return more;
    };
    auto world = loadWith(soilLevel(40, 40),
                          objectsFile({{"goal", "10,10", with({{"TeleportWaitTime", "1"}})},
                                       {"", "30,10", with({{"TeleportWaitTime", "0.5"}})},
                                       {"", "30,30", with({{"TeleportWaitTime", "1"}, {"TeleportMoveTime", "2"}})},
                                       // Another item's stop: not merged into this one.
                                       {"", "20,30", with({{"TeleportID", "8"}})}}));
    auto* seed = find<StarSeed>(*world, "goal");
    ASSERT_NE(seed, nullptr);
    ASSERT_EQ(seed->mWaypoints.size(), 3u);
    const Vector2 stops[3] = {seed->mWaypoints[0].mPosition, seed->mWaypoints[1].mPosition,
                              seed->mWaypoints[2].mPosition};
    EXPECT_EQ(stops[0], seed->getWorldPosition());
    EXPECT_EQ(stops[1], cellCentre(*world, 30, 10));
    EXPECT_EQ(seed->mWaypoints[2].mEase, InteractiveObject::MOVE_EASE_OUT);
    EXPECT_EQ(seed->getPreviousTeleportPos(), stops[2]);
    EXPECT_EQ(world->getMaterialForPosition(stops[1]), MT_DIRT);

    std::vector<StarSeedCallbackParameters> records;
    seed->mStateChangeCallback = SharedPtr<Kestovar::Callback>(
        new Spy(seed->mStateChangeCallback, [&records](const StarSeedCallbackParameters& r) { records.push_back(r); }));
    seed->triggerPlatinumLightIntro(1.0f);
    for (int f = 0; f < 120 && seed->mState != StarSeed::SEED_IDLE; ++f)
    {
        frame(*world);
    }
    ASSERT_EQ(seed->mState, StarSeed::SEED_IDLE);
    records.clear();

    std::vector<int> order;
    std::vector<int> framesAt;
    int glideStart = -1;
    Vector2 halfway;
    float halfwayTimer = 0.0f;
    Vector2 resting;
    size_t recordsInRound = 0;
    for (int f = 0; f < 400; ++f)
    {
        const int before = seed->mWaypointIndex;
        frame(*world);
        if (seed->mWaypointIndex != before)
        {
            order.push_back(seed->mWaypointIndex);
            framesAt.push_back(f);
            if (seed->mWaypointIndex == 2 && glideStart < 0)
            {
                glideStart = f;
            }
            if (order.size() == 4)
            {
                recordsInRound = records.size();
            }
        }
        if (glideStart >= 0 && f == glideStart + 60)
        {
            halfway = seed->getWorldPosition();
            halfwayTimer = seed->mTeleportTimer;
        }
        if (glideStart >= 0 && f == glideStart + 150)
        {
            resting = seed->getWorldPosition();
        }
    }
    // 1 s at stop 0, 0.5 s at stop 1, 2 s of glide and 1 s at stop 2, then
    // round again.
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 4), (std::vector<int>{1, 2, 0, 1}));
    EXPECT_NEAR(framesAt[0], 60, 1);
    EXPECT_NEAR(framesAt[1] - framesAt[0], 30, 1);
    EXPECT_NEAR(framesAt[2] - framesAt[1], 180, 1);
    EXPECT_NEAR(framesAt[3] - framesAt[2], 60, 1);

    // About halfway through an eased-out glide (2 s into a 1 s wait) it has
    // covered sin(u pi / 2) of the way.
    const float u = 1.0f - (halfwayTimer - 1.0f) / 2.0f;
    EXPECT_NEAR(u, 0.5f, 0.02f);
    const Vector2 expected = stops[1] + (stops[2] - stops[1]) * std::sin(u * 1.5707963f);
    EXPECT_NEAR(halfway.x, expected.x, 1e-3f);
    EXPECT_NEAR(halfway.y, expected.y, 1e-3f);
    // Once the glide is over it waits at its stop.
    EXPECT_NEAR(resting.x, stops[2].x, 1e-3f);
    EXPECT_NEAR(resting.y, stops[2].y, 1e-3f);

    // What one round sent (the next glide starts at the end of the span).
    records.resize(recordsInRound);
    auto count = [&records](int event) {
        return std::count_if(records.begin(), records.end(),
                             [event](const StarSeedCallbackParameters& r) { return r.mEvent == event; });
    };
    // Three jumps in the round (to 1, to 0, to 1 again), one burst, a cut
    // every update of the glide.
    EXPECT_EQ(count(StarSeed::SEED_EVENT_TELEPORT), 3);
    EXPECT_EQ(count(StarSeed::SEED_EVENT_BURST), 1);
    EXPECT_NEAR(double(count(StarSeed::SEED_EVENT_MOVE_CUT)), 120.0, 2.0);
    // About sixty wind-up particles before each jump.
    const double windUps = double(count(StarSeed::SEED_EVENT_WINDUP));
    EXPECT_NEAR(windUps / 3.0, 60.0, 4.0);

    // The hole at the first destination grew in steps of at least 0.25 and
    // the jump cleared it whole.
    std::vector<float> grow;
    for (const StarSeedCallbackParameters& r : records)
    {
        if (r.mEvent == StarSeed::SEED_EVENT_TELEPORT)
        {
            EXPECT_FLOAT_EQ(r.mRadius, seed->mCutRadius);
            break;
        }
        if (r.mEvent == StarSeed::SEED_IDLE && r.mRadius > 0.0f)
        {
            grow.push_back(r.mRadius);
        }
    }
    ASSERT_GE(grow.size(), 2u);
    for (size_t i = 1; i < grow.size(); ++i)
    {
        EXPECT_GE(grow[i] - grow[i - 1], 0.25f - 1e-4f);
    }
    EXPECT_EQ(world->getMaterialForPosition(stops[1]), MT_EMPTY);
    // The glide cut its way through the soil.
    EXPECT_EQ(world->getMaterialForPosition((stops[1] + stops[2]) * 0.5f), MT_EMPTY);
}

bool present(const World& world, const InteractiveObject* object)
{
    return std::find(world.mObjects.begin(), world.mObjects.end(), object) != world.mObjects.end();
}

// An item that appears over a bomb sets it off at once, without its fuse.
TEST_F(TeleportGoalItemTest, AnItemOverABombSetsItOffAtOnce)
{
    auto world = loadWith(
        openLevel(40, 30),
        objectsFile(
            {{"goal",
              "16,15",
              {{"Type", "star"}, {"Filename", "/Objects/star.hs"}, {"StarType", "teleport"}, {"TeleportID", "1"}}},
             {"bomb", "15,15", {{"Type", "bomb"}, {"Filename", "/Objects/bomb.hs"}}}}));
    auto* seed = find<StarSeed>(*world, "goal");
    auto* bomb = find<Bomb>(*world, "bomb");
    ASSERT_NE(seed, nullptr);
    ASSERT_NE(bomb, nullptr);
    seed->triggerPlatinumLightIntro(1.0f);
    int highest = Bomb::BOMB_IDLE;
    bool fuseSeen = false;
    for (int f = 0; f < 120 && present(*world, bomb); ++f)
    {
        frame(*world);
        if (present(*world, bomb))
        {
            highest = std::max(highest, bomb->mBombState);
            const auto& animation = bomb->mSprites[0].mSprite->getCurrentAnimation();
            fuseSeen = fuseSeen || (animation && animation->getName() == "BOMB_FLASH");
        }
    }
    EXPECT_TRUE(!present(*world, bomb) || highest >= Bomb::BOMB_LIT);
    EXPECT_FALSE(fuseSeen);
}

// Gliding to a stop that cuts rock carves away the heat or cold device it
// touches on the way, also one beyond its cut radius; a glide that does not
// cut rock, or a jump, leaves it.
TEST_F(TeleportGoalItemTest, AGlideThatCutsRockRemovesTheDevicesItPasses)
{
    struct Case
    {
        const char* mMoveTime;
        const char* mCutsRock;
        bool mRemoved;
    };
    for (const Case& c : {Case{"1", "1", true}, Case{"1", "0", false}, Case{"0", "1", false}})
    {
        SCOPED_TRACE(std::string("move ") + c.mMoveTime + ", cuts rock " + c.mCutsRock);
        const std::vector<std::pair<std::string, std::string>> teleport = {
            {"Type", "star"}, {"Filename", "/Objects/star.hs"}, {"StarType", "teleport"}, {"TeleportID", "3"}};
        auto with = [&teleport](std::vector<std::pair<std::string, std::string>> more) {
            more.insert(more.begin(), teleport.begin(), teleport.end());
            return more;
        };
        auto world = loadWith(
            openLevel(40, 30),
            objectsFile(
                {{"goal", "8,12", with({{"TeleportWaitTime", "0.2"}, {"CutRadius", "0.5"}})},
                 {"", "32,12",
                  with({{"TeleportWaitTime", "5"}, {"TeleportMoveTime", c.mMoveTime}, {"CutsRock", c.mCutsRock}})},
                 {"icicle", "20,14", {{"Type", "icyhot"}, {"Filename", "/Objects/icicle.hs"}}}}));
        auto* seed = find<StarSeed>(*world, "goal");
        auto* icicle = find<IcyHot>(*world, "icicle");
        ASSERT_NE(seed, nullptr);
        ASSERT_NE(icicle, nullptr);
        ASSERT_EQ(world->mIcyHots.size(), 1u);
        // Out of the cut's reach, within the item's outline's.
        const float apart = std::abs(icicle->getWorldPosition().y - seed->getWorldPosition().y);
        ASSERT_GT(apart, seed->mCutRadius);
        ASSERT_LT(apart, 2.5f);
        seed->triggerPlatinumLightIntro(1.0f);
        for (int f = 0; f < 240 && seed->mState != StarSeed::SEED_IDLE; ++f)
        {
            frame(*world);
        }
        ASSERT_EQ(seed->mState, StarSeed::SEED_IDLE);
        for (int f = 0; f < 150; ++f)
        {
            frame(*world);
        }
        ASSERT_EQ(seed->mWaypointIndex, 1);
        EXPECT_NEAR(seed->getWorldPosition().x, seed->mWaypoints[1].mPosition.x, 1e-3f);
        EXPECT_EQ(!present(*world, icicle), c.mRemoved);
        EXPECT_EQ(world->mIcyHots.empty(), c.mRemoved);
    }
}

} // namespace
