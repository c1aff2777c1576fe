/*
 * Edits the collision outlines of one object file by touch and writes the result back. Loading
 * builds a live object for display and also reads the same file for its sprite attributes, which
 * saving combines with the edited outlines. Canvas gestures are converted from screen points to
 * object space; with no outline selected, drags and pinches change the camera, otherwise they act
 * on the selected point indices. Edits go straight into the object's local shapes, so updateShapes
 * has to follow them. loadPropertyList must supply the object before editing can start, and exit
 * releases it.
 */
#include "Screens/Screen_EditorObjectEditor.h"

#include "GameKit/EditorKit.h"
#include "GameKit/LevelObjectsWriter.h"
#include "Interactive/InteractiveObject.h"
#include "Progress/GameSettings.h"
#include "Screens/MenuSupport.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"

#include "Containers/GuardedMemberCallback.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/WidgetHelper.h"
#include "Graphics/GUI/Widget_Canvas.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GraphicsGL.h"
#include "IO/FileManager.h"
#include "Screens/ScreenManager.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <GLES/gl.h>

#include <cmath>
#include <memory>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// The cast to int drops the fraction, so half is added away from zero first: 2.5 becomes 3 and
// -2.5 becomes -3, while -2.4 becomes -2. The value must fit in an int.
float roundHalfAway(float v)
{
    return static_cast<float>(static_cast<int>(v > 0.0f ? v + 0.5f : v - 0.5f));
}

// Releases a read buffer with delete[], matching the unique_ptr<char[]> in _gotObjectFile. The
// pointer is cleared so that the answer does not keep a dangling buffer.
void freeObjectFile(void* params)
{
    auto* answer = static_cast<FileManager::ReadFileCallbackParameters*>(params);
    delete[] answer->buffer;
    answer->buffer = nullptr;
}

// An object file the editor may write: one below "/Objects/", no "..".
bool editableObjectPath(const std::string& path)
{
    // The prefix is 9 characters long, so a size of 9 means that no file name follows. Backslashes
    // are refused because the loop below splits at '/' only and would not see ".." between them.
    if (path.compare(0, 9, "/Objects/") != 0 || path.size() == 9 || path.find('\\') != std::string::npos)
    {
        return false;
    }
    // The leading '/' is cut off so that it does not produce an empty first part. "/Objects/../x"
    // passes the prefix test but fails here on its second part.
    for (const std::string& part : StringHelper::split(path.substr(1), '/'))
    {
        if (part.empty() || part == "." || part == "..")
        {
            return false;
        }
    }
    return true;
}

} // namespace

Screen_EditorObjectEditor::Screen_EditorObjectEditor()
    : ObjectEditorScreen(ST_EditorObjectEditor, PLATFORM_MESSAGE_CATEGORY)
{
}

Screen_EditorObjectEditor::~Screen_EditorObjectEditor()
{
    // The screen owns mObject. exit() may already have deleted it, but it leaves null behind, and
    // deleting null does nothing.
    delete mObject;
    mObject = nullptr;
}

void Screen_EditorObjectEditor::loadPropertyList(const PropertyList& properties)
{
    if (!properties.keyExists("Object"))
    {
        return;
    }
    mObjectFile = properties["Object"].asString();
    Logger::printf("ZORRIT", Logger::Debug, "ObjectEditor got object: %s\n", mObjectFile.c_str());
    // An earlier object is released before its replacement is built at the origin with angle 0.
    // The file is then read a second time below, because _gotObjectFile needs its raw bytes for
    // the sprite attributes.
    delete mObject;
    mObject = new InteractiveObject(Vector2(0.0f, 0.0f), 0.0f, Vector2(1.0f, 1.0f), true, false);
    mObject->init(mObjectFile, PropertyList(), SharedPtr<Callback>());
    mSelectedShape = mObject->mLocalShapes.empty() ? -1 : 0;
    FileManager::getInstancePtr()->readFile(mObjectFile,
                                            guarded(&Screen_EditorObjectEditor::_gotObjectFile, &freeObjectFile),
                                            PropertyList(), FileManager::PLATFORM_TAGGED);
}

void Screen_EditorObjectEditor::_gotObjectFile(void* params)
{
    auto* answer = static_cast<FileManager::ReadFileCallbackParameters*>(params);
    if (answer == nullptr || answer->buffer == nullptr)
    {
        return;
    }
    // Takes ownership of the buffer and clears the answer's pointer, so it is freed once, when
    // this method returns. The attributes are kept because _document writes them back with the
    // outlines.
    std::unique_ptr<char[]> bytes(answer->buffer);
    answer->buffer = nullptr;
    for (GameKit::SpriteAttributes& attributes : GameKit::readSpriteAttributes(bytes.get(), answer->length))
    {
        mSpriteAttributes.push_back(std::move(attributes));
    }
}

void Screen_EditorObjectEditor::enter()
{
    mCameraPos = Vector2(0.0f, 0.0f);
    const Vector2 screen = ScreenCoord::sScreenSize;
    // The view is 12 units wide and its height follows the screen's shape: 1080 by 1920 gives
    // about 21.3. A screen width of 0 falls back to 18 instead of dividing by zero.
    mCameraSize = Vector2(12.0f, screen.x > 0.0f ? 12.0f * screen.y / screen.x : 18.0f);
    WidgetHelper::loadWidgetsXML("/Data/SN_EditorObjectEditor.xml", mWidgetMgr, SharedPtr<Callback>());
}

void Screen_EditorObjectEditor::exit()
{
    delete mObject;
    mObject = nullptr;
}

void Screen_EditorObjectEditor::backKeyPressed()
{
    // A second press while the screen is closing must not pop another screen.
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    ScreenManager::popScreen(false);
    ScreenManager::commitScreenChanges();
}

std::vector<Vector2>* Screen_EditorObjectEditor::selectedShape()
{
    // Index -1 stands for no selected outline. The returned pointer leads into mLocalShapes, so it
    // must not be kept across adding or deleting an outline. A non-null result also means that
    // mObject is set.
    if (mObject == nullptr || mSelectedShape < 0 || mSelectedShape >= static_cast<int>(mObject->mLocalShapes.size()))
    {
        return nullptr;
    }
    return &mObject->mLocalShapes[static_cast<std::size_t>(mSelectedShape)];
}

Vector2 Screen_EditorObjectEditor::screenToObject(const Vector2& point) const
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    const float w = screen.x > 0.0f ? screen.x : 1.0f;
    const float h = screen.y > 0.0f ? screen.y : 1.0f;
    // Screen y grows downwards and object y upwards, hence the reversed subtraction. With the
    // camera at the origin and a 12 by 18 view, the screen's top left corner (0, 0) becomes (-6,
    // 9).
    return Vector2(mCameraPos.x + mCameraSize.x * (point.x / w - 0.5f),
                   mCameraPos.y + mCameraSize.y * (0.5f - point.y / h));
}

Vector2 Screen_EditorObjectEditor::_snapPosition(const Vector2& position) const
{
    if (!mSnap)
    {
        return position;
    }
    // Rounds to steps of 0.1: 1.26 becomes 12.6, then 13, then 1.3.
    return Vector2(roundHalfAway(position.x * 10.0f) * 0.1f, roundHalfAway(position.y * 10.0f) * 0.1f);
}

void Screen_EditorObjectEditor::_otherButton(int widgetId)
{
    if (widgetId == W_SAVE)
    {
        _saveAndUpload();
    }
}

void Screen_EditorObjectEditor::captureGesture(int mode)
{
    // The gesture starts from world positions, while the outline itself is stored in local ones.
    // Without a selected outline the list stays empty.
    std::vector<Vector2> world;
    if (std::vector<Vector2>* shape = selectedShape())
    {
        for (const Vector2& point : *shape)
        {
            world.push_back(mObject->transformPoint(point));
        }
    }
    beginGesture(mode, std::move(world), mSelectedPoints);
}

void Screen_EditorObjectEditor::_handleCanvasEvent(const CanvasGesture& gesture)
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    const float w = screen.x > 0.0f ? screen.x : 1.0f;
    const float h = screen.y > 0.0f ? screen.y : 1.0f;
    std::vector<Vector2>* shape = selectedShape();
    // Selected points past the shape's end (left from another shape) are
    // never addressed.
    const auto write = [&](int k, const Vector2& world) {
        if (shape != nullptr && k < static_cast<int>(shape->size()))
        {
            (*shape)[static_cast<std::size_t>(k)] = mObject->inverseTransformPoint(world);
        }
    };
    const auto snap = [&](const Vector2& v) { return _snapPosition(v); };
    switch (gesture.mKind)
    {
        case Widget_Canvas::CE_DRAG: {
            // Converts the finger's movement to object units, with y reversed. A drag across a
            // quarter of the screen in a 12 unit wide view is 3 units.
            const Vector2 d((gesture.mCurrent.x - gesture.mPrevious.x) / w * mCameraSize.x,
                            (gesture.mPrevious.y - gesture.mCurrent.y) / h * mCameraSize.y);
            if (shape == nullptr)
            {
                // Subtracted, so that the picture follows the finger.
                mCameraPos = mCameraPos - d;
            }
            else if (mDragMode == GESTURE_MOVE)
            {
                movePoints(d, mSelectedPoints, snap, write);
                mObject->updateShapes();
            }
            else
            {
                // The first drag event only records the starting points; movement begins with the
                // next one. The same happens when a drag follows a twist.
                captureGesture(GESTURE_MOVE);
            }
            break;
        }
        case Widget_Canvas::CE_TAP: {
            if (shape != nullptr && !shape->empty())
            {
                std::vector<Vector2> world;
                for (const Vector2& point : *shape)
                {
                    world.push_back(mObject->transformPoint(point));
                }
                float best = 0.0f;
                const int nearest = GameKit::nearestPoint(world, screenToObject(gesture.mCurrent), best);
                // A tap that is not close enough to a point leaves the selection as it was.
                if (nearest >= 0 && best < 0.5f)
                {
                    GameKit::toggleIndex(mSelectedPoints, nearest);
                }
            }
            endGesture();
            break;
        }
        case Widget_Canvas::CE_FINGER_UP: endGesture(); break;
        case Widget_Canvas::CE_PINCH: {
            const Vector2 c = gesture.mSecondCurrent - gesture.mCurrent;
            const Vector2 p = gesture.mSecondPrevious - gesture.mPrevious;
            if (shape == nullptr)
            {
                GameKit::zoomView(mCameraSize, screen, p, c);
                break;
            }
            // As with dragging, the first pinch event only captures. Turning and scaling share
            // this mode, and mRotationLock decides between them on each later event.
            if (mDragMode != GESTURE_TWIST)
            {
                captureGesture(GESTURE_TWIST);
                break;
            }
            if (!mRotationLock)
            {
                twistPoints(GameKit::fingerTurn(gesture.mPrevious, gesture.mSecondPrevious, gesture.mCurrent,
                                                gesture.mSecondCurrent),
                            mSnap, mSelectedPoints, write);
            }
            else
            {
                // The change in finger distance is scaled down to a tenth. Spreading the fingers
                // by 100 points on a screen 1000 wide, with a 12 unit view, gives 0.12.
                scalePoints((c.length() - p.length()) / w * mCameraSize.x * 0.1f, mSelectedPoints, snap, write);
            }
            mObject->updateShapes();
            break;
        }
        default: break;
    }
}

void Screen_EditorObjectEditor::_addShape()
{
    if (mObject == nullptr)
    {
        return;
    }
    mObject->mLocalShapes.push_back({Vector2(0.0f, 2.0f), Vector2(2.0f, -2.0f), Vector2(-2.0f, -2.0f)});
    mSelectedShape = static_cast<int>(mObject->mLocalShapes.size()) - 1;
    // The selected indices belonged to the previous outline and would pick unrelated corners of
    // the new triangle.
    mSelectedPoints.clear();
    mObject->updateShapes();
}

void Screen_EditorObjectEditor::_deleteShape()
{
    if (selectedShape() == nullptr)
    {
        return;
    }
    mObject->mLocalShapes.erase(mObject->mLocalShapes.begin() + mSelectedShape);
    // The old index would now name the following outline or lie past the end.
    mSelectedShape = -1;
    mSelectedPoints.clear();
    mObject->updateShapes();
}

void Screen_EditorObjectEditor::_nextShape()
{
    if (mObject == nullptr)
    {
        return;
    }
    // Steps through the outlines and then to none: with two outlines the index runs 0, 1, -1, 0.
    // The selected point indices are kept, so code that uses them has to check them against the
    // new outline's size.
    ++mSelectedShape;
    if (mSelectedShape >= static_cast<int>(mObject->mLocalShapes.size()))
    {
        mSelectedShape = -1;
    }
}

void Screen_EditorObjectEditor::_insertPoint()
{
    std::vector<Vector2>* shape = selectedShape();
    if (shape == nullptr || mSelectedPoints.size() != 1)
    {
        return;
    }
    const int added = GameKit::addPointsOnPress(*shape, *mSelectedPoints.begin(), GameKit::AddPointRules());
    if (added < 0)
    {
        return;
    }
    mObject->updateShapes();
    // The new point replaces the old selection, so pressing again continues from it. A negative
    // result above means that nothing was added.
    mSelectedPoints = {added};
}

void Screen_EditorObjectEditor::_deletePoints()
{
    std::vector<Vector2>* shape = selectedShape();
    if (shape == nullptr)
    {
        return;
    }
    GameKit::deletePoints(*shape, mSelectedPoints);
    mObject->updateShapes();
    // Deleting shifts the later points down, so the old indices no longer fit.
    mSelectedPoints.clear();
}

void Screen_EditorObjectEditor::_selectAllOrNone()
{
    if (std::vector<Vector2>* shape = selectedShape())
    {
        GameKit::selectAllOrNone(mSelectedPoints, static_cast<int>(shape->size()));
    }
}

void Screen_EditorObjectEditor::_toggleSnap()
{
    mSnap = !mSnap;
    MenuSupport::setButtonTexture(dynamic_cast<Widget_PushButton*>(widget(W_SNAP)),
                                  mSnap ? "/Textures/editor_snap_on.png" : "/Textures/editor_snap_off.png");
}

void Screen_EditorObjectEditor::_toggleRotationLock()
{
    mRotationLock = !mRotationLock;
    MenuSupport::setButtonTexture(dynamic_cast<Widget_PushButton*>(widget(W_ROTATION_LOCK)),
                                  mRotationLock ? "/Textures/editor_rotationlock_on.png"
                                                : "/Textures/editor_rotationlock_off.png");
}

std::string Screen_EditorObjectEditor::_document() const
{
    // A named empty list lets the choice below refer to either list without copying the outlines.
    static const std::vector<std::vector<Vector2>> kNoShapes;
    return GameKit::writeEditedObjectFile(mObject != nullptr ? mObject->mLocalShapes : kNoShapes, mSpriteAttributes,
                                          mObject != nullptr ? mObject->mProperties : PropertyList());
}

bool Screen_EditorObjectEditor::_save(const std::string& path)
{
    std::string error;
    if (!GameKit::writeEditorFile(path, _document(), error))
    {
        Logger::printf("QJX", Logger::Error, "The object file was not saved: %s\n", error.c_str());
        return false;
    }
    return true;
}

void Screen_EditorObjectEditor::_saveAndUpload()
{
    // Only a loaded object file below "/Objects/" is written, and only into
    // the user folder's "Objects/".
    if (mObject == nullptr || !editableObjectPath(mObjectFile))
    {
        Logger::printf("QJX", Logger::Error, "The object editor does not save \"%s\".\n", mObjectFile.c_str());
        return;
    }
    const std::string local = StringHelper::appendPath(GameSettings::UserStoreBasePath, mObjectFile);
    // The upload message names the local file as its source, so it is sent only after that file
    // has been written.
    if (!_save(local))
    {
        return;
    }
    PropertyList upload;
    upload.setValueForKey("src", Property(local));
    upload.setValueForKey("dest", Property(StringHelper::appendPath("Content/", mObjectFile)));
    sendMessage(MID_DevUploadFile, upload);
}

void Screen_EditorObjectEditor::draw(int layer)
{
    GameKit::beginEditorDrawing();
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    if (layer == 1)
    {
        drawWidgetsInScreenPoints();
    }
    else if (layer == 0)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The projection is centred on the camera and shows depths from -0.1 to -1.0. The later
        // shift by -0.11 brings drawing at z = 0 just inside that range; without it, it would be
        // clipped.
        glOrthof(mCameraPos.x - mCameraSize.x * 0.5f, mCameraPos.x + mCameraSize.x * 0.5f,
                 mCameraPos.y - mCameraSize.y * 0.5f, mCameraPos.y + mCameraSize.y * 0.5f, 0.1f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.0f, 0.0f, -0.11f);
        mSpriteBatch.drawQuadColored(mCameraPos, 0.0f, mCameraSize, Color(0, 0, 0, 64));
        if (mObject != nullptr)
        {
            mObject->drawBackground(&mSpriteBatch, false, 0.2f);
            mObject->draw(&mSpriteBatch);
            std::vector<Vector2>* shape = selectedShape();
            if (shape != nullptr && mDragMode != 0)
            {
                for (int k : mSelectedPoints)
                {
                    if (k >= 0 && k < static_cast<int>(shape->size()))
                    {
                        const Vector2 at = mObject->transformPoint((*shape)[static_cast<std::size_t>(k)]);
                        // Guide lines through the selected points during a gesture. They are twice
                        // the view's size, so they cross the whole view even from a point at its
                        // edge.
                        mSpriteBatch.drawQuadColored(at, 0.0f, Vector2(2.0f * mCameraSize.x, 0.05f), Color::Grey);
                        mSpriteBatch.drawQuadColored(at, 0.0f, Vector2(0.05f, 2.0f * mCameraSize.y), Color::Grey);
                    }
                }
            }
            for (int s = 0; s < static_cast<int>(mObject->mLocalShapes.size()); ++s)
            {
                mObject->debugDrawShape(s, &mSpriteBatch, s == mSelectedShape ? Color::Red : Color::Grey, 0.1f);
            }
            if (shape != nullptr)
            {
                for (int k = 0; k < static_cast<int>(shape->size()); ++k)
                {
                    const bool selected = mSelectedPoints.count(k) != 0;
                    mSpriteBatch.drawCircleColored(mObject->transformPoint((*shape)[static_cast<std::size_t>(k)]),
                                                   selected ? 0.3f : 0.2f, selected ? Color::Red : Color::Grey);
                }
            }
        }
    }
    mSpriteBatch.flush();
}

} // namespace Ondrel
