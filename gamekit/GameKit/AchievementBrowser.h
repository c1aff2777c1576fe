#pragma once

// What both games' achievements test screens share: a cursor over the
// achievement manager's table in id order that wraps at both ends, the
// labels it fills for the achievement under it (name, picture, and the two
// descriptions wrapped at scale 0.7, or smaller where that would not fit the
// label), the replayed unlock banner, and a copy
// of every achievement's progress that a screen can take on entry and put
// back on exit.

#include "Achievements/AchievementManager.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Kestovar
{
class Widget_Label;
} // namespace Kestovar

namespace GameKit
{

class AchievementBrowser
{
public:
    static constexpr float BANNER_SECONDS_WHILE_TESTING = 10.0f;
    static constexpr float BANNER_SECONDS = 3.0f;
    static constexpr float DESCRIPTION_TEXT_SCALE = 0.7f;

    explicit AchievementBrowser(Kestovar::AchievementManager* manager);

    // Back to the first achievement.
    void toFirst();
    // One achievement on or back, wrapping at both ends; nothing without
    // achievements.
    void step(bool forward);
    // The id under the cursor; empty without achievements.
    std::string currentId() const;
    bool atFirst() const { return mAtFirst; }

    // Fills the labels (any may be null) for the achievement under the
    // cursor; nothing without one.
    void show(Kestovar::Widget_Label* name, Kestovar::Widget_Label* picture, Kestovar::Widget_Label* before,
              Kestovar::Widget_Label* after) const;
    // Reports the achievement under the cursor at 100 % with its banner,
    // then resets every achievement, so the next replay shows it again.
    void replayUnlock();

    // Keeps every achievement's progress; restore() puts it back, in memory
    // and in the database.
    void keepProgress();
    void restoreProgress();

    Kestovar::AchievementManager* manager() const { return mManager; }

private:
    using Position = std::map<std::string, Kestovar::Achievement*>::const_iterator;

    Kestovar::AchievementManager* mManager;
    Position mCurrent;
    bool mAtFirst = true;
    std::vector<std::pair<std::string, float>> mKept;
};

} // namespace GameKit
