#pragma once

#include "GameKit/EditorCore.h"
#include "GameKit/EditorKit.h"
#include "Interactive/InteractiveObject.h"
#include "Screens/OndrelScreen.h"
#include "World/World.h"

#include "Containers/SharedPtr.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/Color.h"
#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Ondrel
{

class InteractiveObject;
class YSwitch;

// The editor's record of one level object.
using EditorObjectData = GameKit::EditorRecord<InteractiveObject, World::WorldSpoutConnection>;

// The level editor (screen 9): one level's objects over its terrain. The
// terrain is the level image and is not edited; the objects are selected
// (with their groups), dragged, turned with two fingers, snapped, added,
// deleted, reordered, hidden, re-typed, linked, grouped, laid as tracks and
// pasted. The view pans and zooms, and the goal room can be moved.
//
// The screen keeps one record (ObjectData) per level object, in drawing
// and saving order; the objects themselves belong to the world. What both
// games' editors do alike is GameKit/EditorCore.h.
//
// The behaviour is spread over files by concern:
//   Screen_Editor.cpp          set-up, the screen slots, buttons, drawing
//   Screen_EditorEditing.cpp   gestures, snapping, selection, new objects,
//                              deletion and the toggles
//   Screen_EditorLinks.cpp     links, Y-switch routes and ports, groups,
//                              tracks and paste
//   Screen_EditorFiles.cpp     the companion file, saving, upload and
//                              play-test
//
// The state is public: the palette, the object editor and the tests read it.
class Screen_Editor : public GameKit::EditorCore<OndrelScreen, World, InteractiveObject, EditorObjectData>
{
public:
    // Layout ids of "/Data/SN_Editor.xml".
    enum WidgetId
    {
        W_CANVAS = 0,
        W_BACK = 1,
        W_PLAY_TEST = 2,
        W_SELECT_ALL = 3,
        W_PALETTE = 5,
        W_DELETE = 6,
        W_SAVE = 7,
        W_TO_BACK = 8,
        W_TO_FRONT = 9,
        W_RELOAD = 10,
        W_LINK = 11,
        W_TRACK = 12,
        W_PASTE = 13,
        W_SNAP = 14,
        W_GROUP = 15,
        W_GHOST = 16,
        W_VARIANT_FILTER = 17,
        W_OBJECT_EDITOR = 18,
        W_VARIANT_TYPE = 19,
        W_PORT = 20
    };

    // Placement modes: new objects being laid along a track or pasted.
    enum PlacementMode
    {
        PM_IDLE = 0,
        PM_TRACK = 2,
        PM_PASTE = 3
    };

    // What a canvas event brings: its kind and the finger points (screen
    // points) it is about.
    using CanvasGesture = GameKit::CanvasGesture;

    Screen_Editor();
    ~Screen_Editor() override;

    // --- Screen slots ------------------------------------------------------

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;

    // --- Set-up (Screen_Editor.cpp) -------------------------------------------

    // The grid's column limit for a screen: 120 x width / height rounded,
    // at least 90.
    static int columnsForScreen(const Kestovar::Vector2& screen);
    // A key saved at an index: the name with the number after it.
    static std::string indexed(const char* key, int n) { return key + std::to_string(n); }
    void loadLevel(const std::string& image, const std::string& metaFile);
    // The world's level-loaded callback: one record per loaded object.
    void _loadLevelPart2(void* params);
    // The defaults of a loaded object's file.
    void _gotDefaultProperties(void* params);
    // The layout is in: the buttons and the labels follow the state.
    void _finishedLoadingWidgets(void*);

    // --- Editing (Screen_EditorEditing.cpp) -------------------------------------

    void _handleCanvasEvent(const CanvasGesture& gesture);
    Kestovar::Vector2 _snapPosition(const Kestovar::Vector2& position, bool corner) const;
    void selectObject(InteractiveObject* object, bool withGroup) override;
    bool selectObject(const Kestovar::Vector2& point, InteractiveObject* current);
    bool _containsPoint(InteractiveObject& object, const Kestovar::Vector2& point) const override;
    void removeObject(InteractiveObject* object);
    void addObject(const std::string& file);
    void _gotDefaultPropertiesNewObject(void* params);
    void _editObject(InteractiveObject* object);
    void _reload();
    void _toggleSnap();
    void _togglePlatinum();
    void _togglePType();
    void _showHideTogglePTypeButton();
    void _updateSelectionButtons();
    bool _passesFilter(const InteractiveObject* object) const override;
    Kestovar::Color _getObjectHilightColor(InteractiveObject* object) const;

    // --- Links, groups, tracks, paste (Screen_EditorLinks.cpp) ------------------

    // The roles the selection holds (the later object wins a role).
    struct Roles
    {
        Spout* mDrain = nullptr;
        Spout* mOpenSpout = nullptr;
        InteractiveObject* mSwitch = nullptr;
        InteractiveObject* mConverter = nullptr;
        InteractiveObject* mBalloon = nullptr;
        InteractiveObject* mVacuumFan = nullptr;
        YSwitch* mMainYSwitch = nullptr;
        YSwitch* mOtherYSwitch = nullptr;
        int mSwitchCount = 0;
        int mYSwitchCount = 0;
    };
    Roles _findRoles() const;
    void _showHideLinkButton();
    void _toggleLink();
    void _togglePort();
    void _shiftYSwitchConnection(YSwitch* ySwitch, InteractiveObject* object);
    void _shiftYSwitchPort(InteractiveObject* spout, YSwitch* ySwitch);
    void _startTrack();
    void _pressTrack(ObjectData piece);
    void _startPaste();
    void _paste();
    // The placement step for a new object in modes 2 and 3.
    void _placePending(ObjectData& record);
    void _placeObject(InteractiveObject* object, const Kestovar::Vector2& position, float angle);

    // --- Files, upload, play-test (Screen_EditorFiles.cpp) ----------------------

    // Asks the file manager for the level's companion file.
    void _readEditorData();
    // The keys written for one record (its "Angle" is refreshed first).
    Kestovar::PropertyList _savedProperties(ObjectData& record);
    // The level objects document as text.
    std::string _levelDocument();
    // Writes the level objects file to `path` (a host path), then the
    // companion beside it (_saveGroupsFile). False when the level file could
    // not be written.
    bool saveLevel(const std::string& path, bool& wroteCompanion);
    // Widget 7: saves into the user folder and asks for the upload.
    void _saveAndUpload();
    // Widget 2: saves the play-test file and plays it over the editor.
    void _playTest();
    // The user folder's "/Levels/" path of the level being edited.
    std::string _userLevelPath() const;

    // --- Drawing (Screen_Editor.cpp) ----------------------------------------------

    void _drawWorldLayer();
    void _drawSelection();
    void _drawLink(const Kestovar::Vector2& from, const Kestovar::Vector2& to, const Kestovar::Color& colour);
    void _drawArrowHead(const Kestovar::Vector2& from, const Kestovar::Vector2& to, const Kestovar::Color& colour);

    // --- Data ----------------------------------------------------------------------

    Kestovar::SharedPtr<Kestovar::Texture> mBackgroundTexture;
    Kestovar::SharedPtr<Kestovar::Texture> mTargetTexture;
    Kestovar::SharedPtr<Kestovar::Texture> mLineTexture;
    std::string mLevelFile;
    int mPlacementMode = PM_IDLE;
    int mPlatinumFilter = 0;
    std::vector<Kestovar::Vector2> mPendingPositions;
    std::vector<float> mPendingAngles;
    std::vector<std::string> mPendingFiles;
    std::vector<InteractiveObject*> mPendingSources;
    float mTrackAngle = 0.0f;
    int mPendingIndex = -1;
    std::string mTrackType;
    bool mPendingDone = false;
    bool mRoomSelected = false;
    Kestovar::Vector2 mGroupOffset;
    bool mLevelLoaded = false;
    YSwitch* mCurrentYSwitch = nullptr;
    int mPlatinumType = 3;
    std::vector<std::string> mFolders;
    bool mSnap = false;
    std::vector<Kestovar::Color> mHilightColors;
};

} // namespace Ondrel
