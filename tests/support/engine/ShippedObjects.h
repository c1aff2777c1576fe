#pragma once

// What the shipped content says of its level objects: the kind ("Type") each
// object definition file names in its defaults, and the kinds the shipped
// levels give the objects they make from each file. Both games' editors
// place a palette pick as its file's kind, so the two must agree.

#include <map>
#include <set>
#include <string>

namespace Kestovar::Testing
{

// A default property of an object definition file (a host path), or empty
// when the file has no such key or is no object definition.
std::string objectFileDefault(const std::string& file, const std::string& key);

// For every object file a level objects file below `levelsFolder` (a host
// folder, searched through its sub-folders) names as "Filename", the
// "Type"s the levels give it, lower-cased ("" where a level gives none).
std::map<std::string, std::set<std::string>> levelObjectTypes(const std::string& levelsFolder);

} // namespace Kestovar::Testing
