#pragma once

// The core of both games' object-file editors (the screen that edits an
// object's collision outlines point by point): the buttons both layouts
// number alike and where each goes, the widget update and the canvas's
// gestures. Each game's editor derives from it with its own screen base
// (`Base`) and does the editing itself; a button only one game has, and the
// save button, which the layouts number differently, go to _otherButton.

#include "GameKit/EditorKit.h"
#include "GameKit/PointTools.h"

#include "Graphics/GUI/Widget.h"
#include "Messages/MessageReceiver.h"
#include "Utilities/Vector2.h"

namespace GameKit
{

template <class Base>
class ObjectEditorScreen : public Base, public Kestovar::MessageReceiver, public PointGesture
{
public:
    // Layout ids both object editors share.
    static constexpr int W_CANVAS = 0;
    static constexpr int W_BACK = 1;
    static constexpr int W_ADD_SHAPE = 2;
    static constexpr int W_DELETE_SHAPE = 3;
    static constexpr int W_NEXT_SHAPE = 4;
    // Adds a point to the selected outline.
    static constexpr int W_POINT = 5;
    static constexpr int W_DELETE_POINTS = 6;
    static constexpr int W_SELECT_ALL = 7;
    static constexpr int W_SNAP = 8;
    static constexpr int W_ROTATION_LOCK = 9;

    ObjectEditorScreen(unsigned int screenId, Kestovar::MessageCategory messageCategory)
        : Base(screenId), Kestovar::MessageReceiver(messageCategory)
    {
        // Two-finger turns and scales: a second finger may come down.
        this->mWidgetMgr->mMultiTouch = true;
    }

    void update(float elapsedSeconds, bool) override { this->mWidgetMgr->update(elapsedSeconds); }
    bool messageRx(const Kestovar::Message&) override { return false; }

    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override
    {
        switch (widgetId)
        {
            case W_CANVAS: {
                CanvasGesture gesture;
                if (canvasGesture(result.valInt1, Kestovar::Vector2(result.valFloat1, result.valFloat2), widget,
                                  gesture))
                {
                    _handleCanvasEvent(gesture);
                }
                break;
            }
            case W_BACK: this->backKeyPressed(); break;
            case W_ADD_SHAPE: _addShape(); break;
            case W_DELETE_SHAPE: _deleteShape(); break;
            case W_NEXT_SHAPE: _nextShape(); break;
            case W_POINT: _pointButton(); break;
            case W_DELETE_POINTS: _deletePoints(); break;
            case W_SELECT_ALL: _selectAllOrNone(); break;
            case W_SNAP: _toggleSnap(); break;
            case W_ROTATION_LOCK: _toggleRotationLock(); break;
            default: _otherButton(widgetId); break;
        }
    }

    virtual void _handleCanvasEvent(const CanvasGesture& gesture) = 0;
    virtual void _addShape() = 0;
    virtual void _deleteShape() = 0;
    virtual void _nextShape() = 0;
    // Button 5: a point added to, or inserted in, the selected outline.
    virtual void _pointButton() = 0;
    virtual void _deletePoints() = 0;
    virtual void _selectAllOrNone() = 0;
    virtual void _toggleSnap() = 0;
    virtual void _toggleRotationLock() = 0;
    // A button of the game's own layout.
    virtual void _otherButton(int widgetId) = 0;
};

} // namespace GameKit
