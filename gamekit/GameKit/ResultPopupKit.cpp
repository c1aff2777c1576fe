/*
 * Computes and shows the counting numbers of a result, and builds and hands out its social posts.
 * The count keeps no state: a caller passes the elapsed time and shows what comes back. The queue
 * does keep its place between calls to next.
 */
#include "GameKit/ResultPopupKit.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Text/TextManager.h"

#include <algorithm>

namespace GameKit
{

using namespace Kestovar;

int countedValue(int target, int rate, float elapsed)
{
    if (target <= 0)
    {
        return 0;
    }
    // The clamp holds the share within the target, even for a negative elapsed time. Target 200 at
    // rate 50 after 1 second gives 0.25, so 50 is shown.
    const float f = std::clamp(static_cast<float>(rate) * elapsed / static_cast<float>(target), 0.0f, 1.0f);
    return static_cast<int>(f * static_cast<float>(target));
}

void showCount(Widget* widget, int value)
{
    const std::string text = std::to_string(value);
    if (auto* button = dynamic_cast<Widget_PushButton*>(widget))
    {
        button->mText = text;
        button->_resizeFont();
    }
    else if (auto* label = dynamic_cast<Widget_Label*>(widget))
    {
        label->setText(text);
    }
}

PropertyList socialAction(const char* actionType, const char* objectType, const std::string& title,
                          const std::string& album, int photoCaption)
{
    PropertyList action;
    action.setValueForKey("ActionType", Property(actionType));
    action.setValueForKey("ObjectType", Property(objectType));
    action.setValueForKey("ObjectTitle", Property(title));
    action.setValueForKey("AlbumName", Property(album));
    action.setValueForKey("PhotoCaption", Property(photoCaption));
    action.setValueForKey("Locale", Property(TextManager::getISOLanguageCountryCodeForCurrentLanguage()));
    return action;
}

bool SocialQueue::next(PropertyList& action)
{
    // The index rests at -1, so the first call yields post 0. When the posts run out, `action` is
    // left untouched.
    ++mIndex;
    if (mIndex >= 0 && mIndex < static_cast<int>(mActions.size()))
    {
        action = mActions[static_cast<std::size_t>(mIndex)];
        return true;
    }
    clear();
    return false;
}

} // namespace GameKit
