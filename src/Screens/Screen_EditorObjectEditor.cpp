#include "Screens/Screen_EditorObjectEditor.h"

#include "Interactive/InteractiveObject.h"
#include "Progress/GameSettings.h"
#include "Screens/EditorFileWriter.h"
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
#include "IO/XML.h"
#include "Screens/ScreenManager.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <GLES/gl.h>
#include <libxml/tree.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

const xmlChar* text(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

float roundHalfAway(float v)
{
    return static_cast<float>(static_cast<int>(v > 0.0f ? v + 0.5f : v - 0.5f));
}

Vector2 mean(const std::vector<Vector2>& points, const std::set<int>& indices)
{
    Vector2 sum;
    int n = 0;
    for (int k : indices)
    {
        if (k >= 0 && k < static_cast<int>(points.size()))
        {
            sum = sum + points[static_cast<std::size_t>(k)];
            ++n;
        }
    }
    return n > 0 ? sum * (1.0f / static_cast<float>(n)) : Vector2();
}

void freeObjectFile(void* params)
{
    auto* answer = static_cast<FileManager::ReadFileCallbackParameters*>(params);
    delete[] answer->buffer;
    answer->buffer = nullptr;
}

// An object file the editor may write: one below "/Objects/", no "..".
bool editableObjectPath(const std::string& path)
{
    if (path.compare(0, 9, "/Objects/") != 0 || path.size() == 9 || path.find('\\') != std::string::npos)
    {
        return false;
    }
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
    : OndrelScreen(ST_EditorObjectEditor), MessageReceiver(PLATFORM_MESSAGE_CATEGORY)
{
    // Two-finger turns and scales: a second finger may come down.
    mWidgetMgr->mMultiTouch = true;
}

Screen_EditorObjectEditor::~Screen_EditorObjectEditor()
{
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
    std::unique_ptr<char[]> bytes(answer->buffer);
    answer->buffer = nullptr;
    XMLDocument document(bytes.get(), answer->length, "InteractiveObject");
    bytes.reset();
    if (!document.isLoaded())
    {
        return;
    }
    xmlNodePtr sprites = XML::getNode(document.getRootNode(), "Sprites");
    if (sprites == nullptr)
    {
        return;
    }
    for (xmlNodePtr sprite = sprites->children; sprite != nullptr; sprite = sprite->next)
    {
        if (sprite->type != XML_ELEMENT_NODE || xmlStrcmp(sprite->name, text("Sprite")) != 0)
        {
            continue;
        }
        std::vector<std::pair<std::string, std::string>> attributes;
        for (xmlAttrPtr attribute = sprite->properties; attribute != nullptr; attribute = attribute->next)
        {
            xmlChar* value = xmlNodeListGetString(sprite->doc, attribute->children, 1);
            attributes.emplace_back(reinterpret_cast<const char*>(attribute->name),
                                    value != nullptr ? reinterpret_cast<const char*>(value) : "");
            xmlFree(value);
        }
        mSpriteAttributes.push_back(std::move(attributes));
    }
}

void Screen_EditorObjectEditor::enter()
{
    mCameraPos = Vector2(0.0f, 0.0f);
    const Vector2 screen = ScreenCoord::sScreenSize;
    mCameraSize = Vector2(12.0f, screen.x > 0.0f ? 12.0f * screen.y / screen.x : 18.0f);
    WidgetHelper::loadWidgetsXML("/Data/SN_EditorObjectEditor.xml", mWidgetMgr, SharedPtr<Callback>());
}

void Screen_EditorObjectEditor::exit()
{
    delete mObject;
    mObject = nullptr;
}

void Screen_EditorObjectEditor::update(float elapsedSeconds, bool isTopScreen)
{
    (void)isTopScreen;
    mWidgetMgr->update(elapsedSeconds);
}

void Screen_EditorObjectEditor::backKeyPressed()
{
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
    return Vector2(mCameraPos.x + mCameraSize.x * (point.x / w - 0.5f),
                   mCameraPos.y + mCameraSize.y * (0.5f - point.y / h));
}

Vector2 Screen_EditorObjectEditor::_snapPosition(const Vector2& position) const
{
    if (!mSnap)
    {
        return position;
    }
    return Vector2(roundHalfAway(position.x * 10.0f) * 0.1f, roundHalfAway(position.y * 10.0f) * 0.1f);
}

void Screen_EditorObjectEditor::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    switch (widgetId)
    {
        case W_CANVAS: {
            auto* canvas = dynamic_cast<Widget_Canvas*>(widget);
            CanvasGesture gesture;
            gesture.mKind = result.valInt1;
            gesture.mCurrent = gesture.mPrevious = Vector2(result.valFloat1, result.valFloat2);
            if (canvas != nullptr && canvas->mFirstFinger != nullptr && gesture.mKind != Widget_Canvas::CE_TAP)
            {
                gesture.mCurrent = canvas->mFirstFinger->curPos;
                gesture.mPrevious = canvas->mFirstFinger->lastPos;
                if (canvas->mSecondFinger != nullptr)
                {
                    gesture.mSecondCurrent = canvas->mSecondFinger->curPos;
                    gesture.mSecondPrevious = canvas->mSecondFinger->lastPos;
                }
                else if (gesture.mKind == Widget_Canvas::CE_PINCH)
                {
                    break;
                }
            }
            _handleCanvasEvent(gesture);
            break;
        }
        case W_BACK: backKeyPressed(); break;
        case W_ADD_SHAPE: _addShape(); break;
        case W_DELETE_SHAPE: _deleteShape(); break;
        case W_NEXT_SHAPE: _nextShape(); break;
        case W_INSERT_POINT: _insertPoint(); break;
        case W_DELETE_POINTS: _deletePoints(); break;
        case W_SELECT_ALL: _selectAllOrNone(); break;
        case W_SNAP: _toggleSnap(); break;
        case W_ROTATION_LOCK: _toggleRotationLock(); break;
        case W_SAVE: _saveAndUpload(); break;
        default: break;
    }
}

void Screen_EditorObjectEditor::captureGesture()
{
    mGestureStartPoints.clear();
    if (std::vector<Vector2>* shape = selectedShape())
    {
        for (const Vector2& point : *shape)
        {
            mGestureStartPoints.push_back(mObject->transformPoint(point));
        }
    }
    mPivot = mean(mGestureStartPoints, mSelectedPoints);
}

void Screen_EditorObjectEditor::endGesture()
{
    mDragMode = 0;
    mDragOffset = Vector2();
    mPivot = Vector2();
    mRotation = 0.0f;
    mScale = 1.0f;
}

void Screen_EditorObjectEditor::_handleCanvasEvent(const CanvasGesture& gesture)
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    const float w = screen.x > 0.0f ? screen.x : 1.0f;
    const float h = screen.y > 0.0f ? screen.y : 1.0f;
    std::vector<Vector2>* shape = selectedShape();
    // Selected points past the shape's end (left from another shape) are
    // never addressed.
    const auto forEachSelected = [&](auto&& apply) {
        for (int k : mSelectedPoints)
        {
            if (shape != nullptr && k >= 0 && k < static_cast<int>(shape->size()) &&
                k < static_cast<int>(mGestureStartPoints.size()))
            {
                apply(static_cast<std::size_t>(k));
            }
        }
    };
    switch (gesture.mKind)
    {
        case Widget_Canvas::CE_DRAG: {
            const Vector2 d((gesture.mCurrent.x - gesture.mPrevious.x) / w * mCameraSize.x,
                            (gesture.mPrevious.y - gesture.mCurrent.y) / h * mCameraSize.y);
            if (shape == nullptr)
            {
                mCameraPos = mCameraPos - d;
            }
            else if (mDragMode == 1)
            {
                mDragOffset = mDragOffset + d;
                forEachSelected([&](std::size_t k) {
                    (*shape)[k] = mObject->inverseTransformPoint(_snapPosition(mGestureStartPoints[k] + mDragOffset));
                });
                mObject->updateShapes();
            }
            else
            {
                captureGesture();
                mDragMode = 1;
                mDragOffset = Vector2();
            }
            break;
        }
        case Widget_Canvas::CE_TAP: {
            if (shape != nullptr && !shape->empty())
            {
                const Vector2 at = screenToObject(gesture.mCurrent);
                int nearest = -1;
                float best = 0.0f;
                for (std::size_t k = 0; k < shape->size(); ++k)
                {
                    const float distance = (mObject->transformPoint((*shape)[k]) - at).length();
                    if (nearest < 0 || distance < best)
                    {
                        nearest = static_cast<int>(k);
                        best = distance;
                    }
                }
                if (best < 0.5f)
                {
                    if (!mSelectedPoints.erase(nearest))
                    {
                        mSelectedPoints.insert(nearest);
                    }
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
                mCameraSize.x += (p.length() - c.length()) / w * mCameraSize.x;
                mCameraSize.y = mCameraSize.x * h / w;
                break;
            }
            if (mDragMode != 2)
            {
                captureGesture();
                mDragMode = 2;
                mRotation = 0.0f;
                mScale = 1.0f;
                break;
            }
            if (!mRotationLock)
            {
                Vector2 a = p;
                Vector2 b = c;
                if (a.length() > 1e-8f)
                {
                    a = a * (1.0f / a.length());
                }
                if (b.length() > 1e-8f)
                {
                    b = b * (1.0f / b.length());
                }
                float cosine = a.x * b.x + a.y * b.y;
                cosine = cosine < 0.0f ? 0.0f : (cosine > 1.0f ? 1.0f : cosine);
                const float step = std::acos(cosine);
                mRotation += (p.x * c.y - p.y * c.x) >= 0.0f ? -step : step;
                const float angle = mSnap ? roundHalfAway(mRotation * 11.459155f) * 0.08726646f : mRotation;
                const float cs = std::cos(angle);
                const float sn = std::sin(angle);
                forEachSelected([&](std::size_t k) {
                    const Vector2 r = mGestureStartPoints[k] - mPivot;
                    (*shape)[k] =
                        mObject->inverseTransformPoint(mPivot + Vector2(r.x * cs - r.y * sn, r.x * sn + r.y * cs));
                });
            }
            else
            {
                mScale += (c.length() - p.length()) / w * mCameraSize.x * 0.1f;
                forEachSelected([&](std::size_t k) {
                    (*shape)[k] = mObject->inverseTransformPoint(_snapPosition(mGestureStartPoints[k] * mScale));
                });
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
    const int i = *mSelectedPoints.begin();
    const int n = static_cast<int>(shape->size());
    if (i < 0 || i >= n)
    {
        return;
    }
    const bool wraps = i == n - 1;
    const Vector2 a = mObject->transformPoint((*shape)[static_cast<std::size_t>(i)]);
    const Vector2 b = mObject->transformPoint((*shape)[wraps ? 0u : static_cast<std::size_t>(i + 1)]);
    const Vector2 middle = mObject->inverseTransformPoint(a + (b - a) * 0.5f);
    if (wraps)
    {
        shape->push_back(middle);
    }
    else
    {
        shape->insert(shape->begin() + (i + 1), middle);
    }
    mObject->updateShapes();
    mSelectedPoints = {i + 1};
}

void Screen_EditorObjectEditor::_deletePoints()
{
    std::vector<Vector2>* shape = selectedShape();
    if (shape == nullptr)
    {
        return;
    }
    std::vector<int> indices(mSelectedPoints.begin(), mSelectedPoints.end());
    for (std::size_t j = 0; j < indices.size(); ++j)
    {
        const int k = indices[j];
        // Indices past the shape's end are dropped.
        if (k >= 0 && k < static_cast<int>(shape->size()))
        {
            shape->erase(shape->begin() + k);
            for (std::size_t later = j + 1; later < indices.size(); ++later)
            {
                if (indices[later] > k)
                {
                    --indices[later];
                }
            }
        }
    }
    mObject->updateShapes();
    mSelectedPoints.clear();
}

void Screen_EditorObjectEditor::_selectAllOrNone()
{
    std::vector<Vector2>* shape = selectedShape();
    if (shape == nullptr)
    {
        return;
    }
    if (mSelectedPoints.size() < shape->size())
    {
        mSelectedPoints.clear();
        for (int k = 0; k < static_cast<int>(shape->size()); ++k)
        {
            mSelectedPoints.insert(k);
        }
    }
    else
    {
        mSelectedPoints.clear();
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
    xmlDocPtr doc = xmlNewDoc(text("1.0"));
    xmlNodePtr root = xmlNewNode(nullptr, text("InteractiveObject"));
    xmlDocSetRootElement(doc, root);
    xmlNodePtr shapes = xmlNewChild(root, nullptr, text("Shapes"), nullptr);
    if (mObject != nullptr)
    {
        for (const std::vector<Vector2>& shape : mObject->mLocalShapes)
        {
            xmlNodePtr element = xmlNewChild(shapes, nullptr, text("Shape"), nullptr);
            for (const Vector2& point : shape)
            {
                char buffer[64];
                std::snprintf(buffer, sizeof(buffer), "%f %f", static_cast<double>(point.x),
                              static_cast<double>(point.y));
                xmlNewProp(xmlNewChild(element, nullptr, text("Point"), nullptr), text("pos"), text(buffer));
            }
        }
    }
    if (!mSpriteAttributes.empty())
    {
        xmlNodePtr sprites = xmlNewChild(root, nullptr, text("Sprites"), nullptr);
        for (const auto& attributes : mSpriteAttributes)
        {
            xmlNodePtr sprite = xmlNewChild(sprites, nullptr, text("Sprite"), nullptr);
            for (const auto& [name, value] : attributes)
            {
                xmlNewProp(sprite, text(name.c_str()), text(value.c_str()));
            }
        }
    }
    const PropertyList defaults = mObject != nullptr ? mObject->mProperties : PropertyList();
    XML::newPropertyList(root, defaults, "DefaultProperties");
    xmlChar* bytes = nullptr;
    int length = 0;
    xmlDocDumpFormatMemory(doc, &bytes, &length, 1);
    std::string out(reinterpret_cast<const char*>(bytes), bytes != nullptr ? static_cast<std::size_t>(length) : 0u);
    xmlFree(bytes);
    xmlFreeDoc(doc);
    return out;
}

bool Screen_EditorObjectEditor::_save(const std::string& path)
{
    std::string error;
    if (!writeEditorFile(path, _document(), error))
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
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    if (layer == 1)
    {
        drawWidgetsInScreenPoints();
    }
    else if (layer == 0)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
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
