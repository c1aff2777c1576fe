// The sibling level editor's set-up, records, update, toolbar and drawing.

#include "Screens/Screen_Editor.h"
#include "Screens/Screen_EditorObjectEditor.h"

#include "Drawing/PlatformTexture.h"
#include "Interactive/Door.h"
#include "Interactive/Fan.h"
#include "Interactive/FluidConverter.h"
#include "Interactive/Generator.h"
#include "Interactive/InteractiveObject.h"
#include "Interactive/Spout.h"
#include "Interactive/WaterBalloon.h"
#include "Progress/GameSettings.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"

#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "GameKit/ContentRoots.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GraphicsGL.h"
#include "IO/FileManager.h"
#include "Screens/ScreenManager.h"
#include "Utilities/Logger.h"
#include "Utilities/Rect.h"
#include "Utilities/StringHelper.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace Zorrit
{

using namespace Kestovar;

namespace
{

// A companion file answered after the editor went: its bytes are dropped.
void freeCompanionBuffer(void* params)
{
    auto* answer = static_cast<FileManager::ReadFileCallbackParameters*>(params);
    // The reader hands over an array, hence delete[]; clearing the pointer keeps the freed bytes
    // from being reached through the parameters again.
    delete[] answer->buffer;
    answer->buffer = nullptr;
}

// Slide progress for the time left: 0 at the start, 1 at the end.
float slideProgress(float timeLeft)
{
    // With a quarter of SLIDE_TIME left the result is 0.75. More time than the full length counts
    // as the start, and zero or less as the end.
    const float f = timeLeft * (1.0f / Screen_Editor::SLIDE_TIME);
    return f > 0.0f ? 1.0f - std::min(1.0f, f) : 1.0f;
}

// Colour and alpha take the same value, so the button darkens as it turns transparent and is plain
// white at 255. A null widget or one that is no push button is passed over.
void setButtonAlpha(Widget* widget, int alpha)
{
    if (auto* button = dynamic_cast<Widget_PushButton*>(widget))
    {
        const auto a = static_cast<uint8_t>(alpha);
        button->mNormalColor = Color(a, a, a, a);
        button->mHilightColor = Color(a, a, a, a);
    }
}

} // namespace

Screen_Editor::Screen_Editor() : EditorCore(SID_Editor)
{
    // Two-finger turns and zooms: a second finger may come down while the
    // first is held.
    mWidgetMgr->mMultiTouch = true;
    mGroupColors = {Color::Cyan, Color::Magenta, Color(188, 69, 238, 255), Color(225, 155, 64, 255)};
}

Screen_Editor::~Screen_Editor()
{
    // The core lets the world go after this; nothing here refers to its
    // objects then.
    mSequenceSources.clear();
}

// ---------------------------------------------------------------- set-up

void Screen_Editor::loadPropertyList(const PropertyList& properties)
{
    const auto text = [&](const std::string& key, const std::string& fallback) {
        return properties.keyExists(key) ? properties[key].asString() : fallback;
    };
    mFolders = GameKit::readLaunchFolders(properties, "the level editor's launch properties");
    mCameraSize = properties.keyExists("CameraSize") ? properties["CameraSize"].asVector2() : Vector2(64.0f, 96.0f);
    mCameraPos = properties.keyExists("CameraPos") ? properties["CameraPos"].asVector2() : Vector2(0.0f, 0.0f);
    const std::string metaFile = text("MetaFile", "");
    // Kept in the member before the load starts: loadLevel() does not set it, yet
    // _loadLevelPart2() uses it for the read-only state and for the companion file's name.
    mLevelFile = text("Level", GameSettings::ContentBasePath + "/Zorrit/Levels/test.png");
    loadLevel(mLevelFile, metaFile);
}

// Drops the present level and starts loading another; the rest happens in _loadLevelPart2() when
// the world answers. The selection and the records go first because they point at objects of the
// world released below.
void Screen_Editor::loadLevel(const std::string& image, const std::string& metaFile)
{
    mSelection.clear();
    mObjectData.clear();
    mGroups.clear();
    // Keeps draw() from showing anything until the new records stand.
    mLoaded = false;
    // Released before the new one is made; the assignment alone would build the second world while
    // the first still lived.
    mWorld.reset();
    mWorld = std::make_unique<World>(0.8f, GameKit::editorColumns(ScreenCoord::sScreenSize));
    World& world = *mWorld;
    world.mEditorMode = true;
    for (const char* path : {"/Zorrit/Textures/materials_dirt.pvr", "/Zorrit/Textures/materials_stone_small.pvr",
                             "/Zorrit/Textures/materials_ice.pvr"})
    {
        world.mMaterialTextures.push_back(platformTexture(path));
    }
    world.mBackgroundTexture = platformTexture("/Zorrit/Textures/materials_rock_backdrop.pvr");
    world.mWaterBackgroundTexture = platformTexture("/Zorrit/Textures/materials_rock_backdrop-bright.pvr");

    // The world refuses level and objects paths outside the content roots.
    const SharedPtr<Callback> done = guarded(&Screen_Editor::_loadLevelPart2);
    // An empty or one-character name counts as no meta file.
    if (metaFile.size() > 1)
    {
        world.loadLevel(image, metaFile, done);
    }
    else
    {
        world.loadLevel(image, done);
    }
}

// Sorts an object's properties into what the editor handles itself (spout links, object links,
// path) and the rest. The keys are taken out of the record's copy only; the object's own list
// stays as it was.
Screen_Editor::ObjectData Screen_Editor::makeRecord(InteractiveObject* object)
{
    ObjectData record;
    record.mFilename = object->mFileName;
    record.mObject = object;
    record.mProperties = object->mProperties;
    // Nothing pulls objects along a path or round a pin while editing.
    object->mConstraintMode = InteractiveObject::CONSTRAINT_NONE;

    PropertyList& properties = record.mProperties;
    // A spout link and its probability share an index, and a link without a probability gets 1.
    // The callback removes the key it was handed, so the walk over the keys has to bear removal on
    // the way.
    GameKit::forEachIndexedKey(properties, "ConnectedSpout", [&](const std::string& key, int i) {
        Logger::printf(LOG_CHANNEL, Logger::Debug, "got connection property (%s)\n", key.c_str());
        const std::string probabilityKey = indexed("ConnectedSpoutProbability", i);
        SpoutConnection connection;
        connection.mConnectedName = properties[key].asString();
        connection.mProbability = properties.keyExists(probabilityKey) ? properties[probabilityKey].asFloat() : 1.0f;
        record.mSpoutConnections.push_back(connection);
        properties.removeValueForKey(key);
        properties.removeValueForKey(probabilityKey);
    });
    GameKit::forEachIndexedKey(properties, "ConnectedObject", [&](const std::string& key, int) {
        Logger::printf(LOG_CHANNEL, Logger::Debug, "got switch connection (%s)\n", key.c_str());
        record.mConnectedObjects.insert(properties[key].asString());
        properties.removeValueForKey(key);
    });
    // Saving writes these again from the live links.
    properties.removeValueForKey("ConnectedSpout");
    properties.removeValueForKey("ConnectedConverter");
    // These names are dropped without a trace in the record: _drawLinks() asks the doors and
    // generators themselves.
    for (const char* prefix : {"ConnectedGenerator", "ConnectedDoor"})
    {
        GameKit::forEachIndexedKey(properties, prefix,
                                   [&](const std::string& key, int) { properties.removeValueForKey(key); });
    }
    // Splits the text at commas into pairs: "1 2,3 4" gives (1, 2) and (3, 4). A number that
    // cannot be read stays 0, so an empty piece becomes the point (0, 0).
    if (properties.keyExists("PathPoints"))
    {
        Logger::printf(LOG_CHANNEL, Logger::Debug, "got path (%s)\n", "PathPoints");
        const std::string text = properties["PathPoints"].asString();
        std::size_t from = 0;
        for (;;)
        {
            const std::size_t comma = text.find(',', from);
            const std::string piece = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            Vector2 point(0.0f, 0.0f);
            std::sscanf(piece.c_str(), "%f %f", &point.x, &point.y);
            record.mPath.push_back(point);
            if (comma == std::string::npos)
            {
                break;
            }
            from = comma + 1;
        }
        properties.removeValueForKey("PathPoints");
        // Remembers which of the two forms the path came in.
        record.mPathIsPointList = true;
    }
    // The indexed form puts each point under its own key. Its points are added behind those of the
    // list, and if both forms occur the flag ends up naming this one.
    GameKit::forEachIndexedKey(properties, "PathPos", [&](const std::string& key, int) {
        record.mPath.push_back(properties[key].asVector2());
        properties.removeValueForKey(key);
        record.mPathIsPointList = false;
    });
    // Only the value 1 switches it on; without the key the record keeps its initial setting.
    if (properties.keyExists("PathEditorDefault"))
    {
        record.mPathEditorDefault = properties["PathEditorDefault"].asInt() == 1;
        properties.removeValueForKey("PathEditorDefault");
    }
    return record;
}

// Takes over the loaded world: makes a record for each object, detaches children, and then asks
// for the companion file. A load error is logged but does not stop it, so whatever objects the
// world holds can still be shown.
void Screen_Editor::_loadLevelPart2(void* params)
{
    const auto* loaded = static_cast<const World::LevelLoadedParameters*>(params);
    if (!mWorld)
    {
        return;
    }
    if (loaded != nullptr && !loaded->mError.empty())
    {
        Logger::printf(LOG_CHANNEL, Logger::Error, "The editor's level: %s\n", loaded->mError.c_str());
    }
    if (loaded != nullptr)
    {
        mReadOnly.takeLoad(mLevelFile, loaded->mSuccess, loaded->mObjectsUnreadable, loaded->mError, LOG_CHANNEL);
        // The level and the layout load independently. _finishedLoadingWidgets() shows the status
        // too, so it appears whichever of them is done last.
        mReadOnly.show(widget(W_STATUS));
    }
    World& world = *mWorld;
    mObjectData.clear();
    // Copied first: asking for defaults may answer at once.
    const std::vector<InteractiveObject*> objects = world.mObjects;
    for (InteractiveObject* object : objects)
    {
        if (object == nullptr)
        {
            continue;
        }
        // The record must be in the list before the defaults are asked for, since
        // _gotDefaultProperties() looks for it there and may run inside the next call.
        mObjectData.push_back(makeRecord(object));
        InteractiveObject::getDefaultProperties(object->mFileName, guarded(&Screen_Editor::_gotDefaultProperties));

        // An object hung below another is edited on its own.
        if (PCSNode* parent = object->getParent())
        {
            // The world values are read while the parent is still attached. Set as local values
            // after the removal, they keep the object where it was, at the same angle and size.
            const Vector2 position = object->getWorldPosition();
            const float angle = object->getWorldAngle();
            const Vector2 scale = object->getWorldScale();
            parent->removeChild(object);
            object->setLocalPosition(position);
            object->setLocalAngle(angle);
            object->setLocalScale(scale);
            // Comes last, when position, angle and scale all have their new values.
            object->_updateGlobalShape(true);
        }
    }
    CharacterManager* characters = CharacterManager::getInstancePtr();
    // The storyline changes only if the level's hero is the very actor registered under
    // HERO_ACTOR; otherwise the setting is left alone.
    if (characters != nullptr && world.mHero != nullptr &&
        world.mHero == characters->getSkeletonActorWithID(World::HERO_ACTOR))
    {
        GameSettings::currentStoryline = World::HERO_ACTOR;
    }
    // Starts one past the number of records: 12 objects give 13.
    mNameCounter = static_cast<int>(mObjectData.size()) + 1;
    // From here on draw() lets the level through.
    mLoaded = true;
    _updateObjectLabel();

    // The companion lies beside the level under the same name: test.png leads to test.editordata.
    const std::string companion = StringHelper::changeExtension(mLevelFile, ".editordata");
    // The level's path can come from the launch properties, so the derived one is held to the two
    // content roots. If it is refused, the level stays open without its companion data.
    if (GameKit::ContentRoots::checkPath(companion, {GameKit::ContentRoots::ZORRIT, GameKit::ContentRoots::LEVELS},
                                         "editor companion file"))
    {
        FileManager::getInstancePtr()->readFile(companion,
                                                guarded(&Screen_Editor::_loadedEditorData, &freeCompanionBuffer),
                                                PropertyList(), FileManager::PLATFORM_TAGGED);
    }
}

// Answers are matched by file name, not by object, so one answer serves all records made from that
// file. A failed answer leaves the records' defaults untouched.
void Screen_Editor::_gotDefaultProperties(void* params)
{
    const auto* answer = static_cast<const InteractiveObject::DefaultPropertiesParameters*>(params);
    if (answer == nullptr || !answer->mSuccess)
    {
        return;
    }
    Logger::printf(LOG_CHANNEL, Logger::Debug, " got default props for %s\n", answer->mFileName.c_str());
    for (ObjectData& record : mObjectData)
    {
        if (record.mFilename == answer->mFileName)
        {
            record.mDefaultProperties = answer->mProperties;
        }
    }
}

void Screen_Editor::_finishedLoadingWidgets(void* params)
{
    const bool* loaded = static_cast<const bool*>(params);
    if (loaded == nullptr || !*loaded)
    {
        return;
    }
    Widget* top = widget(W_PALETTE);
    Widget* lower = widget(W_LINK);
    if (top != nullptr && lower != nullptr)
    {
        // One toolbar step is the distance between these two rows, sign included: with the palette
        // at y 40 and the link button at y 100 it is -60, and a step forward moves the widgets by
        // -60.
        mSlideDistance = top->getWorldPosition().y - lower->getWorldPosition().y;
    }
    for (int id : {W_DELETE, W_TO_END, W_TO_FRONT, W_GHOST})
    {
        _enable(id, false);
    }
    _updateObjectLabel();
    mReadOnly.show(widget(W_STATUS));
}

// ---------------------------------------------------------------- records

// ---------------------------------------------------------------- slots

void Screen_Editor::enter()
{
    _resetView();
    mBackgroundTexture = platformTexture("/Zorrit/Textures/bg.png");
    mLineTexture = platformTexture("/Zorrit/Textures/editor_line.png");
    loadLayout("/Zorrit/Data/SN_Editor.xml", &Screen_Editor::_finishedLoadingWidgets);
}

void Screen_Editor::update(float elapsedSeconds, bool isTopScreen)
{
    mOnTop = isTopScreen;
    // The size is made an int before 1 is taken off, so an empty list compares against -1 instead
    // of a huge unsigned number. With five positions the sequence ends at index 4.
    if (mSequenceDone && mSequenceIndex >= static_cast<int>(mSequencePositions.size()) - 1)
    {
        mSequenceDone = false;
        mEditMode = EM_NORMAL;
    }
    // The widgets are updated only on top, but the slide below goes on under another screen and so
    // runs to its end.
    if (mOnTop)
    {
        mWidgetMgr->update(elapsedSeconds);
    }
    _updateToolbarSlide(elapsedSeconds);
    // Under the object editor in path mode the level follows its view.
    if (!mOnTop && !mHideWhenCovered)
    {
        // The cast gives null when no object editor is open, and the camera then stays where it
        // is.
        if (auto* points =
                dynamic_cast<Screen_EditorObjectEditor*>(ScreenManager::getScreenWithName(SID_EditorObjectEditor)))
        {
            mCameraPos = points->mCameraPos;
            mCameraSize = points->mCameraSize;
        }
    }
}

// Moves between the toolbar's steps 0 to 3. At either end the clamp returns the same step and no
// slide starts: from 3, a direction of 1 gives 3 again.
void Screen_Editor::stepToolbar(int direction)
{
    const int step = std::clamp(mToolbarStep + direction, 0, 3);
    if (step == mToolbarStep)
    {
        return;
    }
    mToolbarStep = step;
    // Only the sign of the direction counts here; the slide always covers one mSlideDistance.
    mSlideDirection = direction > 0 ? 1.0f : -1.0f;
    mSlideTimer = SLIDE_TIME;
}

void Screen_Editor::_updateToolbarSlide(float elapsedSeconds)
{
    if (!(mSlideTimer > 0.0f))
    {
        return;
    }
    const float old = mSlideTimer;
    // Stopping at 0 lets the last frame reach progress 1 exactly, however long that frame was.
    const float now = std::max(mSlideTimer - elapsedSeconds, 0.0f);
    mSlideTimer = now;
    // Each frame moves the widgets by the progress gained since the last one. Going from 0.25 to
    // 0.75 covers half the distance, and over a whole slide the parts add up to one mSlideDistance
    // whatever the frame rate.
    const float dy = mSlideDirection * mSlideDistance * (slideProgress(now) - slideProgress(old));
    // Hidden widgets move too, so they are in place when they are shown later.
    for (int id = FIRST_SLIDING; id <= LAST_SLIDING; ++id)
    {
        if (Widget* w = widget(id))
        {
            w->applyPositionOffset(Vector2(0.0f, dy));
        }
    }
    // The share of time left, falling from 1 to 0; both fades below run on it.
    const float f = now * (1.0f / SLIDE_TIME);
    const auto fadingOut = [&](int id) {
        // Opaque at the start and gone at the end: with half the time left the alpha is 127.
        const int a = !(f > 0.0f) ? 0 : (f >= 1.0f ? 255 : static_cast<int>(255.0f * f));
        setButtonAlpha(widget(id), a);
        // Hidden only when the slide is over, so the button stays visible while it fades.
        if (!(now > 0.0f) && widget(id) != nullptr)
        {
            widget(id)->mVisible = false;
        }
    };
    const auto fadingIn = [&](int id) {
        // The mirror of the fade above: half the time left gives 128.
        const int a = !(f > 0.0f) ? 255 : (f >= 1.0f ? 0 : 255 - static_cast<int>(255.0f * f));
        setButtonAlpha(widget(id), a);
        if (now + elapsedSeconds == SLIDE_TIME && widget(id) != nullptr)
        {
            widget(id)->mVisible = true;
        }
    };
    // The back button is absent at step 0 and the forward button at step 3. So a fade belongs only
    // to a step onto one of these ends or off it; moving between 1 and 2 changes neither button.
    switch (mToolbarStep)
    {
        case 0: fadingOut(W_STEP_BACK); break;
        case 1:
            if (mSlideDirection > 0.0f)
            {
                fadingIn(W_STEP_BACK);
            }
            break;
        case 2:
            if (mSlideDirection < 0.0f)
            {
                fadingIn(W_STEP_FORWARD);
            }
            break;
        case 3: fadingOut(W_STEP_FORWARD); break;
        default: break;
    }
}

// ---------------------------------------------------------------- drawing

namespace
{

// Shows the rectangle of the given size round the centre, with y growing upwards: centre (0, 0)
// and size 64 by 96 show x from -32 to 32 and y from -48 to 48. The shift by -0.11 puts things
// drawn at z 0 just behind the near plane at 0.1; without it they would be clipped.
void worldProjection(const Vector2& centre, const Vector2& size)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(centre.x - size.x * 0.5f, centre.x + size.x * 0.5f, centre.y - size.y * 0.5f, centre.y + size.y * 0.5f,
             0.1f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -0.11f);
}

} // namespace

void Screen_Editor::draw(int layer)
{
    // Hidden under its own pages (but for the object editor's path mode)
    // and a level played from it; seen under a question.
    const bool inView = ScreenManager::isInView(this);
    if ((!inView && mHideWhenCovered) || !mLoaded)
    {
        return;
    }
    GameKit::beginEditorDrawing();
    // The toolbar is left out while the editor is not in view, even when the level itself is still
    // drawn below the object editor.
    if (layer == 1)
    {
        if (inView)
        {
            renderWidgets();
        }
        return;
    }
    if (layer == 0)
    {
        // _drawWorldLayer() expects a started batch and returns with one started, since it
        // restarts after each flush of its own. The flush here sends what is left.
        mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        _drawWorldLayer();
        mSpriteBatch.flush();
    }
}

void Screen_Editor::_drawWorldLayer()
{
    if (!mWorld)
    {
        return;
    }
    World& world = *mWorld;
    worldProjection(mCameraPos, mCameraSize);
    if (mBackgroundTexture)
    {
        const AABB& bounds = world.mWorldBounds;
        // The height is minimum minus maximum and so negative, which turns the picture upside down
        // in y: bounds from 0 to 96 give -96.
        mSpriteBatch.drawQuad(mBackgroundTexture, Vector2(0.0f, 0.0f), 0.0f,
                              Vector2(bounds.mMax.x - bounds.mMin.x, bounds.mMin.y - bounds.mMax.y), Color::White,
                              VertexColorBlendMultiply);
        // Sends the background off before the world draws, so that terrain and fluids come to lie
        // over it.
        mSpriteBatch.flush();
        mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    }
    // Only terrain and fluids are asked for. The objects are drawn below from the records, which
    // is what lets a record with mVisible off stay hidden.
    world.draw(&mSpriteBatch, mCameraPos, mCameraSize, World::DRAW_TERRAIN | World::DRAW_FLUIDS);
    mSpriteBatch.flush();
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    // Set again so that the objects do not depend on the matrices world.draw() leaves behind.
    worldProjection(mCameraPos, mCameraSize);
    for (int drawLayer = 0; drawLayer < InteractiveObject::NUM_DRAW_LAYERS; ++drawLayer)
    {
        // All backgrounds of a layer go before its objects, so no background covers a neighbour in
        // the same layer. The flush after both passes keeps each layer above the one before.
        for (const ObjectData& record : mObjectData)
        {
            if (record.mVisible && record.mObject != nullptr)
            {
                record.mObject->drawBackground(&mSpriteBatch, drawLayer, false, 0.2f);
            }
        }
        for (const ObjectData& record : mObjectData)
        {
            if (record.mVisible && record.mObject != nullptr)
            {
                record.mObject->draw(&mSpriteBatch, drawLayer, false, 0.2f);
            }
        }
        mSpriteBatch.flush();
        mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    }
    // The boxes come from the opaque middle of the link lines' texture: they
    // look untextured, and boxes and lines go to GL without a state change
    // between them (switching texturing per quad costs more than the quads).
    const Rect solid = mLineTexture ? GameKit::lineTextureSolidPart(*mLineTexture) : Rect();
    for (const auto& entry : mSelection)
    {
        GameKit::drawHighlightBox(mSpriteBatch, mLineTexture, solid, entry.first->mAABB,
                                  _getObjectHilightColor(entry.first), 0.2f);
        _drawLinks(entry.first);
    }
    // A path is shown only for a single selected object; with several selected, just boxes and
    // links appear.
    if (mSelection.size() == 1)
    {
        if (const ObjectData* record = _getObjectData(mSelection.begin()->first))
        {
            _drawPath(record->mPath, record->mObject);
        }
    }
}

// Draws a line from the object to each partner it is linked with. Spout and switch links are
// looked up by the names in the record, the others through pointers held by the live objects.
void Screen_Editor::_drawLinks(InteractiveObject* object)
{
    const Vector2 from = object->getWorldPosition();
    // Accepts null, so the branches below can pass in links that are not set.
    const auto line = [&](const InteractiveObject* to, const Color& colour) {
        if (to != nullptr)
        {
            GameKit::drawLinkLine(mSpriteBatch, mLineTexture, from, to->getWorldPosition(), colour);
        }
    };
    if (const ObjectData* record = _getObjectData(object))
    {
        // Names that match no object (a hand-written level) draw nothing.
        for (const SpoutConnection& connection : record->mSpoutConnections)
        {
            if (const ObjectData* target = _getObject(connection.mConnectedName))
            {
                line(target->mObject, Color::Red);
                // The arrow head tells which way a spout link runs; the other kinds of link get a
                // plain line.
                GameKit::drawArrowHead(mSpriteBatch, mLineTexture, from, target->mObject->getWorldPosition(),
                                       Color::Red);
            }
        }
        for (const std::string& name : record->mConnectedObjects)
        {
            if (const ObjectData* target = _getObject(name))
            {
                line(target->mObject, Color::Green);
            }
        }
    }
    if (auto* door = dynamic_cast<Door*>(object))
    {
        for (Generator* generator : door->getGenerators())
        {
            line(generator, Color::Cyan);
        }
    }
    if (auto* fan = dynamic_cast<Fan*>(object); fan != nullptr && fan->mIsVacuum)
    {
        line(fan->mDrain, Color::Purple);
    }
    // The link is stored in the spout, so for a converter all the world's objects are searched for
    // spouts that point back to it.
    if (object->mType == IOT_FLUID_CONVERTER && mWorld)
    {
        for (InteractiveObject* other : mWorld->mObjects)
        {
            auto* spout = dynamic_cast<Spout*>(other);
            if (spout != nullptr && spout->mFluidConverter == object)
            {
                line(spout, Color::Yellow);
            }
        }
    }
    // Spouts are again found by searching the world, while the generator lists its doors itself.
    if (auto* generator = dynamic_cast<Generator*>(object); generator != nullptr && mWorld)
    {
        for (InteractiveObject* other : mWorld->mObjects)
        {
            auto* spout = dynamic_cast<Spout*>(other);
            if (spout != nullptr && spout->hasGenerator(generator))
            {
                line(spout, Color::Yellow);
            }
        }
        for (Door* door : generator->mDoors)
        {
            line(door, Color::Cyan);
        }
    }
    // The same yellow links seen from the spout's end, so they show whichever partner is selected.
    // With both selected the line is drawn twice.
    if (auto* spout = dynamic_cast<Spout*>(object))
    {
        line(spout->mFluidConverter, Color::Yellow);
        for (Generator* generator : spout->mGenerators)
        {
            line(generator, Color::Yellow);
        }
    }
    // Drawn from the balloon's end only; the spout branch above does not look for balloons.
    if (auto* balloon = dynamic_cast<WaterBalloon*>(object))
    {
        line(balloon->mSpout, Color::Cyan);
    }
}

// The points are in the object's own coordinates, and transformPoint() makes the path follow its
// position and angle. Fewer than two points make no line.
void Screen_Editor::_drawPath(const std::vector<Vector2>& points, InteractiveObject* object)
{
    if (points.size() < 2 || object == nullptr)
    {
        return;
    }
    // Joins neighbours only: four points give three lines, and the last is not joined back to the
    // first.
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
    {
        mSpriteBatch.drawLineColored(object->transformPoint(points[i]), object->transformPoint(points[i + 1]), 0.2f,
                                     Color::Green);
    }
}

} // namespace Zorrit
