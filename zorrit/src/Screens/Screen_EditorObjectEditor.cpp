/*
 * Edits lists of 2D points on a touch canvas: either the outline shapes of an object, or the path
 * points belonging to an object in the level editor. loadPropertyList() picks the mode and the
 * object, and the canvas handler and the point buttons then work on whatever list points()
 * returns. Points are stored in the object's local frame; worldOf() and listOf() convert to and
 * from world coordinates for gestures and drawing. mSelectedPoints holds indices into the current
 * list, so it is cleared whenever another shape is chosen. Shapes leave through _saveAndUpload(),
 * while a path is handed to the level editor in backKeyPressed().
 */
#include "Screens/Screen_EditorObjectEditor.h"

#include "Interactive/InteractiveObject.h"
#include "Progress/GameSettings.h"
#include "Screens/ScreenIds.h"
#include "Screens/Screen_Editor.h"
#include "Screens/ZorritPlatformMessages.h"

#include "GameKit/LevelObjectsWriter.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Canvas.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Messages/BroadcastManager.h"
#include "Messages/Message.h"
#include "Screens/ScreenManager.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <GLES/gl.h>

#include <memory>

namespace Zorrit
{

using namespace Kestovar;

namespace
{

// Cleanup handed to guarded() along with _gotObjectFile(). Nulling the pointer after the delete
// means a second pass over the same answer deletes null, which does nothing.
void freeObjectFile(void* params)
{
    auto* answer = static_cast<FileManager::ReadFileCallbackParameters*>(params);
    delete[] answer->buffer;
    answer->buffer = nullptr;
}

// An int flag of the launch list: true only for exactly 1.
bool flag(const PropertyList& properties, const char* key, bool fallback)
{
    // A missing key yields the fallback. loadPropertyList() passes the member's current value
    // there, so a list that omits a key leaves that setting as it was.
    return properties.keyExists(key) ? properties[key].asInt() == 1 : fallback;
}

void setButtonTexture(Widget* widget, const char* texture)
{
    // The cast gives null for a null widget as well as for one of another type, so a button absent
    // from the layout is skipped.
    if (auto* button = dynamic_cast<Widget_PushButton*>(widget))
    {
        button->setNormalTexture(TextureManager::getManager()->getTexture(texture, SharedPtr<Callback>(),
                                                                          FileManager::PLATFORM_TAGGED, false));
        button->_applyTile();
    }
}

// Null when no screen is found under that id or when it is of another type; both callers test for
// this.
Screen_Editor* levelEditor()
{
    return dynamic_cast<Screen_Editor*>(ScreenManager::getScreenWithName(SID_Editor));
}

} // namespace

// Decides which names _saveAndUpload() may write. "/Zorrit/Objects/door.hs" passes, while
// "/Zorrit/Objects/../door.hs" has the right start and ending but fails on its ".." part.
bool editableObjectFile(const std::string& path)
{
    const std::string root = "/Zorrit/Objects/";
    // The length test stands before the suffix compare because path.size() - 3 is unsigned and
    // would wrap around for a shorter string.
    if (path.compare(0, root.size(), root) != 0 || path.size() <= 3 || path.compare(path.size() - 3, 3, ".hs") != 0 ||
        path.find('\\') != std::string::npos)
    {
        return false;
    }
    // The leading slash is cut off first, as it would otherwise put an empty part in front, and
    // empty parts are refused below.
    for (const std::string& part : StringHelper::split(path.substr(1), '/'))
    {
        if (part.empty() || part == "." || part == "..")
        {
            return false;
        }
    }
    return true;
}

Screen_EditorObjectEditor::Screen_EditorObjectEditor()
    : ObjectEditorScreen(SID_EditorObjectEditor, PLATFORM_MESSAGE_CATEGORY)
{
}

Screen_EditorObjectEditor::~Screen_EditorObjectEditor()
{
    // In path mode the object can be borrowed from the level editor, so only an object created
    // here is deleted. exit() clears the flag after its own delete, which keeps this from deleting
    // a second time.
    if (mOwnsObject)
    {
        delete mObject;
    }
    mObject = nullptr;
}

// Applies a launch list on top of the current state. The order matters: "Object" is handled before
// the path block, which looks up an object by name only if none was created here, and
// "PositionOnlyPath" comes last because it needs mObject to be settled.
void Screen_EditorObjectEditor::loadPropertyList(const PropertyList& properties)
{
    if (properties.keyExists("CamPos"))
    {
        mCameraPos = properties["CamPos"].asVector2();
        mCameraSet = true;
    }
    if (properties.keyExists("CamSize"))
    {
        mCameraSize = properties["CamSize"].asVector2();
        mCameraSet = true;
    }
    // An object that is already present is kept, so a later list cannot replace it and leave the
    // first one without an owner.
    if (properties.keyExists("Object") && mObject == nullptr)
    {
        mObjectFile = properties["Object"].asString();
        Logger::printf(LOG_CHANNEL, Logger::Debug, "ObjectEditor got object: %s\n", mObjectFile.c_str());
        mObject = new InteractiveObject(Vector2(0.0f, 0.0f), 0.0f, Vector2(1.0f, 1.0f), true, false);
        mOwnsObject = true;
        mObject->init(mObjectFile, PropertyList(), SharedPtr<Callback>());
        // -1 means no shape is selected; points() then returns null in object mode.
        mSelectedShape = mObject->mShapes.empty() ? -1 : 0;
        // The raw file is requested as well because _gotObjectFile() takes the sprite records from
        // its text, and _document() needs them to write the file out again.
        FileManager::getInstancePtr()->readFile(
            mObjectFile, guarded(&Screen_EditorObjectEditor::_gotObjectFile, &freeObjectFile), PropertyList());
    }
    if (properties.keyExists("ObjectName"))
    {
        mObjectName = properties["ObjectName"].asString();
    }
    if (properties.keyExists("PathMode"))
    {
        mPathMode = properties["PathMode"].asInt() == 1;
    }
    if (mPathMode)
    {
        mBackdrop = Color(50, 50, 50, 225);
        // The points of this list replace the earlier ones instead of being added behind them.
        mPathPoints.clear();
        if (!mObjectName.empty() && !mOwnsObject)
        {
            if (Screen_Editor* editor = levelEditor())
            {
                // Borrowed from the level editor: mOwnsObject stays false, so neither exit() nor
                // the destructor deletes it.
                mObject = editor->getObjectByName(mObjectName);
            }
        }
        GameKit::forEachIndexedKey(properties, "PathPoint", [&](const std::string& key, int) {
            mPathPoints.push_back(properties[key].asVector2());
        });
        mSnapStep = Vector2(1.0f, 1.0f);
        mPathIsCurve = flag(properties, "PathIsCurve", mPathIsCurve);
    }
    mDrawObject = flag(properties, "DrawObject", mDrawObject);
    mRecalculateCenter = flag(properties, "RecalculateCenter", mRecalculateCenter);
    mGhostsAtPoints = flag(properties, "DrawObjectGhostsAtPoints", mGhostsAtPoints);
    if (properties.keyExists("PositionOnlyPath"))
    {
        mPositionOnlyPath = properties["PositionOnlyPath"].asInt() == 1;
        // The path is edited in the object's unturned frame.
        if (mObject != nullptr)
        {
            // The angle has to be read before it is set to zero. backKeyPressed() puts it back
            // when mPositionOnlyPath is set.
            mSavedAngle = mObject->getLocalAngle();
            mObject->setLocalAngle(0.0f);
        }
    }
}

// Receives the object file's bytes and keeps the sprite records read from them. A failed read,
// seen as a null answer or buffer, leaves mSpriteRecords untouched.
void Screen_EditorObjectEditor::_gotObjectFile(void* params)
{
    auto* answer = static_cast<FileManager::ReadFileCallbackParameters*>(params);
    if (answer == nullptr || answer->buffer == nullptr)
    {
        return;
    }
    // Ownership of the buffer moves here. Clearing answer->buffer keeps freeObjectFile() from
    // deleting the same memory again.
    std::unique_ptr<char[]> bytes(answer->buffer);
    answer->buffer = nullptr;
    mSpriteRecords = GameKit::readSpriteAttributes(bytes.get(), answer->length);
}

void Screen_EditorObjectEditor::enter()
{
    // Used only when no launch list gave a camera. The view is 12 units wide and its height
    // follows the screen's proportions: 320 by 480 gives 12 * 480 / 320 = 18, the same height used
    // when the screen width is not known. Setting mCameraSet preserves the user's view if the
    // screen is entered again.
    if (!mCameraSet)
    {
        const Vector2 screen = ScreenCoord::sScreenSize;
        mCameraPos = Vector2(0.0f, 0.0f);
        mCameraSize = Vector2(12.0f, screen.x > 0.0f ? 12.0f * screen.y / screen.x : 18.0f);
        mCameraSet = true;
    }
    loadLayout(LAYOUT, &Screen_EditorObjectEditor::_finishedLoadingWidgets);
}

void Screen_EditorObjectEditor::exit()
{
    if (mOwnsObject)
    {
        delete mObject;
    }
    // The pointer is dropped even for a borrowed object, which lives on in the level editor.
    mObject = nullptr;
    mOwnsObject = false;
}

// Returns the list that selection, gestures and buttons act on. In path mode it is never null; in
// object mode it is null without an object or a valid shape index. The pointer reaches into
// mShapes, so adding or erasing a shape can invalidate it; fetch it anew after such a change.
std::vector<Vector2>* Screen_EditorObjectEditor::points()
{
    if (mPathMode)
    {
        return &mPathPoints;
    }
    if (mObject == nullptr || mSelectedShape < 0 || mSelectedShape >= int(mObject->mShapes.size()))
    {
        return nullptr;
    }
    return &mObject->mShapes[std::size_t(mSelectedShape)];
}

// Without an object, the list coordinates are taken as world coordinates, and listOf() mirrors
// this so that the two remain inverses.
Vector2 Screen_EditorObjectEditor::worldOf(const Vector2& point) const
{
    return mObject != nullptr ? mObject->transformPoint(point) : point;
}

Vector2 Screen_EditorObjectEditor::listOf(const Vector2& world) const
{
    return mObject != nullptr ? mObject->inverseTransformPoint(world) : world;
}

// Called after each edit of points. Path points are not part of the object's shapes, so in path
// mode there is nothing to refresh.
void Screen_EditorObjectEditor::updateObjectShapes()
{
    if (!mPathMode && mObject != nullptr)
    {
        mObject->updateShapes();
    }
}

// Leaves the editor and, in path mode, hands the points back. mLeaving lets this run once; a
// second press would otherwise subtract the centre again and move the object further.
void Screen_EditorObjectEditor::backKeyPressed()
{
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    if (mPathMode)
    {
        if (mRecalculateCenter && mObject != nullptr && !mPathPoints.empty())
        {
            // The object's origin goes to the middle of its course; the
            // course stays where it was drawn.
            Vector2 centre;
            for (const Vector2& p : mPathPoints)
            {
                centre = centre + p;
            }
            // The centre is the plain average of the points: (0,0), (4,0) and (2,6) give (2,2),
            // and the points become (-2,-2), (2,-2) and (0,4). The empty check above prevents a
            // division by zero.
            centre = centre * (1.0f / float(mPathPoints.size()));
            for (Vector2& p : mPathPoints)
            {
                p = p - centre;
            }
            // The shift is the world distance from the object's origin to the centre, which makes
            // up for what was subtracted from the points. It is taken before the saved angle is
            // restored, while the object still has the frame the path was edited in.
            mObject->applyPositionOffset(mObject->transformPoint(centre) - mObject->getWorldPosition());
        }
        if (mPositionOnlyPath && mObject != nullptr)
        {
            mObject->setLocalAngle(mSavedAngle);
        }
        Screen_Editor* editor = levelEditor();
        if (editor != nullptr && mObject != nullptr)
        {
            editor->overridePointListForObject(mObject, mPathPoints);
        }
    }
    closeScreen();
}

// An id without a widget is ignored, so callers need not check whether the layout holds the
// button.
void Screen_EditorObjectEditor::enable(int id, bool enabled)
{
    if (Widget* w = widget(id))
    {
        w->setEnabled(enabled);
    }
}

// Sets the buttons' first state, which has to wait until the layout has created them. The
// parameter points to a bool telling whether loading succeeded; null or false leaves everything
// alone.
void Screen_EditorObjectEditor::_finishedLoadingWidgets(void* params)
{
    if (params == nullptr || !*static_cast<bool*>(params))
    {
        return;
    }
    if (mPathMode)
    {
        // Shapes and saving belong to object mode.
        for (int id : {W_ADD_SHAPE, W_DELETE_SHAPE, W_NEXT_SHAPE, W_SAVE})
        {
            if (Widget* w = widget(id))
            {
                w->mVisible = false;
            }
        }
    }
    if (mObject != nullptr && mObject->mShapes.size() == 1)
    {
        enable(W_DELETE_SHAPE, false);
        enable(W_NEXT_SHAPE, false);
    }
    if (mSelectedPoints.empty())
    {
        enable(W_ADD_POINT, false);
        enable(W_DELETE_POINTS, false);
    }
}

// Matches the add and delete buttons to the selection and must be called after each change to it.
// With four points, none selected turns both off, one turns both on, two or three allow only
// deleting, and all four turn both off because a list may not be emptied.
void Screen_EditorObjectEditor::_selectionUpdated()
{
    const std::vector<Vector2>* list = points();
    const int n = list != nullptr ? int(list->size()) : 0;
    const int k = int(mSelectedPoints.size());
    if (k == 0)
    {
        enable(W_DELETE_POINTS, false);
        enable(W_ADD_POINT, false);
    }
    else if (k == 1)
    {
        enable(W_ADD_POINT, true);
        if (k != n)
        {
            enable(W_DELETE_POINTS, true);
        }
    }
    else if (k == n)
    {
        enable(W_DELETE_POINTS, false);
        enable(W_ADD_POINT, false);
    }
    else
    {
        enable(W_DELETE_POINTS, true);
        enable(W_ADD_POINT, false);
    }
    if (mPathIsCurve)
    {
        // Curve segments grow only at the ends.
        const int a = k == 1 ? *mSelectedPoints.begin() : -1;
        // This overrides the choice made above: with four points, only index 0 or 3 allows adding.
        // For any other selection size a is -1 and the button goes off.
        enable(W_ADD_POINT, k == 1 && (a == 0 || a == n - 1));
    }
}

Vector2 Screen_EditorObjectEditor::_snapPosition(const Vector2& position) const
{
    return mSnap ? GameKit::snapToStep(position, mSnapStep) : position;
}

void Screen_EditorObjectEditor::_toggleSnap()
{
    mSnap = !mSnap;
    setButtonTexture(widget(W_SNAP),
                     mSnap ? "/Zorrit/Textures/editor_snap_on.png" : "/Zorrit/Textures/editor_snap_off.png");
}

void Screen_EditorObjectEditor::_toggleRotationLock()
{
    mRotationLock = !mRotationLock;
    setButtonTexture(widget(W_ROTATION_LOCK), mRotationLock ? "/Zorrit/Textures/editor_rotationlock_on.png"
                                                            : "/Zorrit/Textures/editor_rotationlock_off.png");
}

void Screen_EditorObjectEditor::_otherButton(int widgetId)
{
    switch (widgetId)
    {
        case W_CURVE: mPathIsCurve = !mPathIsCurve; break;
        case W_SAVE: _saveAndUpload(); break;
        default: break;
    }
}

// Turns canvas gestures into edits. With nothing selected, a drag moves the camera and a pinch
// zooms; with a selection, the same gestures move, twist or scale the selected points. Tapping
// near a point toggles its selection.
void Screen_EditorObjectEditor::_handleCanvasEvent(const GameKit::CanvasGesture& gesture)
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    const float w = screen.x > 0.0f ? screen.x : 1.0f;
    const float h = screen.y > 0.0f ? screen.y : 1.0f;
    std::vector<Vector2>* list = points();
    // Both this and write() use the list without a null check, so each case tests it before
    // calling them.
    const auto world = [&]() {
        std::vector<Vector2> out;
        for (const Vector2& p : *list)
        {
            out.push_back(worldOf(p));
        }
        return out;
    };
    // Gestures work in world coordinates, so a result goes through listOf() before it is stored.
    // An index past the end is skipped.
    const auto write = [&](int k, const Vector2& at) {
        if (k < int(list->size()))
        {
            (*list)[std::size_t(k)] = listOf(at);
        }
    };
    const auto snap = [&](const Vector2& v) { return _snapPosition(v); };
    switch (gesture.mKind)
    {
        case Widget_Canvas::CE_TAP: {
            if (list != nullptr && !list->empty())
            {
                const Vector2 at = GameKit::editorScreenToWorld(gesture.mCurrent, mCameraPos, mCameraSize, screen);
                float distance = 0.0f;
                const int nearest = GameKit::nearestPoint(world(), at, distance);
                // The world distance is turned into screen units, so the tap area stays equally
                // large at any zoom. On a screen 480 wide showing 12 units, a distance of 0.5
                // counts as 20.
                if (nearest >= 0 && w * distance / mCameraSize.x < TAP_RADIUS)
                {
                    GameKit::toggleIndex(mSelectedPoints, nearest);
                    _selectionUpdated();
                }
            }
            endGesture();
            break;
        }
        case Widget_Canvas::CE_FINGER_UP: endGesture(); break;
        case Widget_Canvas::CE_DRAG: {
            // Finger travel in world units: 40 pixels on a screen 480 wide showing 12 units is one
            // unit. The vertical difference is reversed because screen y grows downwards and world
            // y upwards.
            const Vector2 d(mCameraSize.x * (gesture.mCurrent.x - gesture.mPrevious.x) / w,
                            mCameraSize.y * (gesture.mPrevious.y - gesture.mCurrent.y) / h);
            if (mSelectedPoints.empty())
            {
                // Subtracting moves the camera against the finger, so the picture follows the
                // finger.
                mCameraPos = mCameraPos - d;
            }
            else if (list == nullptr)
            {
                break;
            }
            else if (mDragMode == GESTURE_MOVE)
            {
                movePoints(d, mSelectedPoints, snap, write);
                updateObjectShapes();
            }
            else
            {
                // The first drag event only records where the points start; movement is applied
                // from the next one on. A drag that follows a twist also comes through here and
                // starts from the points' present places.
                beginGesture(GESTURE_MOVE, world(), mSelectedPoints);
            }
            break;
        }
        case Widget_Canvas::CE_PINCH: {
            const Vector2 n = gesture.mSecondCurrent - gesture.mCurrent;
            const Vector2 p = gesture.mSecondPrevious - gesture.mPrevious;
            if (mSelectedPoints.empty())
            {
                GameKit::zoomView(mCameraSize, screen, p, n);
            }
            else if (list == nullptr)
            {
                break;
            }
            else if (mDragMode == GESTURE_TWIST)
            {
                // The rotation lock changes the meaning of the pinch: unlocked, it turns the
                // selection by the fingers' change of angle; locked, it scales by their change of
                // distance.
                if (!mRotationLock)
                {
                    twistPoints(GameKit::fingerTurn(gesture.mPrevious, gesture.mSecondPrevious, gesture.mCurrent,
                                                    gesture.mSecondCurrent),
                                mSnap, mSelectedPoints, write);
                }
                else
                {
                    // The change in finger distance is converted to world units and damped to a
                    // tenth. Spreading by 48 pixels on a screen 480 wide showing 12 units gives 48
                    // / 480 * 12 * 0.1 = 0.12.
                    scalePoints((n.length() - p.length()) / w * mCameraSize.x * 0.1f, mSelectedPoints, snap, write);
                }
                updateObjectShapes();
            }
            else
            {
                beginGesture(GESTURE_TWIST, world(), mSelectedPoints);
            }
            break;
        }
        default: break;
    }
}

void Screen_EditorObjectEditor::_addShape()
{
    if (mPathMode || mObject == nullptr)
    {
        return;
    }
    // A starting triangle around the object's origin, in local coordinates. It becomes the
    // selected shape, and the old point selection is dropped since its indices belonged to another
    // outline.
    mObject->mShapes.push_back({Vector2(0.0f, 2.0f), Vector2(2.0f, -2.0f), Vector2(-2.0f, -2.0f)});
    mSelectedShape = int(mObject->mShapes.size()) - 1;
    mSelectedPoints.clear();
    _selectionUpdated();
    mObject->updateShapes();
    if (mObject->mShapes.size() > 1)
    {
        enable(W_DELETE_SHAPE, true);
        enable(W_NEXT_SHAPE, true);
    }
}

void Screen_EditorObjectEditor::_deleteShape()
{
    // The last shape is never deleted.
    if (mPathMode || mObject == nullptr || mSelectedShape < 0 || mSelectedShape >= int(mObject->mShapes.size()) ||
        mObject->mShapes.size() <= 1)
    {
        return;
    }
    mObject->mShapes.erase(mObject->mShapes.begin() + mSelectedShape);
    // Index 0 is valid because at least one shape remains. Keeping the old index could point past
    // the end: deleting shape 2 of three leaves only 0 and 1.
    mSelectedShape = 0;
    mSelectedPoints.clear();
    _selectionUpdated();
    mObject->updateShapes();
    if (mObject->mShapes.size() == 1)
    {
        enable(W_DELETE_SHAPE, false);
        enable(W_NEXT_SHAPE, false);
    }
}

void Screen_EditorObjectEditor::_nextShape()
{
    if (mPathMode || mObject == nullptr || mObject->mShapes.empty())
    {
        return;
    }
    // Wraps around, so with three shapes 2 is followed by 0. A selection of -1 also moves to 0.
    mSelectedShape = (mSelectedShape + 1) % int(mObject->mShapes.size());
    mSelectedPoints.clear();
    _selectionUpdated();
}

// Grows the list from the one selected point. A negative result from addPointsOnPress() means
// nothing was added; otherwise the returned index becomes the selection, so pressing again
// continues from there.
void Screen_EditorObjectEditor::_addPoint()
{
    std::vector<Vector2>* list = points();
    if (list == nullptr || mSelectedPoints.size() != 1)
    {
        return;
    }
    const int added =
        GameKit::addPointsOnPress(*list, *mSelectedPoints.begin(), GameKit::AddPointRules{mPathIsCurve, true});
    if (added < 0)
    {
        return;
    }
    updateObjectShapes();
    mSelectedPoints = {added};
    _selectionUpdated();
}

void Screen_EditorObjectEditor::_deletePoints()
{
    std::vector<Vector2>* list = points();
    // At least one point always remains.
    if (list == nullptr || mSelectedPoints.size() >= list->size())
    {
        return;
    }
    // The indices refer to the list before the deletion, so the selection is cleared once the
    // points are gone.
    GameKit::deletePoints(*list, mSelectedPoints);
    updateObjectShapes();
    mSelectedPoints.clear();
    _selectionUpdated();
    enable(W_DELETE_POINTS, false);
    enable(W_ADD_POINT, false);
}

void Screen_EditorObjectEditor::_selectAllOrNone()
{
    if (std::vector<Vector2>* list = points())
    {
        GameKit::selectAllOrNone(mSelectedPoints, int(list->size()));
        _selectionUpdated();
    }
}

// Builds the file text from two sources: shapes and properties come from the live object, sprites
// from the records that _gotObjectFile() read.
std::string Screen_EditorObjectEditor::_document() const
{
    static const std::vector<std::vector<Vector2>> kNoShapes;
    return GameKit::writeEditedObjectFile(mObject != nullptr ? mObject->mShapes : kNoShapes, mSpriteRecords,
                                          mObject != nullptr ? mObject->mProperties : PropertyList());
}

bool Screen_EditorObjectEditor::_save(const std::string& path)
{
    std::string error;
    if (!GameKit::writeEditorFile(path, _document(), error))
    {
        Logger::printf(LOG_CHANNEL, Logger::Error, "The object file was not saved: %s\n", error.c_str());
        return false;
    }
    return true;
}

// Writes the object file into the user folder, then asks for its upload. The message names the
// local file as its source, so it is sent only after the write succeeded. A true result means the
// file was written and the message sent; it says nothing about how the upload ended.
bool Screen_EditorObjectEditor::_saveAndUpload()
{
    // The file name comes from level data: only an object file inside the
    // objects folder is written, and only into the user folder.
    if (mPathMode || mObject == nullptr || !editableObjectFile(mObjectFile))
    {
        Logger::printf(LOG_CHANNEL, Logger::Error, "The object editor does not save \"%s\".\n", mObjectFile.c_str());
        return false;
    }
    const std::string local = StringHelper::appendPath(GameSettings::UserStoreBasePath, mObjectFile);
    if (!_save(local))
    {
        return false;
    }
    Message upload(PLATFORM_MESSAGE_CATEGORY, MID_UploadDevFile);
    upload.mProperties.setValueForKey("src", Property(local));
    upload.mProperties.setValueForKey("dest", Property(StringHelper::appendPath("Content/", mObjectFile)));
    BroadcastManager::getInstancePtr()->messageTx(upload);
    return true;
}

// Layer 0 draws the scene and layer 1 the widgets; other layers draw nothing.
void Screen_EditorObjectEditor::draw(int layer)
{
    GameKit::beginEditorDrawing();
    if (layer == 1)
    {
        renderWidgets();
        return;
    }
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    if (layer != 0)
    {
        mSpriteBatch.flush();
        return;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The view is centred on mCameraPos and spans mCameraSize, which is what the tap and drag
    // conversions rely on.
    glOrthof(mCameraPos.x - mCameraSize.x * 0.5f, mCameraPos.x + mCameraSize.x * 0.5f,
             mCameraPos.y - mCameraSize.y * 0.5f, mCameraPos.y + mCameraSize.y * 0.5f, 0.1f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The visible depth runs from 0.1 to 1.0 in front of the eye. Without this shift, geometry at
    // z = 0 would lie before the near plane and be clipped; with it, it sits at 0.11.
    glTranslatef(0.0f, 0.0f, -0.11f);
    // The line width is 0.5% of the view's width, so strokes look equally thick at every zoom:
    // 0.06 units in a view 12 wide.
    const float u = mCameraSize.x * 0.005f;
    // The batch sorts what it holds: the backdrop goes first on its own.
    mSpriteBatch.drawQuadColored(mCameraPos, 0.0f, mCameraSize, mBackdrop);
    mSpriteBatch.flush();
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    const std::vector<Vector2>* list = points();
    if (mObject != nullptr)
    {
        if (mDrawObject)
        {
            for (int drawLayer = 0; drawLayer < InteractiveObject::NUM_DRAW_LAYERS; ++drawLayer)
            {
                mObject->drawBackground(&mSpriteBatch, drawLayer, false, 0.2f);
                mObject->draw(&mSpriteBatch, drawLayer, false, 0.2f);
                // Each layer is flushed on its own, since the batch's sorting could otherwise mix
                // quads of different layers.
                mSpriteBatch.flush();
                mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
            }
        }
        if (mGhostsAtPoints && !mObject->mShapes.empty() && list != nullptr)
        {
            // The object's outline at every path point.
            const std::vector<Vector2>& outline = mObject->mShapes.front();
            for (const Vector2& p : *list)
            {
                // The outline is transformed at the object's own place and then shifted by the
                // distance from the object's origin to the path point.
                const Vector2 offset = worldOf(p) - mObject->getWorldPosition();
                for (std::size_t i = 0; i < outline.size(); ++i)
                {
                    mSpriteBatch.drawLineColored(worldOf(outline[i]) + offset,
                                                 worldOf(outline[(i + 1) % outline.size()]) + offset, 0.2f,
                                                 Color::Yellow);
                }
            }
        }
        if (mDragMode != GESTURE_NONE && list != nullptr)
        {
            for (int k : mSelectedPoints)
            {
                if (k >= 0 && k < int(list->size()))
                {
                    const Vector2 at = worldOf((*list)[std::size_t(k)]);
                    // Guide lines cross at each selected point during a gesture. At twice the
                    // view's size they reach a full view's length to either side, so they span the
                    // screen even from a point at its edge.
                    mSpriteBatch.drawQuadColored(at, 0.0f, Vector2(mCameraSize.x * 2.0f, u), Color::Grey);
                    mSpriteBatch.drawQuadColored(at, 0.0f, Vector2(u, mCameraSize.y * 2.0f), Color::Grey);
                }
            }
        }
        if (!mPathMode)
        {
            for (int s = 0; s < int(mObject->mShapes.size()); ++s)
            {
                if (s != mSelectedShape)
                {
                    mObject->debugDrawShape(s, &mSpriteBatch, Color::Grey, 0.1f);
                }
            }
        }
    }
    if (list != nullptr && !list->empty())
    {
        const std::size_t n = list->size();
        if (mPathMode && mPathIsCurve)
        {
            std::vector<Vector2> world;
            for (const Vector2& p : *list)
            {
                world.push_back(worldOf(p));
            }
            const GameKit::CurveLines lines = GameKit::curveLines(world);
            for (const auto& [from, to] : lines.mCurve)
            {
                mSpriteBatch.drawLineColored(from, to, u, Color::Red);
            }
            for (const auto& [from, to] : lines.mHandles)
            {
                mSpriteBatch.drawLineColored(from, to, u * 0.8f, Color::Grey);
            }
        }
        else
        {
            // Joins neighbouring points only, which leaves a path open. A shape is an outline and
            // gets the closing line from its last point to its first below.
            for (std::size_t i = 0; i + 1 < n; ++i)
            {
                mSpriteBatch.drawLineColored(worldOf((*list)[i]), worldOf((*list)[i + 1]), u, Color::Red);
            }
            if (!mPathMode)
            {
                mSpriteBatch.drawLineColored(worldOf((*list)[n - 1]), worldOf((*list)[0]), u, Color::Red);
            }
        }
        for (std::size_t i = 0; i < n; ++i)
        {
            const bool selected = mSelectedPoints.count(int(i)) != 0;
            // The radius follows the view's width, so markers keep their size on screen: in a view
            // 12 wide, 0.18 for a selected point and 0.12 for the others.
            mSpriteBatch.drawCircleColored(worldOf((*list)[i]), mCameraSize.x * (selected ? 0.015f : 0.01f),
                                           selected ? Color::Red : Color::Grey);
        }
    }
    mSpriteBatch.flush();
}

} // namespace Zorrit
