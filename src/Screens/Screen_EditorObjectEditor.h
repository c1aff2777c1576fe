#pragma once

#include "Screens/OndrelScreen.h"

#include "GameKit/EditorKit.h"
#include "GameKit/ObjectDefinition.h"
#include "GameKit/ObjectEditorScreen.h"
#include "GameKit/PointTools.h"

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
// folder and uploaded to the development content folder. The buttons both
// games' object editors share are GameKit/ObjectEditorScreen.h.
class Screen_EditorObjectEditor : public GameKit::ObjectEditorScreen<OndrelScreen>
{
public:
    static constexpr int W_INSERT_POINT = W_POINT;
    static constexpr int W_SAVE = 10;

    // What a canvas event brings (screen points).
    using CanvasGesture = GameKit::CanvasGesture;

    Screen_EditorObjectEditor();
    ~Screen_EditorObjectEditor() override;

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void exit() override;
    void draw(int layer) override;
    void backKeyPressed() override;

    void _gotObjectFile(void* params);
    void _handleCanvasEvent(const CanvasGesture& gesture) override;
    Kestovar::Vector2 _snapPosition(const Kestovar::Vector2& position) const;
    Kestovar::Vector2 screenToObject(const Kestovar::Vector2& point) const;
    void _addShape() override;
    void _deleteShape() override;
    void _nextShape() override;
    void _insertPoint();
    void _pointButton() override { _insertPoint(); }
    void _deletePoints() override;
    void _selectAllOrNone() override;
    void _toggleSnap() override;
    void _toggleRotationLock() override;
    // The save button.
    void _otherButton(int widgetId) override;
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
