#pragma once

#include "Screens/OndrelScreen.h"

#include "GameKit/EditorKit.h"
#include "GameKit/ObjectDefinition.h"
#include "GameKit/PointTools.h"
#include "Messages/MessageReceiver.h"
#include "Utilities/Color.h"
#include "Utilities/Vector2.h"

#include <set>
#include <string>
#include <vector>

namespace Zorrit
{

class InteractiveObject;

// The level editor's point editor (screen 510). In object mode it edits the
// collision outlines of one object file, shown with the object's sprites,
// and saves the file to the user folder and uploads it to the development
// folder. In path mode it edits a level object's path (a pipe's course or a
// motor's path) over the level and hands the list back when it closes.
// Points are held in the object's frame when there is an object.
class Screen_EditorObjectEditor : public OndrelScreen, public Kestovar::MessageReceiver, public GameKit::PointGesture
{
public:
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_EditorObjectEditor.xml";
    enum WidgetId
    {
        W_CANVAS = 0,
        W_BACK = 1,
        W_ADD_SHAPE = 2,
        W_DELETE_SHAPE = 3,
        W_NEXT_SHAPE = 4,
        W_ADD_POINT = 5,
        W_DELETE_POINTS = 6,
        W_SELECT_ALL = 7,
        W_SNAP = 8,
        W_ROTATION_LOCK = 9,
        W_CURVE = 10,
        W_SAVE = 11
    };
    // A tap selects the nearest point closer than this many screen points.
    static constexpr float TAP_RADIUS = 50.0f;

    Screen_EditorObjectEditor();
    ~Screen_EditorObjectEditor() override;

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    // Path mode hands the edited list back to the level editor; then the
    // screen closes.
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    bool messageRx(const Kestovar::Message&) override { return false; }

    void _gotObjectFile(void* params);
    void _finishedLoadingWidgets(void* params);
    void _handleCanvasEvent(const GameKit::CanvasGesture& gesture);
    // Enables the point buttons for the selection.
    void _selectionUpdated();
    void _toggleSnap();
    void _toggleRotationLock();
    Kestovar::Vector2 _snapPosition(const Kestovar::Vector2& position) const;
    void _addShape();
    void _deleteShape();
    void _nextShape();
    void _addPoint();
    void _deletePoints();
    void _selectAllOrNone();
    // Writes the object file; false (logged) when it could not be written.
    bool _save(const std::string& path);
    std::string _document() const;
    // Saves into the user folder and asks for the upload, only after a
    // successful write of an object file inside "/Zorrit/Objects/".
    bool _saveAndUpload();

    // The list being edited: the selected shape in object mode, the path in
    // path mode; null when there is none.
    std::vector<Kestovar::Vector2>* points();
    // A point of the list in the world, and back.
    Kestovar::Vector2 worldOf(const Kestovar::Vector2& point) const;
    Kestovar::Vector2 listOf(const Kestovar::Vector2& world) const;

    std::string mObjectFile;
    InteractiveObject* mObject = nullptr;
    bool mOwnsObject = false;
    int mSelectedShape = -1;
    std::string mObjectName;
    std::vector<Kestovar::Vector2> mPathPoints;
    std::set<int> mSelectedPoints;
    Kestovar::Vector2 mCameraPos;
    Kestovar::Vector2 mCameraSize;
    bool mCameraSet = false;
    bool mSnap = false;
    bool mRotationLock = false;
    Kestovar::Color mBackdrop{0, 0, 0, 64};
    bool mPathMode = false;
    bool mDrawObject = true;
    bool mRecalculateCenter = false;
    bool mGhostsAtPoints = false;
    bool mPositionOnlyPath = false;
    float mSavedAngle = 0.0f;
    bool mPathIsCurve = false;
    Kestovar::Vector2 mSnapStep{0.1f, 0.1f};
    std::vector<GameKit::SpriteAttributes> mSpriteRecords;

private:
    void enable(int id, bool enabled);
    void updateObjectShapes();
};

// Whether an object file may be written back: a content path below
// "/Zorrit/Objects/" ending in exactly ".hs", without ".", ".." or empty
// parts.
bool editableObjectFile(const std::string& path);

} // namespace Zorrit
