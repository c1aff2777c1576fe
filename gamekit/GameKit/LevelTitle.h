#pragma once

#include <string>
#include <vector>

namespace GameKit
{

// The name a level is shown under (its title card, the pause overlay, a
// post): the text of its name in the current language. A level played
// outside the packs has no row in the text table: one opened from the level
// editor is named "NULL" and stands at `index` of `levelList`, one opened
// from a file (the level-file browser, the command line) is named by its
// file's name. Either shows that name, without folders (and the list entry
// without its extension); "NULL" with `index` outside the list shows
// nothing.
std::string levelTitle(const std::string& levelName, const std::vector<std::string>& levelList, int index);

} // namespace GameKit
