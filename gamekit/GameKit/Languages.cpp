/*
 * Answers which languages of a game's list can be offered, judged by the set of languages
 * TextManager holds. Both list functions ask languageCarried, so an empty set lets every listed
 * language through.
 */
#include "GameKit/Languages.h"

#include "Text/TextManager.h"

namespace GameKit
{

using Kestovar::Language;
using Kestovar::TextManager;

bool languageCarried(Language language)
{
    const auto& carried = TextManager::mTableLanguages;
    return carried.empty() || carried.count(language) != 0;
}

bool languageOffered(const Language* list, int count, Language language)
{
    for (int i = 0; i < count; ++i)
    {
        if (list[i] == language)
        {
            return languageCarried(language);
        }
    }
    return false;
}

Language nextOfferedLanguage(const Language* list, int count, Language current)
{
    if (count <= 0)
    {
        return current;
    }
    // Starting at the last entry makes an unlisted language step to index 0, since (count - 1 + 1)
    // % count is 0.
    int from = count - 1;
    for (int i = 0; i < count; ++i)
    {
        if (list[i] == current)
        {
            from = i;
            break;
        }
    }
    // The final step comes back to the starting entry, so a sole carried language returns itself.
    for (int step = 1; step <= count; ++step)
    {
        const Language candidate = list[(from + step) % count];
        if (languageCarried(candidate))
        {
            return candidate;
        }
    }
    return list[0];
}

} // namespace GameKit
