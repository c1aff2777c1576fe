#pragma once

#include "DeviceTable.h"

namespace Ondrel
{

// Copies the chosen device into the engine's platform description and
// rebuilds its flag word.
void applyDeviceToPlatform(const Kestovar::Host::DeviceProfile& device);

} // namespace Ondrel
