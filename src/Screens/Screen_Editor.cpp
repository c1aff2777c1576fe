// The level editor's set-up, screen slots, buttons and drawing.

#include "Screens/Screen_Editor.h"

#include "Drawing/Textures.h"
#include "Interactive/Fan.h"
#include "Interactive/FluidConverter.h"
#include "Interactive/InteractiveObject.h"
#include "Interactive/Spout.h"
#include "Interactive/WaterBalloon.h"
#include "Interactive/YSwitch.h"
#include "Progress/GameSettings.h"
#include "Screens/ScreenTypes.h"

#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Containers/MemberCallback.h"
#include "GameKit/EditorKit.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Screens/ScreenManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Ondrel
{

using namespace Kestovar;

Screen_Editor::Screen_Editor() : EditorCore(ST_Editor)
{
    // Two-finger turns and zooms: a second finger may come down while the
    // first is held.
    mWidgetMgr->mMultiTouch = true;
    mHilightColors = {Color::Cyan, Color::Magenta, Color(188, 69, 238, 255), Color(225, 155, 64, 255)};
}

Screen_Editor::~Screen_Editor() = default;

// ---------------------------------------------------------------- set-up

int Screen_Editor::columnsForScreen(const Vector2& screen)
{
    return GameKit::editorColumns(screen);
}

void Screen_Editor::loadPropertyList(const PropertyList& properties)
{
    // A missing key gives the fallback, so the screen can also be opened without any properties.
    const auto text = [&](const char* key, const std::string& fallback) {
        return properties.keyExists(key) ? properties[key].asString() : fallback;
    };
    mLevelFile = text("Level", GameSettings::ContentBasePath + "/Levels/test.png");
    const std::string metaFile = text("MetaFile", "");
    // Without these keys the camera members keep the values they have. _reload passes both.
    if (properties.keyExists("CameraSize"))
    {
        mCameraSize = properties["CameraSize"].asVector2();
    }
    if (properties.keyExists("CameraPos"))
    {
        mCameraPos = properties["CameraPos"].asVector2();
    }
    mFolders = GameKit::readLaunchFolders(properties, "the level editor's launch properties");
    // Comes last, because the callback of the load reads mLevelFile.
    loadLevel(mLevelFile, metaFile);
}

void Screen_Editor::loadLevel(const std::string& image, const std::string& metaFile)
{
    // The selection, the records and mCurrentYSwitch point at objects that the old world owns, so
    // they are emptied before that world goes.
    mSelection.clear();
    mObjectData.clear();
    mGroups.clear();
    mCurrentYSwitch = nullptr;
    // Keeps draw() from showing anything until _loadLevelPart2 has built the records.
    mLevelLoaded = false;
    // The old world is destroyed first. With the assignment alone, the new world would be built
    // while the old one still existed, and both would take memory at once.
    mWorld.reset();
    mWorld = std::make_unique<World>(0.8f, columnsForScreen(ScreenCoord::sScreenSize));
    World& world = *mWorld;
    world.mEditorMode = true;
    for (const char* path :
         {"/Textures/dirt.jpg", "/Textures/rock.jpg", "/Textures/rock_hilight.jpg", "/Textures/rock_shadow.jpg"})
    {
        world.mMaterialTextures.push_back(texture(path));
    }
    for (int i = 1; i <= 3; ++i)
    {
        world.mAlgaeTextures.push_back(texture("/Textures/ALGAE_S4_" + std::to_string(i) + ".png"));
    }
    world.mBackgroundTile = texture("/Textures/bg_tile.jpg");
    world.mBackgroundTileBright = texture("/Textures/bg_tile_bright.jpg");

    SharedPtr<Callback> done = guarded(&Screen_Editor::_loadLevelPart2);
    // A name of fewer than two characters counts as no companion file, which covers the empty
    // fallback from loadPropertyList.
    if (metaFile.size() < 2)
    {
        world.loadLevel(image, done);
    }
    else
    {
        world.loadLevel(image, metaFile, done);
    }
}

void Screen_Editor::_loadLevelPart2(void* params)
{
    if (!mWorld)
    {
        return;
    }
    // Without parameters the outcome of the load is not recorded, but the records are still built
    // from the objects the world holds.
    if (const auto* loaded = static_cast<const World::LevelLoadedParameters*>(params))
    {
        mReadOnly.takeLoad(mLevelFile, loaded->mSuccess, loaded->mObjectsUnreadable, loaded->mError, "QJX");
        mReadOnly.show(widget(W_STATUS));
    }
    World& world = *mWorld;
    // Cleared again, so that a repeated callback cannot list an object twice.
    mObjectData.clear();
    for (InteractiveObject* object : world.mObjects)
    {
        ObjectData record;
        record.mFilename = object->mFileName;
        record.mObject = object;
        record.mProperties = object->mProperties;
        // Path and pin motion stay off while editing.
        object->mConstraintType = InteractiveObject::CONSTRAINT_NONE;
        object->mMotorOn = false;

        PropertyList& properties = record.mProperties;
        // Links are saved under numbered keys starting at 0, and reading stops at the first gap:
        // with ConnectedSpout0, 1 and 3 present, two links are read and the last key stays among
        // the properties.
        for (int n = 0; properties.keyExists(indexed("ConnectedSpout", n)); ++n)
        {
            const std::string spoutKey = indexed("ConnectedSpout", n);
            const std::string probabilityKey = indexed("ConnectedSpoutProbability", n);
            const std::string portKey = indexed("ConnectedYSwitchPort", n);
            Kestovar::Logger::printf("Ondrel", Kestovar::Logger::Debug, "got connection property (%s)\n",
                                     spoutKey.c_str());
            World::WorldSpoutConnection connection;
            connection.mConnectedName = properties[spoutKey].asString();
            // A link saved without a probability gets 1.0, and one without a port gets port 0.
            connection.mProbability =
                properties.keyExists(probabilityKey) ? properties[probabilityKey].asFloat() : 1.0f;
            connection.mPort = properties.keyExists(portKey) ? strToYSwitchPort(properties[portKey].asString()) : 0;
            record.mSpoutConnections.push_back(connection);
            // From here on the link lives in mSpoutConnections. Its keys are taken out of the
            // properties, so that an edited link and an old key cannot disagree.
            properties.removeValueForKey(spoutKey);
            properties.removeValueForKey(probabilityKey);
            properties.removeValueForKey(portKey);
        }
        // Switch targets follow the same numbering and the same stop at a gap, but only their
        // names are kept.
        for (int b = 0; properties.keyExists(indexed("ConnectedObject", b)); ++b)
        {
            const std::string key = indexed("ConnectedObject", b);
            Kestovar::Logger::printf("Ondrel", Kestovar::Logger::Debug, "got switch connetion (%s)\n", key.c_str());
            record.mConnectedObjects.insert(properties[key].asString());
            properties.removeValueForKey(key);
        }
        properties.removeValueForKey("ConnectedSpout");
        properties.removeValueForKey("ConnectedConverter");
        // The vector takes its own copy, so the record has to be complete here: later changes to
        // the local one would be lost.
        mObjectData.push_back(record);
        // Asked for after the record is stored, because _gotDefaultProperties looks for its file
        // name in mObjectData.
        InteractiveObject::getDefaultProperties(object->mFileName, guarded(&Screen_Editor::_gotDefaultProperties));

        // An object hung below another is edited on its own.
        if (auto* parent = dynamic_cast<InteractiveObject*>(object->getParent()))
        {
            // The world pose has to be read while the parent is still attached. Set as the local
            // pose after the removal, it leaves the object where it was: a child at (2, 0) below
            // an unturned, unscaled parent at (10, 0) ends with the local position (12, 0).
            const Vector2 position = object->getWorldPosition();
            const float angle = object->getWorldAngle();
            const Vector2 scale = object->getWorldScale();
            parent->removeChild(object);
            object->setLocalPosition(position);
            object->setLocalAngle(angle);
            object->setLocalScale(scale);
            object->_updateGlobalShape(true);
        }
    }
    CharacterManager* characters = CharacterManager::getInstancePtr();
    // The storyline follows the level's character: 0 for the actor with id 0, otherwise 1. Without
    // a character it stays as it was.
    if (characters != nullptr && world.mCharacter != nullptr)
    {
        GameSettings::currentStoryline = world.mCharacter == characters->getSkeletonActorWithID(0)
                                             ? static_cast<GameSettings::StorylineType>(0)
                                             : static_cast<GameSettings::StorylineType>(1);
    }
    // Starts one past the number of loaded objects, so five objects give 6.
    mNameCounter = static_cast<int>(mObjectData.size()) + 1;
    mLevelLoaded = true;
    _updateObjectLabel();
    _readEditorData();
}

void Screen_Editor::_gotDefaultProperties(void* params)
{
    const auto* answer = static_cast<const InteractiveObject::DefaultPropertiesParameters*>(params);
    if (answer == nullptr)
    {
        return;
    }
    Kestovar::Logger::printf("Ondrel", Kestovar::Logger::Debug, " got default props for %s\n",
                             answer->mFileName.c_str());
    // There is no early exit, because several objects may come from the same file and one answer
    // serves them all. An answer whose objects have been deleted meanwhile matches nothing.
    for (ObjectData& record : mObjectData)
    {
        if (record.mFilename == answer->mFileName)
        {
            Kestovar::Logger::printf("Ondrel", Kestovar::Logger::Debug,
                                     "filename match, setting default properties!\n");
            record.mDefaultProperties = answer->mProperties;
        }
    }
}

void Screen_Editor::_finishedLoadingWidgets(void*)
{
    // The layout and the level load separately, so both this method and _loadLevelPart2 show the
    // status. Whichever ends later finds the widget and the result together.
    _updateSelectionButtons();
    mReadOnly.show(widget(W_STATUS));
}

// ---------------------------------------------------------------- slots

void Screen_Editor::enter()
{
    _resetView();
    mBackgroundTexture = texture("/Textures/bg_tile.jpg");
    mTargetTexture = texture("/Textures/editor_target.png");
    mLineTexture = texture("/Textures/editor_line.png");
    loadLayout("/Data/SN_Editor.xml", &Screen_Editor::_finishedLoadingWidgets);
}

void Screen_Editor::update(float elapsedSeconds, bool isTopScreen)
{
    mOnTop = isTopScreen;
    // The mode ends once the index has reached the last position: with four positions, at index 3.
    // The cast to int matters for an empty list, where the unsigned size minus one would wrap
    // round instead of giving -1. This runs even when another screen is on top.
    if (mPendingDone && mPendingIndex >= static_cast<int>(mPendingPositions.size()) - 1)
    {
        mPendingDone = false;
        mPlacementMode = PM_IDLE;
    }
    // Under another screen the editor's widgets stand still.
    if (mOnTop)
    {
        mWidgetMgr->update(elapsedSeconds);
    }
}

void Screen_Editor::backKeyPressed()
{
    // A second press before the screen change takes effect would queue the change again. _reload
    // shares the flag, so whichever of the two comes first wins.
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    PropertyList properties;
    // The folders go back in the form the launch properties use: Folder0, Folder1 and so on, with
    // their number in FolderSize.
    for (std::size_t i = 0; i < mFolders.size(); ++i)
    {
        properties.setValueForKey(indexed("Folder", static_cast<int>(i)), Property(mFolders[i]));
    }
    properties.setValueForKey("FolderSize", Property(static_cast<int>(mFolders.size())));
    properties.setValueForKey("EditMode", Property(1));
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(ST_LevelSelect, properties);
    ScreenManager::commitScreenChanges();
}

void Screen_Editor::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    switch (widgetId)
    {
        case W_CANVAS: {
            CanvasGesture gesture;
            // Events that do not make up a gesture end here, so _handleCanvasEvent only sees a
            // gesture that has been filled in.
            if (!GameKit::canvasGesture(result.valInt1, Vector2(result.valFloat1, result.valFloat2), widget, gesture))
            {
                break;
            }
            _handleCanvasEvent(gesture);
            break;
        }
        case W_BACK: backKeyPressed(); break;
        case W_PLAY_TEST: _playTest(); break;
        case W_SELECT_ALL: selectAll(); break;
        case W_PALETTE:
            // Pushed without popping, so the editor stays below the palette with its level and
            // selection.
            ScreenManager::pushScreen(ST_EditorObjectSelect);
            ScreenManager::commitScreenChanges();
            break;
        case W_DELETE: {
            // The objects are listed first, because the loop that removes them erases from
            // mSelection, and walking the selection itself would use an entry already erased.
            std::vector<InteractiveObject*> selected;
            for (const auto& entry : mSelection)
            {
                selected.push_back(entry.first);
            }
            for (InteractiveObject* object : selected)
            {
                // Taken out of the selection before the object is removed, so that the selection
                // is not left with a pointer to a removed object.
                mSelection.erase(object);
                removeObject(object);
            }
            // Selecting nothing brings the rest of the editor's state in line with the empty
            // selection.
            selectObject(nullptr, true);
            break;
        }
        case W_SAVE: _saveAndUpload(); break;
        case W_TO_BACK: _moveSelectionInOrder(true); break;
        case W_TO_FRONT: _moveSelectionInOrder(false); break;
        case W_RELOAD: _reload(); break;
        case W_LINK: _toggleLink(); break;
        case W_TRACK: _startTrack(); break;
        case W_PASTE: _startPaste(); break;
        case W_SNAP: _toggleSnap(); break;
        case W_GROUP: _toggleGroup(); break;
        case W_GHOST: _toggleGhost(); break;
        case W_VARIANT_FILTER: _togglePlatinum(); break;
        case W_OBJECT_EDITOR:
            // The object editor takes one object. With several selected it gets the first entry in
            // the container's own order.
            if (!mSelection.empty())
            {
                _editObject(mSelection.begin()->first);
            }
            break;
        case W_VARIANT_TYPE: _togglePType(); break;
        case W_PORT: _togglePort(); break;
        default: break;
    }
}

void Screen_Editor::_reload()
{
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    // The image is read again, not taken from the cache.
    TextureManager::getManager()->clearTexture(mLevelFile);
    PropertyList properties;
    properties.setValueForKey("Level", Property(mLevelFile));
    properties.setValueForKey("CameraSize", Property(mCameraSize));
    properties.setValueForKey("CameraPos", Property(mCameraPos));
    for (std::size_t i = 0; i < mFolders.size(); ++i)
    {
        properties.setValueForKey(indexed("Folder", static_cast<int>(i)), Property(mFolders[i]));
    }
    properties.setValueForKey("FolderSize", Property(static_cast<int>(mFolders.size())));
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(ST_Editor, properties);
    ScreenManager::commitScreenChanges();
}

// ---------------------------------------------------------------- drawing

void Screen_Editor::draw(int layer)
{
    // Hidden under its own pages and a level played from it; seen under a
    // question.
    if (!ScreenManager::isInView(this) || !mLevelLoaded)
    {
        return;
    }
    GameKit::beginEditorDrawing();
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    // Layer 1 holds the widgets and layer 0 the world. Any other layer starts and flushes the
    // batch with nothing in it.
    if (layer == 1)
    {
        drawWidgetsInScreenPoints();
    }
    else if (layer == 0)
    {
        _drawWorldLayer();
    }
    mSpriteBatch.flush();
}

namespace
{

void viewProjection(const Vector2& centre, const Vector2& size)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The view is centred on the given point: centre (10, 5) and size (8, 6) show x from 6 to 14
    // and y from 2 to 8, with y growing upwards.
    glOrthof(centre.x - size.x * 0.5f, centre.x + size.x * 0.5f, centre.y - size.y * 0.5f, centre.y + size.y * 0.5f,
             0.05f, 5.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The near plane lies at 0.05, so anything at z 0 would be cut off. Moved back by 0.11 it is
    // inside the range, which then covers z from 0.06 down to -4.89.
    glTranslatef(0.0f, 0.0f, -0.11f);
}

} // namespace

void Screen_Editor::_drawWorldLayer()
{
    if (!mWorld)
    {
        return;
    }
    World& world = *mWorld;
    viewProjection(mCameraPos, mCameraSize);
    // The fluids' offscreen pass is left out on devices with a memory tier of 64 or less, and when
    // the world has no fluids.
    if (PlatformManager::getInstancePtr()->getMemoryTier() > 64 && world.mFluids)
    {
        // Quads already queued belong to the current target, so they are sent before another one
        // is bound.
        mSpriteBatch.flush();
        const GraphicsGL::State& state = GraphicsGL::getState();
        // Copied out beforehand: state is a reference, and its values may change while the
        // offscreen targets are drawn.
        const int32_t viewport[4] = {state.viewportX, state.viewportY, state.viewportWidth, state.viewportHeight};
        const int32_t framebuffer = state.framebuffer;
        world.mFluids->renderOffscreenTargets(&mSpriteBatch, mCameraPos, mCameraSize);
        // Puts back the target and viewport in use before. The batch and the projection also have
        // to be set up again, or the level would be drawn with what the offscreen pass left
        // behind.
        GraphicsGL::bindFramebuffer(framebuffer);
        GraphicsGL::setViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        viewProjection(mCameraPos, mCameraSize);
    }
    if (mBackgroundTexture)
    {
        const AABB& bounds = world.mLevelBounds;
        mSpriteBatch.drawQuad(mBackgroundTexture, Vector2(0.0f, 0.0f), 0.0f, bounds.mMax - bounds.mMin, Color::White,
                              VertexColorBlendMultiply);
        // Sent on its own before the world is drawn, so that the tile lies beneath the terrain.
        mSpriteBatch.flush();
        mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    }
    // The objects are not among these parts. They are drawn below from the records, where hidden
    // and filtered ones can be left out.
    world.draw(&mSpriteBatch, mCameraPos, mCameraSize,
               World::DRAW_TERRAIN | World::DRAW_FLUIDS | World::DRAW_BACKGROUND | World::DRAW_ROOM);
    // This blend suits colours already multiplied by their alpha: the source is added as it is,
    // and only what lies behind it is dimmed.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // All the backgrounds come in a pass of their own, so that the background of one object does
    // not cover the front of another.
    for (const ObjectData& record : mObjectData)
    {
        if (record.mVisible && record.mObject != nullptr && _passesFilter(record.mObject))
        {
            record.mObject->drawBackground(&mSpriteBatch, false, 0.2f);
        }
    }
    for (const ObjectData& record : mObjectData)
    {
        if (record.mVisible && record.mObject != nullptr && _passesFilter(record.mObject))
        {
            record.mObject->draw(&mSpriteBatch);
        }
    }
    if (!mSelection.empty())
    {
        _drawSelection();
    }
    else if (mRoomSelected && mTargetTexture)
    {
        mSpriteBatch.drawQuad(mTargetTexture, world.mRoomPosition, 0.0f, Vector2(4.0f, 4.0f), Color::White,
                              VertexColorBlendMultiply);
    }
}

void Screen_Editor::_drawLink(const Vector2& from, const Vector2& to, const Color& colour)
{
    GameKit::drawLinkLine(mSpriteBatch, mLineTexture, from, to, colour);
}

void Screen_Editor::_drawArrowHead(const Vector2& from, const Vector2& to, const Color& colour)
{
    GameKit::drawArrowHead(mSpriteBatch, mLineTexture, from, to, colour);
}

void Screen_Editor::_drawSelection()
{
    const auto portColour = [](int port) {
        switch (port)
        {
            case YSWITCH_LEFT: return Color::Blue;
            case YSWITCH_RIGHT: return Color::Green;
            default: return Color::Red;
        }
    };
    // The boxes come from the opaque middle of the link lines' texture: they
    // look untextured, and boxes and lines go to GL without a state change
    // between them (switching texturing per quad costs more than the quads).
    const Rect solid = mLineTexture ? GameKit::lineTextureSolidPart(*mLineTexture) : Rect();
    for (const auto& entry : mSelection)
    {
        InteractiveObject* object = entry.first;
        GameKit::drawHighlightBox(mSpriteBatch, mLineTexture, solid, object->mBounds, _getObjectHilightColor(object),
                                  0.2f);
        const Vector2 from = object->getWorldPosition();
        const ObjectData* record = _getObjectData(object);
        // Links kept by name need a record. Those kept as pointers on the object itself, further
        // down, are drawn without one.
        if (record != nullptr)
        {
            auto* ySwitch = dynamic_cast<YSwitch*>(object);
            for (std::size_t j = 0; j < record->mSpoutConnections.size(); ++j)
            {
                const World::WorldSpoutConnection& connection = record->mSpoutConnections[j];
                const ObjectData* target = _getObject(connection.mConnectedName);
                // Names are looked up afresh on each draw, so a link whose target no longer exists
                // is passed over.
                if (target == nullptr)
                {
                    continue;
                }
                Color colour = Color::Red;
                if (ySwitch != nullptr)
                {
                    const int k = static_cast<int>(j);
                    // A Y-switch keeps its links in one list split by two start indices. With left
                    // starting at 2 and right at 3, links 0 and 1 are red, 2 is blue and 3 onwards
                    // are green. The right side is tested first, because its indices would also
                    // pass the left test.
                    if (k >= ySwitch->mFirstRightSpout)
                    {
                        colour = Color::Green;
                    }
                    else if (k >= ySwitch->mFirstLeftSpout)
                    {
                        colour = Color::Blue;
                    }
                }
                const Vector2 to = target->mObject->getWorldPosition();
                _drawLink(from, to, colour);
                const bool toYSwitch = dynamic_cast<YSwitch*>(target->mObject) != nullptr;
                // The line's colour tells which side of the source the link leaves from, the arrow
                // head's which port of the target Y-switch it enters. Other targets have no ports
                // and get a red head.
                _drawArrowHead(from, to, toYSwitch ? portColour(connection.mPort) : Color::Red);
            }
            // Switch targets get a plain green line without an arrow head.
            for (const std::string& name : record->mConnectedObjects)
            {
                if (const ObjectData* target = _getObject(name))
                {
                    _drawLink(from, target->mObject->getWorldPosition(), Color::Green);
                }
            }
        }
        if (auto* spout = dynamic_cast<Spout*>(object))
        {
            if (spout->mConverter != nullptr)
            {
                _drawLink(from, spout->mConverter->getWorldPosition(), Color::Yellow);
            }
        }
        // The link is stored on the spout, so a selected converter has to search the world's
        // objects for the spouts that point at it. Y-switches are left out of that search. With
        // both ends selected, the same line is drawn twice.
        if (object->mType == IOT_FLUID_CONVERTER && mWorld)
        {
            for (InteractiveObject* other : mWorld->mObjects)
            {
                auto* spout = dynamic_cast<Spout*>(other);
                if (spout != nullptr && dynamic_cast<YSwitch*>(other) == nullptr && spout->mConverter == object)
                {
                    _drawLink(from, spout->getWorldPosition(), Color::Yellow);
                }
            }
        }
        if (auto* balloon = dynamic_cast<WaterBalloon*>(object))
        {
            if (balloon->mSpout != nullptr)
            {
                _drawLink(from, balloon->mSpout->getWorldPosition(), Color::Cyan);
            }
        }
        if (auto* fan = dynamic_cast<Fan*>(object))
        {
            // The drain counts only while the fan is a vacuum. A fan with a drain set but the flag
            // off shows no line.
            if (fan->mIsVacuum && fan->mDrain != nullptr)
            {
                _drawLink(from, fan->mDrain->getWorldPosition(), Color::Purple);
            }
        }
    }
}

} // namespace Ondrel
