#pragma once

#include "Messages/MessageReceiver.h"
#include "Screens/OndrelScreen.h"
#include "Text/Language.h"
#include "Utilities/PropertyList.h"

#include <string>
#include <vector>

namespace Ondrel
{

// The achievements gallery (screen 18; the sibling game's 500 in "sibling
// mode"): every achievement of the achievement manager as a hanging picture,
// three to a row, each a picture button, a string, a frame and a wrapped
// title, tilted at random. An earned achievement (at least 100 %) shows its
// own picture, the others a placeholder. A tap opens the dialogue with the
// achievement's title, its description and, when earned, its picture.
//
// Widgets of "/Data/SN_Achievements.xml": 0 back; the templates 1 (picture),
// 101 (string), 201 (frame) and 301 (title) of achievement 0; 100, 200, 300
// and 400 the same parts in a tilted pose (only their places and angles are
// read); 800 the tiled background; 801 and 803 hidden; 802 the piece under
// the last row with 804 on it and 805 stretched up to the background's top;
// 900 the platform's achievements view (hidden); 1000 the gallery's group;
// 1002 its top piece and 1003 a further piece. The screen makes the parts of
// achievements 1 to 99 (ids + 1, + 101, + 201, + 301) and the scrolling
// group 1001; achievements past the hundredth are left out.
//
// The menus that open it alone (the title, the pack select, the level
// select) name themselves in "BackScreen" (int, a screen id): back then
// returns there. Without it, back from a lone gallery opens the seasonal
// pack.
class Screen_Achievements : public OndrelScreen, public Kestovar::MessageReceiver
{
public:
    static constexpr int MAX_ACHIEVEMENTS = 100;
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

    // The titles' text scale: 0.35 in sibling mode, else 21 x 0.7 (0.825 in
    // Russian) over the line height; times 1 + min(1, (W - 320) / 448) on
    // screens wider than 320 points.
    static float titleScale(bool siblingMode, Kestovar::Language language, float screenWidth, float lineHeight);
    // The dialogue's "TextScale" for a screen given `given`: 2.0 in sibling
    // mode for languages 0-6 and 14, 1.3 for 10-13, else `given`.
    static float dialogueTextScale(bool siblingMode, Kestovar::Language language, float given);
    // Whether a completion counts as earned.
    static bool isEarned(float percentComplete) { return percentComplete >= 100.0f; }

    // The dialogue's properties for the achievement at that index (of the
    // manager's list).
    Kestovar::PropertyList dialogueProperties(int index) const;

    // Read access for tests.
    bool isInZorritMode() const { return mInZorritMode; }
    bool isDialogueOpen() const { return mDialogueOpen; }
    const std::vector<bool>& getEarned() const { return mEarned; }
    const std::vector<std::string>& getAchievementIds() const { return mAchievementIds; }
    int getViewQueries() const { return mViewQueries; }

private:
    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    void _buildGrid(int count);
    void _fillContents(int count);
    void _layoutScroll();
    void _openDialogue(int index);

    Kestovar::PropertyList mProperties;
    bool mInZorritMode = false;
    int mBackScreen = -1; // "BackScreen": where back leads from a lone gallery; -1 the seasonal pack
    bool mDialogueOpen = false;
    std::vector<bool> mEarned;
    std::vector<std::string> mAchievementIds;
    std::vector<std::string> mDescriptions;
    std::vector<std::string> mImages;
    int mViewQueries = 0;
};

} // namespace Ondrel
