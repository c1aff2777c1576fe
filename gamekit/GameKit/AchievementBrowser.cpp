/*
 * Moves a map iterator through the achievement manager's table and shows, replays or saves what it
 * finds there. The iterator is kept between calls, so the entry under it must stay in the table;
 * on an empty table it equals end(), which the reading methods test before they use it. A replay
 * clears progress for good unless keepProgress() ran earlier and restoreProgress() runs later.
 */
#include "GameKit/AchievementBrowser.h"

#include "Graphics/BitmapFont.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Text/TextManager.h"

#include <iterator>

namespace GameKit
{

using namespace Kestovar;

namespace
{

void showWrapped(Widget_Label* label, const std::string& text)
{
    if (label == nullptr)
    {
        return;
    }
    // Wrapped at scale 0.7 to the label's width; smaller where that would
    // not fit the label (a long word, or more lines than it holds).
    float scale = AchievementBrowser::DESCRIPTION_TEXT_SCALE;
    // The base size times the world scale gives the size the label has on screen, which is the box
    // the text must fit.
    const Vector2 box = label->mBaseSize * label->getWorldScale();
    // The scale is read again after this call, so the wrapping has to come before the two
    // assignments below. Without a font the text goes in unwrapped at 0.7.
    label->setText(label->mFont != nullptr ? label->mFont->wrapStringInSize(scale, text, scale, box) : text);
    label->mTextScale = scale;
    label->mCurrentTextScale = scale;
    label->_setTextTopLeft();
}

} // namespace

// The manager is used at once and must not be null. If its table is still empty, call toFirst()
// after achievements are added, as the cursor stays at end().
AchievementBrowser::AchievementBrowser(AchievementManager* manager)
    : mManager(manager), mCurrent(manager->getAchievementsByID().begin())
{
}

void AchievementBrowser::toFirst()
{
    mCurrent = mManager->getAchievementsByID().begin();
    mAtFirst = true;
}

void AchievementBrowser::step(bool forward)
{
    const auto& all = mManager->getAchievementsByID();
    if (all.empty())
    {
        return;
    }
    if (forward)
    {
        ++mCurrent;
        if (mCurrent == all.end())
        {
            mCurrent = all.begin();
        }
    }
    else if (mCurrent == all.begin())
    {
        // The last entry exists because an empty table has already returned. With ids a, b and c,
        // a step back from a lands on c.
        mCurrent = std::prev(all.end());
    }
    else
    {
        --mCurrent;
    }
    // Worked out from the new position, so with a single achievement it stays true in both
    // directions.
    mAtFirst = mCurrent == all.begin();
}

std::string AchievementBrowser::currentId() const
{
    return mCurrent != mManager->getAchievementsByID().end() ? mCurrent->first : std::string();
}

void AchievementBrowser::show(Widget_Label* name, Widget_Label* picture, Widget_Label* before,
                              Widget_Label* after) const
{
    if (mCurrent == mManager->getAchievementsByID().end())
    {
        return;
    }
    const Achievement& achievement = *mCurrent->second;
    if (name != nullptr)
    {
        name->setText(TextManager::getString(achievement.identifier));
    }
    if (picture != nullptr)
    {
        picture->setBGTexture(TextureManager::getManager()->getTexture(achievement.imagePath, SharedPtr<Callback>(),
                                                                       FileManager::PLATFORM_TAGGED, false));
    }
    showWrapped(before, TextManager::getString(achievement.preEarnedDescription));
    showWrapped(after, TextManager::getString(achievement.earnedDescription));
}

void AchievementBrowser::replayUnlock()
{
    if (mCurrent == mManager->getAchievementsByID().end())
    {
        return;
    }
    mManager->reportAchievement(mCurrent->first, 100.0f, true);
    mManager->resetAchievementProgress();
}

void AchievementBrowser::keepProgress()
{
    // A second call replaces the earlier copy instead of adding to it.
    mKept.clear();
    for (const auto& [id, achievement] : mManager->getAchievementsByID())
    {
        mKept.emplace_back(id, achievement->percentComplete);
    }
}

void AchievementBrowser::restoreProgress()
{
    const auto& all = mManager->getAchievementsByID();
    for (const auto& [id, percent] : mKept)
    {
        const auto found = all.find(id);
        // Memory is changed only when the database took the value, so the two stay in step. Ids no
        // longer in the table are skipped.
        if (found != all.end() && mManager->_setDBPercentComplete(id, percent))
        {
            found->second->percentComplete = percent;
        }
    }
}

} // namespace GameKit
