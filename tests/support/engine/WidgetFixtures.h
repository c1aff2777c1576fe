#pragma once

// Widgets and an event handler for tests of the widget manager and of the
// widget kinds. Every call is written into a shared journal ("B:acceptDown1",
// "focus B DOWN", "event B"), so finger scripts can be checked frame by frame.

#include "Containers/Callback.h"
#include "Graphics/GUI/WidgetManager.h"

#include <functional>
#include <string>
#include <vector>

namespace Kestovar::Testing
{

using WidgetJournal = std::vector<std::string>;

// A widget with scripted answers to the finger hooks. Defaults behave like a
// button: takes new and entering fingers, keeps them while they stay or move
// inside, lets them go when they leave.
class ProbeWidget : public Widget
{
public:
    ProbeWidget(int id, std::string label, Vector2 position, Vector2 size, WidgetJournal& journal);
    ~ProbeWidget() override;

    bool update(float elapsedSeconds, WidgetActionRet& result) override;
    void draw(SpriteBatch* batch) override;
    bool acceptNewFingerDown(int touchId, FingerInfo* finger) override;
    bool acceptNewFingerEntered(int touchId, FingerInfo* finger) override;
    bool releaseFingerMoved(int touchId, FingerInfo* finger) override;
    bool releaseFingerStayed(int touchId, FingerInfo* finger) override;
    void releaseFingerUp(int touchId, FingerInfo* finger) override;
    bool releaseFingerLeft(int touchId, FingerInfo* finger) override;
    void notifyFingerLost(int touchId, FingerInfo* finger) override;
    void reset() override;
    void widgetDestroyed(Widget* widget) override;

    std::string mLabel;
    WidgetJournal& mJournal;
    bool mTakesDown = true;
    bool mTakesEntered = true;
    bool mReleasesMoved = false;
    bool mReleasesStayed = false;
    bool mReleasesLeft = true;
    // Whether update records itself and reports an event (valInt1 += 1).
    bool mReports = false;
    bool mRecordUpdates = false;
    bool mRecordDraws = false;
    // Another widget this one refers to (as a group refers to its members).
    Widget* mPartner = nullptr;

private:
    void record(const std::string& what);
};

// Records focus events and widget events with the widgets' labels; an
// optional action runs after each record (it may destroy widgets).
class RecordingWidgetHandler : public WidgetManagerEventHandler
{
public:
    explicit RecordingWidgetHandler(WidgetJournal& journal) : mJournal(journal) {}
    virtual ~RecordingWidgetHandler() = default;

    void handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget) override;
    void handleFocus(Widget* widget, FocusEvent event) override;

    static const char* eventName(FocusEvent event);

    WidgetJournal& mJournal;
    std::function<void(Widget*, FocusEvent)> onFocus;
    std::function<void(int, const Widget::WidgetActionRet&)> onEvent;
};

// A handler that ignores every event.
class NullWidgetHandler : public WidgetManagerEventHandler
{
};

// A callback that keeps each bool it is handed (a layout loader's answer).
class FlagCallback : public Callback
{
public:
    explicit FlagCallback(std::vector<bool>& flags) : mFlags(flags) {}
    void invoke(void* data) override { mFlags.push_back(*static_cast<bool*>(data)); }

private:
    std::vector<bool>& mFlags;
};

} // namespace Kestovar::Testing
