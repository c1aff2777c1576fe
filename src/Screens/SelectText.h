#pragma once

#include "GameKit/SelectText.h"

namespace Ondrel
{
namespace SelectText = GameKit::SelectText;
}
