#pragma once

#include "Screens/OndrelScreen.h"

#include "GameKit/EditorKit.h"
#include "GameKit/ObjectDefinition.h"
#include "GameKit/PointTools.h"

#include "Messages/MessageReceiver.h"
#include "Utilities/Vector2.h"

#include <set>
#include <string>
#include <vector>

namespace Ondrel
{

class InteractiveObject;

// The editor of one object file (screen 11): the object's sprites and
// collision outlines in an object-space view that pans and zooms; outline
// points are selected, moved, turned, scaled, inserted and deleted, whole
// outlines added and deleted, and the file is written back to the user
// folder and uploaded to the development content folder.
class Screen_EditorObjectEditor : public OndrelScreen, public Kestovar::MessageReceiver, public GameKit::PointGesture
{
public:
    enum WidgetId
    {
        W_CANVAS = 0,
        W_BACK = 1,
        W_ADD_SHAPE = 2,
        W_DELETE_SHAPE = 3,
        W_NEXT_SHAPE = 4,
        W_INSERT_POINT = 5,
        W_DELETE_POINTS = 6,
        W_SELECT_ALL = 7,
        W_SNAP = 8,
        W_ROTATION_LOCK = 9,
        W_SAVE = 10
    };

    // What a canvas event brings (screen points).
    using CanvasGesture = GameKit::CanvasGesture;

    Screen_EditorObjectEditor();
    ~Screen_EditorObjectEditor() override;

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    bool messageRx(const Kestovar::Message&) override { return false; }

    void _gotObjectFile(void* params);
    void _handleCanvasEvent(const CanvasGesture& gesture);
    Kestovar::Vector2 _snapPosition(const Kestovar::Vector2& position) const;
    Kestovar::Vector2 screenToObject(const Kestovar::Vector2& point) const;
    void _addShape();
    void _deleteShape();
    void _nextShape();
    void _insertPoint();
    void _deletePoints();
    void _selectAllOrNone();
    void _toggleSnap();
    void _toggleRotationLock();
    // Writes the object file; false when it could not be written.
    bool _save(const std::string& path);
    std::string _document() const;
    void _saveAndUpload();

    std::string mObjectFile;
    InteractiveObject* mObject = nullptr;
    int mSelectedShape = -1;
    std::set<int> mSelectedPoints;
    Kestovar::Vector2 mCameraPos;
    Kestovar::Vector2 mCameraSize;
    bool mSnap = false;
    bool mRotationLock = false;
    std::vector<GameKit::SpriteAttributes> mSpriteAttributes;

private:
    // The selected shape's points, or null.
    std::vector<Kestovar::Vector2>* selectedShape();
    void captureGesture(int mode);
};

} // namespace Ondrel
