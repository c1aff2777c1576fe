#pragma once

// The core both games' level editor screens stand on: the world being edited,
// the view, one record per level object in drawing and saving order, the
// selection and the groups, and what the editors do with them alike (record
// lookups, new names, the draw-order moves, ghosting, select all, the group
// button, the object label, the companion file's groups and whether the
// level may be written). Each game's
// editor derives from it with its own screen base, world, object and record
// types, and keeps what its own editor does differently; the rules beneath
// (snaps, turns, pinch, link shares, tracks) are GameKit/EditorKit.h.

#include "GameKit/EditorKit.h"
#include "GameKit/LevelObjectsWriter.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "IO/FileManager.h"
#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace GameKit
{

// An editor's record of one level object. A connection is a spout link
// (see shareEvenly).
template <class Object, class Connection>
struct EditorRecord
{
    std::string mFilename;
    Object* mObject = nullptr;
    // The level properties as they are saved, without the link keys.
    Kestovar::PropertyList mProperties;
    Kestovar::PropertyList mDefaultProperties;
    bool mVisible = true;
    std::vector<Connection> mSpoutConnections;
    std::set<std::string> mConnectedObjects;
};

// What the editor keeps of a selected object while it is dragged or turned.
struct EditorSelected
{
    Kestovar::Vector2 mTouchOffset;
    Kestovar::Vector2 mStartPosition;
    float mStartAngle = 0.0f;
};

// `Base` is the game's screen base; `World` has `mObjects` (the objects in
// drawing order) and setAccelerometer; `Object` has getName, getWorldAngle
// and getWorldPosition; `Record` is an EditorRecord of `Object`.
template <class Base, class World, class Object, class Record>
class EditorCore : public Base
{
public:
    // Layout ids both editors' layouts share.
    // The selection's name and size, or "No Selection" and the count.
    static constexpr int W_LABEL = 1000;
    // Why the level cannot be saved, or why a save was refused.
    static constexpr int W_STATUS = 1001;

    using ObjectData = Record;
    using SelectedObjData = EditorSelected;

    explicit EditorCore(unsigned int screenId) : Base(screenId) {}
    ~EditorCore() override
    {
        // The world owns the objects; nothing refers to them after this.
        mSelection.clear();
        mObjectData.clear();
        mGroups.clear();
        mWorld.reset();
    }

    // Whether the editor is the top screen (nothing covers it).
    void beingStacked() override
    {
        Base::beingStacked();
        mOnTop = false;
    }
    void regainedTop() override { mOnTop = true; }

    // The device's tilt steers the world's gravity sideways.
    void accelerometerChanged(float x, float, float) override
    {
        if (mWorld)
        {
            mWorld->setAccelerometer(Kestovar::Vector2(x, -1.0f));
        }
    }

    // --- Records ---------------------------------------------------------------

    // Records by object or by name; null when there is none.
    Record* _getObjectData(const Object* object)
    {
        if (object == nullptr)
        {
            return nullptr;
        }
        for (Record& record : mObjectData)
        {
            if (record.mObject == object)
            {
                return &record;
            }
        }
        return nullptr;
    }
    Record* _getObject(const std::string& name)
    {
        for (Record& record : mObjectData)
        {
            if (record.mObject != nullptr && name == record.mObject->getName())
            {
                return &record;
            }
        }
        return nullptr;
    }
    // A copy of the object's record; an empty record when there is none.
    Record _getObjectDataCopy(const Object* object)
    {
        const Record* record = _getObjectData(object);
        return record != nullptr ? *record : Record();
    }
    // `prefix` and the first number after the last one used that no object
    // is named.
    std::string _getOpenObjectName(const std::string& prefix)
    {
        return openObjectName(prefix, mNameCounter,
                              [&](const std::string& name) { return _getObject(name) != nullptr; });
    }

    // The view back at the origin, as tall as it was and as wide as the
    // screen's aspect makes it.
    void _resetView()
    {
        mCameraPos = Kestovar::Vector2(0.0f, 0.0f);
        const Kestovar::Vector2 screen = Kestovar::ScreenCoord::sScreenSize;
        if (screen.y > 0.0f)
        {
            mCameraSize.x = mCameraSize.y * screen.x / screen.y;
        }
    }

    // A screen point (y down) as a world point of the view.
    Kestovar::Vector2 screenToWorld(const Kestovar::Vector2& point) const
    {
        return editorScreenToWorld(point, mCameraPos, mCameraSize, Kestovar::ScreenCoord::sScreenSize);
    }

    // --- Selection ---------------------------------------------------------------

    // Selects (with `withGroup`, together with its groups) or, for null,
    // clears the selection.
    virtual void selectObject(Object* object, bool withGroup) = 0;
    // Whether the object may be selected now (all may, unless a game filters).
    virtual bool _passesFilter(const Object*) const { return true; }

    // Every visible object that passes the filter.
    void selectAll()
    {
        mSelection.clear();
        for (const Record& record : mObjectData)
        {
            if (record.mVisible && record.mObject != nullptr && _passesFilter(record.mObject))
            {
                SelectedObjData data;
                data.mStartAngle = record.mObject->getWorldAngle();
                mSelection[record.mObject] = data;
            }
        }
        _updateObjectLabel();
    }

    // Whether a world point lies on the object: in one of its outlines other
    // than its vacuum's, or in its box when it has no outline.
    virtual bool _containsPoint(Object& object, const Kestovar::Vector2& point) const = 0;

    // The object under a world point, so that taps on the same spot go down
    // through a stack: the records are searched from the one before `hint`
    // (when it has one) down to the first, then from the last; hidden and
    // filtered-out objects are passed over. Null when none is there.
    Object* _objectAt(const Kestovar::Vector2& point, const Object* hint)
    {
        const int count = static_cast<int>(mObjectData.size());
        int start = count - 1;
        if (hint != nullptr)
        {
            for (int i = 0; i < count; ++i)
            {
                if (mObjectData[std::size_t(i)].mObject == hint)
                {
                    start = i - 1;
                    break;
                }
            }
        }
        const auto scan = [&](int from) -> Object* {
            for (int i = from; i >= 0; --i)
            {
                const Record& record = mObjectData[std::size_t(i)];
                Object* object = record.mObject;
                if (record.mVisible && object != nullptr && _passesFilter(object) && _containsPoint(*object, point))
                {
                    return object;
                }
            }
            return nullptr;
        };
        Object* found = scan(start);
        if (found == nullptr && start != count - 1)
        {
            found = scan(count - 1);
        }
        return found;
    }

    // Two fingers on the canvas: with nothing selected the view pinches;
    // otherwise the selection's turn (mRotation, from the places and angles
    // the gesture found) grows by the fingers' turn. True when the selection
    // is to turn.
    bool _twoFingers(const CanvasGesture& gesture)
    {
        if (mSelection.empty())
        {
            pinchCamera(mCameraPos, mCameraSize, Kestovar::ScreenCoord::sScreenSize, gesture.mPrevious,
                        gesture.mSecondPrevious, gesture.mCurrent, gesture.mSecondCurrent);
            return false;
        }
        if (!mRotating)
        {
            mRotating = true;
            _updateSelectionOriginalValues();
        }
        mRotation += fingerTurn(gesture.mPrevious, gesture.mSecondPrevious, gesture.mCurrent, gesture.mSecondCurrent);
        return true;
    }

    // The selection's places and angles as a gesture starts from them.
    void _updateSelectionOriginalValues()
    {
        for (auto& [object, data] : mSelection)
        {
            data.mStartPosition = object->getWorldPosition();
            data.mStartAngle = object->getWorldAngle();
        }
    }

    void _updateObjectLabel()
    {
        auto* label = this->template widgetAs<Kestovar::Widget_Label>(W_LABEL);
        if (label == nullptr)
        {
            return;
        }
        if (mSelection.empty())
        {
            label->setText("No Selection [" + std::to_string(mObjectData.size()) + "]");
            return;
        }
        label->setText(std::string(mSelection.begin()->first->getName()) + " [" + std::to_string(mSelection.size()) +
                       "]");
    }

    // --- Buttons -----------------------------------------------------------------

    // One selected object moves to the end (drawn last, in front) or the
    // start of the records and of the world's drawing order.
    void _moveSelectionInOrder(bool toEnd)
    {
        if (mSelection.size() != 1 || !mWorld)
        {
            return;
        }
        Object* object = mSelection.begin()->first;
        const auto record =
            std::find_if(mObjectData.begin(), mObjectData.end(), [&](const Record& r) { return r.mObject == object; });
        if (record == mObjectData.end())
        {
            return;
        }
        const Record moved = *record;
        mObjectData.erase(record);
        mObjectData.insert(toEnd ? mObjectData.end() : mObjectData.begin(), moved);
        auto& objects = mWorld->mObjects;
        const auto listed = std::find(objects.begin(), objects.end(), object);
        if (listed != objects.end())
        {
            objects.erase(listed);
            objects.insert(toEnd ? objects.end() : objects.begin(), object);
        }
    }

    // The ghost button: the selected objects are hidden (and deselected);
    // with nothing selected, every hidden object shows again.
    void _toggleGhost()
    {
        if (!mSelection.empty())
        {
            for (const auto& entry : mSelection)
            {
                if (Record* record = _getObjectData(entry.first))
                {
                    record->mVisible = false;
                }
            }
            selectObject(nullptr, true);
            return;
        }
        for (Record& record : mObjectData)
        {
            record.mVisible = true;
        }
        _updateObjectLabel();
    }

    // The group button (toggleGroups), the selection taken in record order.
    void _toggleGroup()
    {
        const auto selection = inRecordOrder<Object>(mObjectData, mSelection);
        toggleGroups(mGroups, selection, [&](Object* member) { return mSelection.count(member) != 0; });
    }

    // --- Companion file ------------------------------------------------------------

    // The file manager's answer for the level's companion file (none when it
    // is missing): its groups join the editor's.
    void _loadedEditorData(void* params)
    {
        auto* answer = static_cast<Kestovar::FileManager::ReadFileCallbackParameters*>(params);
        if (answer == nullptr || answer->buffer == nullptr)
        {
            return;
        }
        // The buffer is the editor's: parsed, then released.
        std::unique_ptr<char[]> bytes(answer->buffer);
        answer->buffer = nullptr;
        const auto names = readEditorGroups(bytes.get(), answer->length);
        bytes.reset();
        for (auto& group : groupsFromNames<Object>(names, [&](const std::string& name) {
                 const Record* record = _getObject(name);
                 return record != nullptr ? record->mObject : nullptr;
             }))
        {
            mGroups.push_back(std::move(group));
        }
    }

    // Writes the groups' companion file at `path` (saveEditorGroups); true
    // when it holds them now. A file there that could not be read is kept as
    // it was, and the status line says so.
    bool _saveGroupsFile(const std::string& path, const char* channel)
    {
        const CompanionSave saved = saveEditorGroups(path, groupNames(mGroups), channel);
        if (!saved.kept.empty())
        {
            const std::string name = std::filesystem::path(path).filename().string();
            mReadOnly.tell("Groups not saved: " + name + " kept as it is (" + saved.kept + ")", this->widget(W_STATUS));
        }
        return saved.written;
    }

    // --- Data ----------------------------------------------------------------------

    std::unique_ptr<World> mWorld;
    Kestovar::Vector2 mCameraPos;
    Kestovar::Vector2 mCameraSize{64.0f, 96.0f};
    std::vector<Record> mObjectData;
    std::map<Object*, SelectedObjData> mSelection;
    std::vector<ObjectGroup<Object>> mGroups;
    int mNameCounter = 0;
    bool mOnTop = true;
    // The selection's turn in the current two-finger gesture.
    float mRotation = 0.0f;
    bool mRotating = false;
    // Whether the level may be written (its image and objects file loaded);
    // nothing is saved, uploaded or play-tested from one that may not. Its
    // status line (W_STATUS) also says what a save left undone.
    ReadOnlyLevel mReadOnly;
};

} // namespace GameKit
