#pragma once

#include "Screens/OndrelScreen.h"

#include "Messages/MessageReceiver.h"

namespace Kestovar
{
class Widget_Label;
}

namespace Zorrit
{

// The sibling game's credits (screen 504): two tiled bands (labels 20 and 21)
// sway from side to side, label 200 shows the shell's version in its text's
// "%s", the link buttons ask the shell to open its links, button 30 starts a
// level no other screen names, and the back key returns to the settings page.
class Screen_Credits : public OndrelScreen, public Kestovar::MessageReceiver
{
public:
    static constexpr const char* LAYOUT = "/Zorrit/Data/SN_Credits.xml";
    static constexpr const char* HIDDEN_LEVEL = "/Zorrit/Levels/s1_water_level";
    static constexpr int W_WAVE_A = 20;
    static constexpr int W_WAVE_B = 21;
    static constexpr int W_LEVEL = 30;
    static constexpr int W_BACK = 50;
    static constexpr int W_VERSION = 200;
    // The version line is cut to this many bytes.
    static constexpr std::size_t MAX_VERSION_TEXT = 127;

    Screen_Credits();
    ~Screen_Credits() override;

    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    // 520: the version fills label 200; never reported handled.
    bool messageRx(const Kestovar::Message& message) override;

    float getPhase() const { return mPhase; }

private:
    void _finishedLoadingWidgets(void* data);

    Kestovar::Widget_Label* mWaveA = nullptr;
    Kestovar::Widget_Label* mWaveB = nullptr;
    float mPhase = -1.0f;
};

} // namespace Zorrit
