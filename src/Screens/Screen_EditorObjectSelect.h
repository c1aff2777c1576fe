#pragma once

#include "Screens/OndrelScreen.h"

#include "Messages/MessageReceiver.h"
#include "Utilities/Vector2.h"

#include <map>
#include <string>

namespace Ondrel
{

class InteractiveObject;

// The level editor's palette of object files (screen 10): a preview of every
// object file the development content lists, laid out in rows and scrolled
// with a finger; a tap on a preview has the editor add an object of that
// file and closes the palette.
class Screen_EditorObjectSelect : public OndrelScreen, public Kestovar::MessageReceiver
{
public:
    enum WidgetId
    {
        W_CANVAS = 0,
        W_BACK = 1
    };

    Screen_EditorObjectSelect();
    ~Screen_EditorObjectSelect() override;

    void loadPropertyList(const Kestovar::PropertyList&) override {}
    void enter() override;
    void exit() override;
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void touchDown(int touchId, Kestovar::Vector2 position) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    bool messageRx(const Kestovar::Message& message) override;

    // The file-list answer: one preview per listed file, laid out in rows.
    void _gotFileList(const Kestovar::PropertyList& listing);
    // A tap at a screen point: the first preview (in path order) under it.
    void _pick(const Kestovar::Vector2& point);
    // Gives a preview of the table's files its special picture.
    static void addSpecialSprite(const std::string& path, InteractiveObject* preview);

    std::map<std::string, InteractiveObject*> mPreviews;
    Kestovar::Vector2 mScrollVelocity;
    Kestovar::Vector2 mCameraPos;
    Kestovar::Vector2 mCameraSize;

private:
    void clearPreviews();
    int mFileListToken = 0;
};

} // namespace Ondrel
