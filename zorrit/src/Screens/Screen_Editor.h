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

namespace Zorrit
{

class InteractiveObject;

// A spout link as the editor keeps it: the linked object's name and share.
struct EditorSpoutConnection
{
    std::string mConnectedName;
    float mProbability = 1.0f;
};

// The editor's record of one level object, with the path of an object that
// follows one.
struct EditorObjectData : GameKit::EditorRecord<InteractiveObject, EditorSpoutConnection>
{
    bool mPathIsPointList = false;
    bool mPathEditorDefault = false;
    // Path points in the object's own frame.
    std::vector<Kestovar::Vector2> mPath;
};

// The sibling game's level editor (screen 508): a level's objects over its
// terrain, in the game's own world built in editor mode (never stepped). The
// objects are selected (with their groups), dragged, turned with two
// fingers, snapped, reordered, ghosted, grouped, deleted, linked, copied and
// laid as tracks; the view pans and zooms under a sliding toolbar.
//
// One record (ObjectData) per level object, in drawing and saving order; the
// objects belong to the world. What both games' editors do alike is
// GameKit/EditorCore, and the rules beneath it (snaps, turns, pinch, link
// shares, groups, tracks, names) GameKit/EditorKit.
//
//   Screen_Editor.cpp          set-up, records, update, toolbar, drawing
//   Screen_EditorEditing.cpp   widgets, gestures, selection, deletion, toggles
//   Screen_EditorLinks.cpp     links, copies, tracks and the object editor
//   Screen_EditorFiles.cpp     saving, upload and play-test
//
// The state is public: the palette, the object editor and the tests read it.
class Screen_Editor : public GameKit::EditorCore<OndrelScreen, World, InteractiveObject, EditorObjectData>
{
public:
    // Layout ids of "/Zorrit/Data/SN_Editor.xml".
    enum WidgetId
    {
        W_CANVAS = 0,
        W_BACK = 1,
        W_PLAY_TEST = 2,
        W_STEP_FORWARD = 3,
        W_STEP_BACK = 4,
        W_PALETTE = 10,
        W_DELETE = 11,
        W_TO_END = 12,
        W_TO_FRONT = 13,
        W_SAVE = 14,
        W_RELOAD = 15,
        W_LINK = 20,
        W_PASTE = 21,
        W_SNAP = 22,
        W_GHOST = 23,
        W_GROUP = 24,
        W_SELECT_ALL = 30,
        W_TRACK = 31,
        W_EDIT_OBJECT = 32
    };
    // The widgets that slide with the toolbar.
    static constexpr int FIRST_SLIDING = 10;
    static constexpr int LAST_SLIDING = 33;
    static constexpr float SLIDE_TIME = 0.15f;
    // The channel the editor logs on.
    static constexpr const char* LOG_CHANNEL = "EDITOR";
    // A numbered key of a record's properties: "ConnectedSpout0", "PathPos3".
    static std::string indexed(const char* key, int n) { return key + std::to_string(n); }

    enum EditMode
    {
        EM_NORMAL = 0,
        EM_TRACK = 2,
        EM_PASTE = 3
    };

    using SpoutConnection = EditorSpoutConnection;

    Screen_Editor();
    ~Screen_Editor() override;

    // --- Screen slots (Screen_Editor.cpp) --------------------------------------

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;

    // --- Set-up and records (Screen_Editor.cpp) ----------------------------------

    void loadLevel(const std::string& image, const std::string& metaFile);
    // The world's load callback: one record per loaded object, then the
    // companion file's groups.
    void _loadLevelPart2(void* params);
    void _gotDefaultProperties(void* params);
    void _finishedLoadingWidgets(void* params);
    // Builds the record of a loaded object from its level properties.
    static ObjectData makeRecord(InteractiveObject* object);

    void addObject(const std::string& file);
    void _gotDefaultPropertiesNewObject(void* params);
    void overridePointListForObject(InteractiveObject* object, const std::vector<Kestovar::Vector2>& points);
    // The object of the first record whose object has this node name, or
    // null (the object editor's path mode).
    InteractiveObject* getObjectByName(const std::string& name);

    // Toolbar step buttons: one step forward (+1) or back (-1).
    void stepToolbar(int direction);
    void _updateToolbarSlide(float elapsedSeconds);

    // --- Editing (Screen_EditorEditing.cpp) ----------------------------------------

    void _handleCanvasEvent(const GameKit::CanvasGesture& gesture);
    Kestovar::Vector2 _snapPosition(const Kestovar::Vector2& point) const;
    void selectObject(InteractiveObject* object, bool toggleGroup) override;
    bool selectObject(const Kestovar::Vector2& point, InteractiveObject* hint);
    bool _containsPoint(InteractiveObject& object, const Kestovar::Vector2& point) const override;
    void removeObject(InteractiveObject* object);
    void deleteSelection();
    void _reload();
    void _openPalette();
    void _toggleSnap();
    void _showHideObjectEdit();
    void _selectGroupMembers(InteractiveObject* object);
    void _deselectGroupMembers(InteractiveObject* object);
    Kestovar::Color _getObjectHilightColor(InteractiveObject* object) const;
    void _enable(int id, bool enabled);

    // --- Links, copies, tracks, path editing (Screen_EditorLinks.cpp) ----------------

    void _showHideLinkButton();
    void _toggleLink();
    void _paste();
    void _startTrack();
    void _pressTrack(ObjectData piece);
    // The sequence step of a new object in edit modes 2 and 3.
    void _continueSequence(InteractiveObject* object);
    void _editObject(InteractiveObject* object);

    // --- Files (Screen_EditorFiles.cpp) --------------------------------------------

    // Writes the objects file to the host path `path`, then the companion
    // file beside it when there are groups (`wroteCompanion`,
    // _saveGroupsFile). False when the objects file could not be written.
    bool saveLevel(const std::string& path, bool& wroteCompanion);
    // Saves into the user folder and asks the shell to upload the files into
    // the development folder (505). False, sending nothing, when the level is
    // read only, a file could not be written or the level's name or folders
    // would leave the folders.
    bool saveAndUpload();
    // Saves "metaTemp.xml" and plays it over the editor. False, pushing
    // nothing, when the level is read only or the file could not be written.
    bool playTest();
    Kestovar::PropertyList _savedProperties(ObjectData& record);
    std::string _levelDocument();
    bool _uploadPaths(std::string& local, std::string& destination) const;

    // --- Drawing (Screen_Editor.cpp) ---------------------------------------------------

    void _drawWorldLayer();
    void _drawLinks(InteractiveObject* object);
    void _drawPath(const std::vector<Kestovar::Vector2>& points, InteractiveObject* object);

    // --- Data ------------------------------------------------------------------------

    Kestovar::SharedPtr<Kestovar::Texture> mBackgroundTexture;
    Kestovar::SharedPtr<Kestovar::Texture> mLineTexture;
    std::string mLevelFile;
    int mEditMode = EM_NORMAL;
    std::vector<Kestovar::Vector2> mSequencePositions;
    std::vector<float> mSequenceAngles;
    std::vector<std::string> mSequenceFiles;
    std::vector<InteractiveObject*> mSequenceSources;
    float mTrackAngle = 0.0f;
    int mSequenceIndex = 0;
    std::string mTrackBaseName;
    bool mSequenceDone = false;
    Kestovar::Vector2 mCentroidOffset;
    bool mLoaded = false;
    std::vector<std::string> mFolders;
    float mSlideTimer = 0.0f;
    int mToolbarStep = 1;
    float mSlideDistance = 0.0f;
    float mSlideDirection = 1.0f;
    bool mSnap = false;
    std::vector<Kestovar::Color> mGroupColors;
    bool mHideWhenCovered = true;
};

} // namespace Zorrit
