/*
 * Gives tests widgets with preset answers and a handler that logs what it is told, all writing
 * text lines into one shared journal. The finger hooks record the touch id first and then return a
 * preset flag, so a refused finger still leaves a line. Handler lines fall between the widgets'
 * own, so the order of entries is the order of the calls. The journal is held by reference and
 * must outlive its users, since a widget writes to it even from its destructor.
 */
#include "support/engine/WidgetFixtures.h"

namespace Kestovar::Testing
{

ProbeWidget::ProbeWidget(int id, std::string label, Vector2 position, Vector2 size, WidgetJournal& journal)
    : Widget(id, WT_PUSH_BUTTON, position, size, WO_Portrait, 0), mLabel(std::move(label)), mJournal(journal)
{
}

ProbeWidget::~ProbeWidget()
{
    record("deleted");
}

void ProbeWidget::record(const std::string& what)
{
    mJournal.push_back(mLabel + ":" + what);
}

// Recording and reporting are switched separately, so a probe can report without writing a line.
// valInt1 is added to, not set: a result that comes in holding 2 leaves holding 3.
bool ProbeWidget::update(float elapsedSeconds, WidgetActionRet& result)
{
    (void)elapsedSeconds;
    if (mRecordUpdates)
    {
        record("update");
    }
    if (mReports)
    {
        result.valInt1 += 1;
    }
    return mReports;
}

void ProbeWidget::draw(SpriteBatch*)
{
    if (mRecordDraws)
    {
        record("draw");
    }
}

bool ProbeWidget::acceptNewFingerDown(int touchId, FingerInfo*)
{
    record("acceptDown" + std::to_string(touchId));
    return mTakesDown;
}

bool ProbeWidget::acceptNewFingerEntered(int touchId, FingerInfo*)
{
    record("acceptEntered" + std::to_string(touchId));
    return mTakesEntered;
}

bool ProbeWidget::releaseFingerMoved(int touchId, FingerInfo*)
{
    record("releaseMoved" + std::to_string(touchId));
    return mReleasesMoved;
}

bool ProbeWidget::releaseFingerStayed(int touchId, FingerInfo*)
{
    record("releaseStayed" + std::to_string(touchId));
    return mReleasesStayed;
}

void ProbeWidget::releaseFingerUp(int touchId, FingerInfo*)
{
    record("releaseUp" + std::to_string(touchId));
}

bool ProbeWidget::releaseFingerLeft(int touchId, FingerInfo*)
{
    record("releaseLeft" + std::to_string(touchId));
    return mReleasesLeft;
}

void ProbeWidget::notifyFingerLost(int touchId, FingerInfo*)
{
    record("lost" + std::to_string(touchId));
}

void ProbeWidget::reset()
{
    record("reset");
}

void ProbeWidget::widgetDestroyed(Widget* widget)
{
    // Only the address is compared, so nothing is read from a widget that is going away. Once the
    // pointer is cleared, a second notice for the same widget records nothing.
    if (widget == mPartner)
    {
        mPartner = nullptr;
        record("partnerGone");
    }
}

namespace
{

std::string labelOf(Widget* widget)
{
    // The cast of a null pointer gives null, so a null widget falls through to the "null" label
    // below.
    if (auto* probe = dynamic_cast<ProbeWidget*>(widget))
    {
        return probe->mLabel;
    }
    return widget ? std::string(widget->getName()) : std::string("null");
}

} // namespace

const char* RecordingWidgetHandler::eventName(FocusEvent event)
{
    switch (event)
    {
        case FE_FINGER_DOWN: return "DOWN";
        case FE_FINGER_ENTERED: return "ENTERED";
        case FE_FINGER_LEFT: return "LEFT";
        case FE_FINGER_MOVED: return "MOVED";
        case FE_FINGER_STAYED: return "STAYED";
        case FE_FINGER_UP: return "UP";
        case FE_FINGER_LOST: return "LOST";
    }
    return "?";
}

void RecordingWidgetHandler::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    // The label is read and the line written before the action runs, because the action may
    // destroy the widget.
    mJournal.push_back("event " + labelOf(widget) + " id" + std::to_string(widgetId) + " n" +
                       std::to_string(result.valInt1));
    if (onEvent)
    {
        onEvent(widgetId, result);
    }
}

void RecordingWidgetHandler::handleFocus(Widget* widget, FocusEvent event)
{
    mJournal.push_back(std::string("focus ") + labelOf(widget) + " " + eventName(event));
    if (onFocus)
    {
        onFocus(widget, event);
    }
}

} // namespace Kestovar::Testing
