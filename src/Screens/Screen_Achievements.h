#pragma once

#include "GameKit/AchievementGallery.h"
#include "Messages/MessageReceiver.h"
#include "Screens/OndrelScreen.h"
#include "Text/Language.h"
#include "Utilities/PropertyList.h"

#include <string>
#include <vector>

namespace Ondrel
{

// The achievements gallery (screen 18), built by the gallery both games
// share (GameKit::AchievementGallery, where its widgets are listed) from
// "/Data/SN_Achievements.xml" and the main game's pictures. "InZorritMode"
// sizes its titles and dialogue for the sibling game.
//
// The menus that open it alone (the title, the pack select, the level
// select) name themselves in "BackScreen" (int, a screen id): back then
// returns there. Without it, back from a lone gallery opens the seasonal
// pack.
class Screen_Achievements : public OndrelScreen, public Kestovar::MessageReceiver
{
public:
    static constexpr int MAX_ACHIEVEMENTS = GameKit::AchievementGallery::MAX_ACHIEVEMENTS;
    // Asks whether the platform has an achievements view; its answer.
    static constexpr int MESSAGE_ACHIEVEMENTS_VIEW_QUERY = 121;
    static constexpr int MESSAGE_ACHIEVEMENTS_VIEW = 122;

    explicit Screen_Achievements(unsigned int screenId = 18);
    ~Screen_Achievements() override;

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    void backKeyPressed() override;
    void regainedTop() override { mDialogueOpen = false; }
    bool messageRx(const Kestovar::Message& message) override;

    static float titleScale(bool siblingMode, Kestovar::Language language, float screenWidth, float lineHeight)
    {
        return GameKit::AchievementGallery::titleScale(siblingMode, language, screenWidth, lineHeight);
    }
    static float dialogueTextScale(bool siblingMode, Kestovar::Language language, float given)
    {
        return GameKit::AchievementGallery::dialogueTextScale(siblingMode, language, given);
    }
    static bool isEarned(float percentComplete) { return GameKit::AchievementGallery::isEarned(percentComplete); }

    // The dialogue's properties for the achievement at that index (of the
    // manager's list).
    Kestovar::PropertyList dialogueProperties(int index) const;

    // Read access for tests.
    bool isInZorritMode() const { return mInZorritMode; }
    bool isDialogueOpen() const { return mDialogueOpen; }
    const std::vector<bool>& getEarned() const { return mGallery.earned(); }
    const std::vector<std::string>& getAchievementIds() const { return mGallery.achievementIds(); }
    int getViewQueries() const { return mViewQueries; }

private:
    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    void _openDialogue(int index);

    Kestovar::PropertyList mProperties;
    bool mInZorritMode = false;
    int mBackScreen = -1; // "BackScreen": where back leads from a lone gallery; -1 the seasonal pack
    bool mDialogueOpen = false;
    GameKit::AchievementGallery mGallery;
    int mViewQueries = 0;
};

} // namespace Ondrel
