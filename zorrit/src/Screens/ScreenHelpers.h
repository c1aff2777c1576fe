#pragma once

// Small helpers that several of the sibling game's screens share.

#include "Utilities/PropertyList.h"

#include <string>

namespace Zorrit
{

// Broadcasts a platform message (category 16) with these properties.
void sendPlatformMessage(int id, const Kestovar::PropertyList& properties = Kestovar::PropertyList());

// The last part of a path: what follows its last '/', or all of it.
std::string withoutFolders(const std::string& path);

// Whether the main game's player said they are 13 or older (its shared
// "PlayerAge" row); false while no age is stored.
bool mainGameUserAtLeast13();

} // namespace Zorrit
