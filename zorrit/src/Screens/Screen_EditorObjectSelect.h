#pragma once

#include "Screens/OndrelScreen.h"

#include "GameKit/EditorPaletteScreen.h"

#include <string>

namespace Zorrit
{

class InteractiveObject;

// The level editor's palette of object files (screen 511): a preview of
// every object file the development folder lists, laid out in rows in a
// world view that a flick scrolls up and down (GameKit/EditorPaletteScreen.h);
// a tap on a preview has the level editor add an object of that file, and
// the palette closes unless the editor has already replaced it.
class Screen_EditorObjectSelect : public GameKit::EditorPaletteScreen<OndrelScreen, InteractiveObject>
{
public:
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_EditorObjectSelect.xml";
    static constexpr const char* OBJECT_ROOT = "/Zorrit/Objects/";

    Screen_EditorObjectSelect();

    void enter() override;
    void draw(int layer) override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    // 504, the file listing: previews, laid out from the view's top left.
    bool messageRx(const Kestovar::Message& message) override;

    void _gotFileList(const Kestovar::PropertyList& listing);
    // A tap at a screen point: the first preview (in path order) whose box
    // holds it goes to the level editor.
    void _pick(const Kestovar::Vector2& point);
    // The picture some previews get because their objects show little of
    // their own in an editor.
    static void addPreviewSprite(const std::string& path, InteractiveObject* preview);

    // The level editor clears it when it replaces the palette itself.
    bool mCloseAfterPick = true;
};

} // namespace Zorrit
