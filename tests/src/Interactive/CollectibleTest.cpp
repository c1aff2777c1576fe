// Collectibles buried in a headless level: the ghost check against the
// player database, how far a dig uncovers them, the report to the world's
// owner and the fade that removes them.

#include "../WorldLevelSupport.h"

#include "Interactive/Collectible.h"
#include "Progress/PlayerDatabase.h"
#include "support/engine/TempDatabase.h"

#include "Database/DatabaseManager.h"
#include "Graphics/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace
{

using namespace WorldTest;

// Records what the owner screen hears of collections.
class CollectedProbe : public Kestovar::Callback
{
public:
    // Stores a copy, so the records can be read after the call that reported them has ended. The
    // cast is unchecked: this probe may only be set where the caller passes
    // CollectibleNotificationParameters.
    void invoke(void* params) override
    {
        records.push_back(*static_cast<const World::CollectibleNotificationParameters*>(params));
    }
    std::vector<World::CollectibleNotificationParameters> records;
};

// A level of soil with an item buried in its middle.
std::string soilLevel()
{
    std::string map;
    for (int y = 0; y < 30; ++y)
    {
        // The map is 30 by 30, with '#' in the first 28 rows and 'R' in the last two, so the item
        // at 15,15 has diggable soil on all sides.
        map += std::string(30, y < 28 ? '#' : 'R') + "\n";
    }
    return map;
}

ObjectEntry buried(const std::string& id)
{
    ObjectEntry entry{"gem", "15,15", {{"Type", "collectible"}, {"Filename", "/Objects/collectible.hs"}}};
    if (!id.empty())
    {
        // An empty id leaves the property out altogether, which is how the tests build an item
        // without an id.
        entry.mProperties.emplace_back("CollectibleID", id);
    }
    return entry;
}

class CollectibleTest : public LevelFixture
{
protected:
    // Runs even when an assertion ended the test early, so no connection under this key is left
    // for the next test. The body runs before the members are destroyed, so the connection closes
    // while the temporary database still exists.
    ~CollectibleTest() override { Kestovar::DatabaseManager::closeDatabase(PlayerDatabase::KEY); }

    // A player database whose CollectibleInfo holds the rows.
    void openDatabase(const std::string& rows)
    {
        // Replaces any earlier temporary database, so a test that calls this more than once must
        // close the connection first.
        mDatabase.emplace("CREATE TABLE CollectibleInfo (ID INTEGER PRIMARY KEY, Unlocked INTEGER NOT NULL DEFAULT 0,"
                          " Basename TEXT DEFAULT '', HasViewed INTEGER NOT NULL DEFAULT 0);"
                          "CREATE TABLE FoodInfo (ID INTEGER PRIMARY KEY, Basename TEXT DEFAULT '',"
                          " ObjectName TEXT DEFAULT '', GroupName TEXT DEFAULT '',"
                          " Unlocked INTEGER NOT NULL DEFAULT 0, HasViewed INTEGER NOT NULL DEFAULT 0);" +
                          rows);
        ASSERT_TRUE(Kestovar::DatabaseManager::openDatabase(mDatabase->path(), PlayerDatabase::KEY));
    }

    Collectible* load(const ObjectEntry& entry)
    {
        mWorld = loadWith(soilLevel(), objectsFile({entry}));
        // The world's callback pointer takes the new probe, and mProbe only looks at it: it is
        // good as long as the world keeps that callback.
        mWorld->mCollectibleCallback = Kestovar::SharedPtr<Kestovar::Callback>(mProbe = new CollectedProbe());
        // The world owns the item; a null result means the level has no such object, so callers
        // check it first.
        return find<Collectible>(*mWorld, "gem");
    }

    // Digs a capsule of the finger's kind (soil only) around a point.
    void dig(const Vector2& at, float radius)
    {
        mWorld->_clearMaterialInCapsule(at, at, radius, {OndrelConstants::MT_DIRT}, false, false, false);
    }

    // Members are destroyed in reverse order, so the world goes before the database.
    std::optional<Kestovar::Testing::TempDatabase> mDatabase;
    std::unique_ptr<World> mWorld;
    CollectedProbe* mProbe = nullptr;
};

TEST_F(CollectibleTest, AnItemFoundBeforeIsAGhostByThePlayerDatabase)
{
    struct Case
    {
        const char* id;
        const char* rows;
        bool ghost;
    };
    const Case cases[] = {
        {"4", "INSERT INTO CollectibleInfo (ID, Unlocked) VALUES (4, 1);", true},
        {"4", "INSERT INTO CollectibleInfo (ID, Unlocked) VALUES (4, 0);", false},
        {"4", "INSERT INTO CollectibleInfo (ID, Unlocked) VALUES (5, 1);", false}, // no row for 4
        {"", "INSERT INTO CollectibleInfo (ID, Unlocked) VALUES (-1, 1);", false}, // no id: never a ghost
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.id) + " / " + c.rows);
        openDatabase(c.rows);
        Collectible* gem = load(buried(c.id));
        ASSERT_NE(gem, nullptr);
        ASSERT_EQ(gem->mBackgroundSprites.size(), 2u);
        EXPECT_EQ(gem->isGhost(), c.ghost);
        EXPECT_FLOAT_EQ(gem->mAlphaBase, c.ghost ? 0.5f : 1.0f);
        // A ghost is drawn at half strength in all four channels: 255 * 0.5 = 127.5, cut to 127.
        const Kestovar::Color expected = c.ghost ? Kestovar::Color(127, 127, 127, 127) : Kestovar::Color::White;
        for (const auto& info : gem->mBackgroundSprites)
        {
            EXPECT_EQ(info.mSprite->getColor(), expected);
        }
        // The next case replaces the database behind this key, so the connection must not stay
        // open across the loop.
        Kestovar::DatabaseManager::closeDatabase(PlayerDatabase::KEY);
    }
}

TEST_F(CollectibleTest, TheFoodTableDecidesTheGhostOfAFoodItem)
{
    // The two tables disagree about ID 2, so a ghost can only mean that FoodInfo was asked.
    openDatabase("INSERT INTO CollectibleInfo (ID, Unlocked) VALUES (2, 0);"
                 "INSERT INTO FoodInfo (ID, Unlocked) VALUES (2, 1);");
    ObjectEntry food = buried("2");
    food.mProperties.emplace_back("VexleyMode", "1");
    Collectible* gem = load(food);
    ASSERT_NE(gem, nullptr);
    EXPECT_TRUE(gem->mVexleyMode);
    EXPECT_TRUE(gem->isGhost());
}

TEST_F(CollectibleTest, ADigThatUncoversItWholeReportsItOnceAndItFadesAwayInASecond)
{
    // Item 7 is already unlocked, so this is a ghost. It must still be reported, with mGhost set.
    openDatabase("INSERT INTO CollectibleInfo (ID, Unlocked) VALUES (7, 1);");
    Collectible* gem = load(buried("7"));
    ASSERT_NE(gem, nullptr);
    EXPECT_EQ(gem->getExposed(), Collectible::EXPOSED_NONE);
    const Vector2 at = gem->getWorldPosition();
    const float cell = mWorld->mGrid->mCellWidthAbs;

    // A dig that opens only one side leaves it partly covered: it wiggles
    // but nothing is reported.
    dig(at + Vector2(1.0f * cell, 0.0f), 0.9f * cell);
    EXPECT_EQ(gem->getExposed(), Collectible::EXPOSED_PARTLY);
    frames(*mWorld, 10);
    EXPECT_TRUE(mProbe->records.empty());
    EXPECT_NE(gem->mBackgroundSprites[1].mSprite->getLocalAngle(), 0.0f);

    // Digging it free: the next update reports, the one after starts the fade.
    dig(at, 3.0f * cell);
    ASSERT_EQ(gem->getExposed(), Collectible::EXPOSED_FULLY);
    frame(*mWorld);
    ASSERT_EQ(mProbe->records.size(), 1u);
    // This reference is good only until another record is added, so it is read before further
    // frames run.
    const World::CollectibleNotificationParameters& record = mProbe->records[0];
    EXPECT_EQ(record.mID, 7);
    EXPECT_TRUE(record.mGhost);
    EXPECT_FALSE(record.mFood);
    EXPECT_EQ(record.mPosition, at);
    EXPECT_GT(record.mSize.x, 0.0f);
    // Zero means the fade is due but has not advanced yet; an item that is not being collected has
    // a value below zero.
    EXPECT_FLOAT_EQ(gem->mCollectProgress, 0.0f);

    // Half a second in, the ghost's spinner is at half of its half strength.
    frames(*mWorld, 30);
    const Kestovar::Color half = gem->mBackgroundSprites[0].mSprite->getColor();
    // 255 * 0.5 for the ghost * 0.5 for half the fade is 63.75. The other sprite has already
    // vanished by then.
    EXPECT_NEAR(half.a, 255 * 0.5f * 0.5f, 3);
    EXPECT_EQ(gem->mBackgroundSprites[1].mSprite->getColor().a, 0);

    // Gone about one second after the fade began, reported only once.
    int frame = 0;
    // The item is looked up by name on each pass because gem dangles once the world removes it.
    // The limit of 120 ends the loop if it never goes.
    while (find<Collectible>(*mWorld, "gem") != nullptr && frame < 120)
    {
        // The local counter hides the helper of the same name, hence the qualified call.
        WorldTest::frame(*mWorld);
        ++frame;
    }
    EXPECT_NEAR(30 + frame, 60, 1);
    EXPECT_EQ(mProbe->records.size(), 1u);
}

TEST_F(CollectibleTest, ACoverThatReturnsBeforeTheUpdateCancelsTheReport)
{
    openDatabase("");
    Collectible* gem = load(buried("1"));
    ASSERT_NE(gem, nullptr);
    // Sets the states directly so that no update runs between them. The report is made by the
    // update, not by setExposed, so the later state wins.
    gem->setExposed(Collectible::EXPOSED_FULLY);
    gem->setExposed(Collectible::EXPOSED_PARTLY);
    frames(*mWorld, 5);
    EXPECT_TRUE(mProbe->records.empty());
    EXPECT_LT(gem->mCollectProgress, 0.0f);
}

TEST_F(CollectibleTest, FluidPassesThroughAndTheSpinStaysInItsRange)
{
    openDatabase("");
    Collectible* gem = load(buried("1"));
    ASSERT_NE(gem, nullptr);
    const int slot = addParticle(*mWorld, FT_WATER, gem->getWorldPosition());
    const ParticleDescription handle = mWorld->mFluids->makeHandle(FT_WATER, slot);
    const Vector2 before = particle(*mWorld, FT_WATER, slot).position;
    // Starts as true so that the false below must have been written by the collision.
    bool consume = true;
    gem->particleHasCollided(mWorld->mFluids.get(), handle, 0, consume);
    EXPECT_FALSE(consume);
    EXPECT_EQ(particle(*mWorld, FT_WATER, slot).position, before);

    for (int i = 0; i < 200; ++i)
    {
        // Each new item has its own spin speed, in either direction, so many are tried and only
        // the size is compared. The upper bound leaves a little room for float rounding.
        Collectible item;
        EXPECT_GE(std::fabs(item.mSpinSpeed), 0.01f);
        EXPECT_LE(std::fabs(item.mSpinSpeed), 0.0150005f);
    }
}

TEST_F(CollectibleTest, AChallengeLevelHidesNoCollectibles)
{
    openDatabase("");
    mWorld = loadWith(soilLevel(), objectsFile({}));
    mWorld->mChallengeLevel = true;
    EXPECT_EQ(mWorld->_createObjectOfType("collectible", Vector2::Zero, 0.0f, Vector2::One), nullptr);
    mWorld->mChallengeLevel = false;
    // The same call with only the flag changed yields an item, so the null above comes from the
    // challenge flag.
    InteractiveObject* item = mWorld->_createObjectOfType("collectible", Vector2::Zero, 0.0f, Vector2::One);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->mType, IOT_COLLECTIBLE);
    // Creating the object this way leaves it with the caller, so the test deletes it.
    delete item;
}

} // namespace
