#pragma once

#include "Screens/OndrelScreen.h"

#include "GameKit/EditorKit.h"
#include "GameKit/ObjectDefinition.h"
#include "GameKit/ObjectEditorScreen.h"
#include "GameKit/PointTools.h"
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
// Points are held in the object's frame when there is an object. The
// buttons both games' object editors share are GameKit/ObjectEditorScreen.h.
class Screen_EditorObjectEditor : public GameKit::ObjectEditorScreen<OndrelScreen>
{
public:
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_EditorObjectEditor.xml";
    // The channel the screen logs on.
    static constexpr const char* LOG_CHANNEL = "ZORRIT";
    static constexpr int W_ADD_POINT = W_POINT;
    static constexpr int W_CURVE = 10;
    static constexpr int W_SAVE = 11;
    // A tap selects the nearest point closer than this many screen points.
    static constexpr float TAP_RADIUS = 50.0f;

    Screen_EditorObjectEditor();
    ~Screen_EditorObjectEditor() override;

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void exit() override;
    void draw(int layer) override;
    // Path mode hands the edited list back to the level editor; then the
    // screen closes.
    void backKeyPressed() override;

    void _gotObjectFile(void* params);
    void _finishedLoadingWidgets(void* params);
    void _handleCanvasEvent(const GameKit::CanvasGesture& gesture) override;
    // Enables the point buttons for the selection.
    void _selectionUpdated();
    void _toggleSnap() override;
    void _toggleRotationLock() override;
    Kestovar::Vector2 _snapPosition(const Kestovar::Vector2& position) const;
    void _addShape() override;
    void _deleteShape() override;
    void _nextShape() override;
    void _addPoint();
    void _pointButton() override { _addPoint(); }
    void _deletePoints() override;
    void _selectAllOrNone() override;
    // The curve and save buttons.
    void _otherButton(int widgetId) override;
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
