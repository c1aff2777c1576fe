#pragma once

// The achievements gallery both games show (the main game's screen 18, the
// sibling game's 500): every achievement of the achievement manager as a
// hanging picture, three to a row, each a picture button, a string, a frame
// and a wrapped title, tilted at random. An earned achievement (at least
// 100 %) shows its own picture, the others a placeholder. A tap opens the
// game's dialogue with the achievement's title, its description and, when
// earned, its picture. Each game's screen loads its layout, hands the
// loaded widget manager to build() with the game's pictures, and leaves by
// its own way back.
//
// Widgets of the layout: 0 back; the templates 1 (picture), 101 (string),
// 201 (frame) and 301 (title) of achievement 0; 100, 200, 300 and 400 the
// same parts in a tilted pose (only their places and angles are read); 800
// the tiled background; 801 and 803 hidden; 802 the piece under the last
// row with 804 on it and 805 stretched up to the background's top; 900 the
// platform's achievements view (hidden); 1000 the gallery's group; 1002 its
// top piece and 1003 a further piece. The gallery makes the parts of
// achievements 1 to 99 (ids + 1, + 101, + 201, + 301) and the scrolling
// group 1001; achievements past the hundredth are left out.

#include "Text/Language.h"
#include "Utilities/PropertyList.h"

#include <string>
#include <vector>

namespace Kestovar
{
class WidgetManager;
} // namespace Kestovar

namespace GameKit
{

class AchievementGallery
{
public:
    static constexpr int MAX_ACHIEVEMENTS = 100;
    static constexpr int W_BACK = 0;
    static constexpr int W_PICTURE = 1;
    static constexpr int W_PLATFORM_VIEW = 900;

    // A game's pictures: the placeholder of an achievement not earned, the
    // strings (`stringPrefix` + the achievement's number + ".png") and the
    // frame.
    struct Look
    {
        std::string lockedPicture;
        std::string stringPrefix;
        std::string framePicture;
    };

    // The titles' text scale: 0.35 in sibling mode, else 21 x 0.7 (0.825 in
    // Russian) over the line height; times 1 + min(1, (W - 320) / 448) on
    // screens wider than 320 points.
    static float titleScale(bool siblingMode, Kestovar::Language language, float screenWidth, float lineHeight);
    // The dialogue's "TextScale" for a screen given `given`: 2.0 in sibling
    // mode for languages 0-6 and 14, 1.3 for 10-13, else `given`.
    static float dialogueTextScale(bool siblingMode, Kestovar::Language language, float given);
    // Whether a completion counts as earned.
    static bool isEarned(float percentComplete) { return percentComplete >= 100.0f; }

    // Builds the gallery into the loaded layout: the parts of every
    // achievement, their contents and the scrolling group. The platform view
    // (900) is hidden. A layout without a template gets no copies (logged).
    void build(Kestovar::WidgetManager& manager, const Look& look, bool siblingMode);

    // The widget id's achievement index, -1 for another widget.
    static int indexOfPicture(int widgetId);
    // The dialogue's properties for the achievement at that index (of the
    // manager's list): its title, its description and, when earned, its
    // picture; "TextScale" from the screen's own properties.
    Kestovar::PropertyList dialogueProperties(int index, const Kestovar::PropertyList& screenProperties,
                                              bool siblingMode) const;

    const std::vector<bool>& earned() const { return mEarned; }
    const std::vector<std::string>& achievementIds() const { return mAchievementIds; }

private:
    bool _buildGrid(Kestovar::WidgetManager& manager, const Look& look, int count);
    void _fillContents(Kestovar::WidgetManager& manager, int count, bool siblingMode);
    void _layoutScroll(Kestovar::WidgetManager& manager);

    std::vector<bool> mEarned;
    std::vector<std::string> mAchievementIds;
    std::vector<std::string> mDescriptions;
    std::vector<std::string> mImages;
};

} // namespace GameKit
