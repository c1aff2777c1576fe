#pragma once

// The request tokens both games' dialogues carry (GameKit/RequestTokens.h).
#include "GameKit/RequestTokens.h"

namespace Ondrel
{

using RequestTokens = GameKit::RequestTokens;

} // namespace Ondrel
