#pragma once

// The ad service's twelve zone identifiers are settings of the services
// (Library/services.json), each with a default, so a deployment names its
// own zones without a new build:
//
//   ad_zone_level_select                  the level select (screen 2)
//   ad_zone_pause                         the pause overlay (6)
//   ad_zone_result_banner                 the level-result popup (8)
//   ad_zone_result_interstitial           the same, after an interstitial wish
//   ad_zone_sibling_level_select          the sibling game's level select (517)
//   ad_zone_sibling_pause                 its pause overlay (520)
//   ad_zone_sibling_result_banner         its level-result popup (522)
//   ad_zone_sibling_result_interstitial   the same, after an interstitial wish
//   ad_zone_interstitial_1 … _3           interstitial requests 1 to 3
//   ad_zone_default                       every other screen

#include "promotion/AdContainer.h"

#include "ServiceSettings.h"

#include <string>

namespace Ondrel
{

struct AdZoneSetting
{
    const char* key;
    std::string Promotion::AdZones::*zone;
    const char* fallback;
};

extern const AdZoneSetting kAdZoneSettings[12];

// The zones of the settings; a missing or empty key takes its default.
Promotion::AdZones adZonesFromSettings(const Kestovar::Host::ServiceSettings& settings);

} // namespace Ondrel
