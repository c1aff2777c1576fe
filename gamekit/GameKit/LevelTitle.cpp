/*
 * Chooses the text a level is shown under: a list entry's bare file name for "NULL", otherwise the
 * translated name.
 */
#include "GameKit/LevelTitle.h"

#include "Text/TextManager.h"
#include "Utilities/StringHelper.h"

namespace GameKit
{

using Kestovar::StringHelper;
using Kestovar::TextManager;

std::string levelTitle(const std::string& levelName, const std::vector<std::string>& levelList, int index)
{
    if (levelName == "NULL")
    {
        return index >= 0 && index < static_cast<int>(levelList.size())
                   ? StringHelper::removeExtension(StringHelper::removePath(levelList[size_t(index)]))
                   : std::string();
    }
    const std::string text = TextManager::getString(levelName);
    // The name with either ending counts as no text found: "maps/a" answered by "maps/a*S*" shows
    // "a".
    if (text == levelName + "*S*" || text == levelName + "*L*")
    {
        return StringHelper::removePath(levelName);
    }
    return text;
}

} // namespace GameKit
