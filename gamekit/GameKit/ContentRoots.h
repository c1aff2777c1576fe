#pragma once

#include <initializer_list>
#include <string>

// Where paths named by level content may point. Level content names its
// files as content paths ("/Objects/spout.hs"); the file manager looks them
// up under its content folders. A path is only used when it stays inside one
// of the content roots below.
namespace GameKit::ContentRoots
{

inline constexpr const char* LEVELS = "/Levels/";
inline constexpr const char* TEXTURES = "/Textures/";
inline constexpr const char* OBJECTS = "/Objects/";
inline constexpr const char* SPRITES = "/Sprites/";
// The sibling game's content lives below its own folder.
inline constexpr const char* ZORRIT = "/Zorrit/";

// A content path: a leading '/', then non-empty components, none of them "."
// or "..", and no backslash or zero byte.
bool isContentPath(const std::string& path);

// A content path below one of the roots (each ending in '/').
bool isInRoots(const std::string& path, std::initializer_list<const char*> roots);

// isInRoots, with one log line naming `what` and the path when the path is
// refused.
bool checkPath(const std::string& path, std::initializer_list<const char*> roots, const char* what);

} // namespace GameKit::ContentRoots
