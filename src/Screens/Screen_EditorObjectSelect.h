#pragma once

#include "Screens/OndrelScreen.h"

#include "GameKit/EditorPaletteScreen.h"

#include <string>

namespace Ondrel
{

class InteractiveObject;

// The level editor's palette of object files (screen 10): a preview of every
// object file the development content lists, laid out in rows and scrolled
// with a finger (GameKit/EditorPaletteScreen.h); a tap on a preview has the
// editor add an object of that file and closes the palette.
class Screen_EditorObjectSelect : public GameKit::EditorPaletteScreen<OndrelScreen, InteractiveObject>
{
public:
    Screen_EditorObjectSelect();

    void enter() override;
    void draw(int layer) override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    bool messageRx(const Kestovar::Message& message) override;

    // The file-list answer: one preview per listed file, laid out in rows.
    void _gotFileList(const Kestovar::PropertyList& listing);
    // A tap at a screen point: the first preview (in path order) under it.
    void _pick(const Kestovar::Vector2& point);
    // Gives a preview of the table's files its special picture.
    static void addSpecialSprite(const std::string& path, InteractiveObject* preview);

private:
    int mFileListToken = 0;
};

} // namespace Ondrel
