/*
 * Fills the ad zones from the service settings by walking one table. Each row joins a settings
 * key, a pointer to the AdZones member it fills and a default, so the loop needs no code per zone.
 * The row count is written both here and in the header, and the two have to change together.
 */
#include "AdZoneSettings.h"

namespace Ondrel
{

using Promotion::AdZones;

// The defaults are zone numbers of the form the ad service issues
// (19 decimal digits), one per zone.
const AdZoneSetting kAdZoneSettings[12] = {
    {"ad_zone_level_select", &AdZones::levelSelect, "7315000000000000001"},
    {"ad_zone_pause", &AdZones::pause, "7315000000000000002"},
    {"ad_zone_result_banner", &AdZones::resultBanner, "7315000000000000003"},
    {"ad_zone_result_interstitial", &AdZones::resultInterstitial, "7315000000000000004"},
    {"ad_zone_sibling_level_select", &AdZones::siblingLevelSelect, "7315000000000000005"},
    {"ad_zone_sibling_pause", &AdZones::siblingPause, "7315000000000000006"},
    {"ad_zone_sibling_result_banner", &AdZones::siblingResultBanner, "7315000000000000007"},
    {"ad_zone_sibling_result_interstitial", &AdZones::siblingResultInterstitial, "7315000000000000008"},
    {"ad_zone_interstitial_1", &AdZones::interstitial1, "7315000000000000009"},
    {"ad_zone_interstitial_2", &AdZones::interstitial2, "7315000000000000010"},
    {"ad_zone_interstitial_3", &AdZones::interstitial3, "7315000000000000011"},
    {"ad_zone_default", &AdZones::fallback, "7315000000000000012"},
};

// Without a setting "ad_zone_pause", for example, the pause member becomes "7315000000000000002".
// The result is a separate value, so later changes to the settings need another call.
AdZones adZonesFromSettings(const Kestovar::Host::ServiceSettings& settings)
{
    AdZones zones;
    for (const AdZoneSetting& setting : kAdZoneSettings)
        zones.*setting.zone = settings.text(setting.key, setting.fallback);
    return zones;
}

} // namespace Ondrel
