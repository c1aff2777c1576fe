#pragma once

#include "Screens/CollectiblesGallery.h"
#include "Screens/Screen_ScrollGroup.h"

#include "Messages/MessageReceiver.h"

namespace Zorrit
{

// The collectibles gallery (screen 503), a list on the scroll group: one tab
// per collectible type, rows of three per chapter, a "new" marker on found
// items never opened (and a badge on their tab while another is shown), and
// a bonus-level button closing each row of three. CollectiblesGallery reads
// the table; this screen copies the layout's templates for what it found.
//
// Layout: 150 back, 1000 chapter title, 1500 separator, 2000/3000/4000 the
// items of columns 0-2, 5000 the bonus-level button, 6000 the "new" marker,
// 8100 + 3 x tab + column the locked placeholders, 8200/8201/8202 the faces
// of a bonus level not yet finished, finished and locked; the rest is the
// scroll group's list layout.
class Screen_Collectibles : public Screen_ScrollGroup, public Kestovar::MessageReceiver
{
public:
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_Collectibles.xml";
    static constexpr const char* TEXTURE_FOLDER = "/Zorrit/Textures/";

    Screen_Collectibles();
    ~Screen_Collectibles() override;

    void enter() override;
    void exit() override;
    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void handleFocus(Kestovar::Widget* widget, Kestovar::FocusEvent event) override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    bool messageRx(const Kestovar::Message& message) override;

    int getTabCount() const { return mTabCount; }
    bool isBuilt() const { return mBuilt; }
    // What the last build read; empty before the layout has loaded.
    const CollectiblesGallery::Build& getGallery() const { return mGallery; }
    const std::map<int, ButtonInfo>& getButtonInfos() const { return mButtonInfo; }
    float jiggleLeft(int widgetId) const;

private:
    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    // The placeholder textures of tab t and column k at 3 t + k; empty where
    // the layout lacks the widget.
    std::vector<std::string> _placeholders() const;
    void _pressButton(int widgetId, const ButtonInfo& info);

    CollectiblesGallery::Build mGallery;
    bool mBuilt = false;
};

} // namespace Zorrit
