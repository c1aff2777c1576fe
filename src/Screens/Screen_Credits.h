#pragma once

#include "Messages/MessageReceiver.h"
#include "Screens/OndrelScreen.h"

#include <string>

namespace Kestovar
{
class SkeletonActor;
class Texture;
} // namespace Kestovar

namespace Ondrel
{

// The credits (screen 16), opened from the settings page: the layout over a
// scrolling tiled backdrop, the application's version (label 4, filled from
// the shell's answer), buttons to the maker's support, terms-of-use and
// privacy pages, and a back button. The lead character (actor 0, when the
// boot chain made it) walks along the bottom from right to left in a 7.5 s
// loop. The first update completes the achievement "ACH_WHO".
//
// Widget 99, when a layout shows it, asks the player whether to play the
// secret level "/Levels/pr3"; a yes starts it three updates later.
class Screen_Credits : public OndrelScreen, public Kestovar::MessageReceiver
{
public:
    static constexpr float WALK_CYCLE = 7.5f;
    // Longest version text the label takes, in bytes.
    static constexpr std::size_t MAX_VERSION_TEXT = 127;

    Screen_Credits();
    ~Screen_Credits() override;

    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void backKeyPressed() override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    bool messageRx(const Kestovar::Message& message) override;

    // The layout's version text with the version in place of its "%s"
    // ("%%" gives "%"; nothing else is interpreted), cut at MAX_VERSION_TEXT
    // bytes on a character boundary.
    static std::string formatVersion(const std::string& layoutText, const std::string& version);

    // Read access for tests.
    float getWalkClock() const { return mWalkClock; }
    int getSecretLevelCountdown() const { return mSecretLevelCountdown; }

private:
    // Widgets of the layout ("SN_Credits.xml").
    static constexpr int W_BACKDROP = 0;
    static constexpr int W_BACK = 1;
    static constexpr int W_SUPPORT = 2;
    static constexpr int W_TERMS = 3;
    static constexpr int W_VERSION = 4;
    static constexpr int W_PRIVACY = 5;
    static constexpr int W_SECRET = 99;

    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    void _walk(float dt);
    void _askAboutSecretLevel();

    Kestovar::SharedPtr<Kestovar::Texture> mLightingTexture;
    Kestovar::SharedPtr<Kestovar::Texture> mEndCapTexture;
    bool mAchievementReported = false;
    int mSecretLevelCountdown = 0;
    Kestovar::SkeletonActor* mWalker = nullptr;
    float mWalkClock = 0.0f;
};

} // namespace Ondrel
