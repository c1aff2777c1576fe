#pragma once

#include "Utilities/PropertyList.h"

#include <string>

namespace GameKit
{

// What a level editor's request for an object definition's default
// properties receives, valid during the call; mSuccess false (and an empty
// list) when the file could not be read as an object definition.
struct DefaultPropertiesParameters
{
    std::string mFileName;
    Kestovar::PropertyList mProperties;
    bool mSuccess = true;
};

} // namespace GameKit
