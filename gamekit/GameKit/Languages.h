#pragma once

// The languages a game offers its player: those of its list that the text
// tables carry. A language the tables have no column for would show every
// text as its key with "*L*" after it.

#include "Text/Language.h"

namespace GameKit
{

// Whether the text tables read so far have a column for the language (any
// language while no table has been read).
bool languageCarried(Kestovar::Language language);

// Whether the language is in the list and the tables carry it.
bool languageOffered(const Kestovar::Language* list, int count, Kestovar::Language language);

// The language after `current` in the list (after its first entry equal to
// `current`; after the last entry comes the first, and a language not in the
// list counts as the last) that the tables carry; the list's first entry
// when none of the others is carried.
Kestovar::Language nextOfferedLanguage(const Kestovar::Language* list, int count, Kestovar::Language current);

} // namespace GameKit
