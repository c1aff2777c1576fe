#pragma once

// What the analytics client's files share.

namespace Ondrel::Analytics
{

inline constexpr const char* kAnalyticsChannel = "Analytics";

} // namespace Ondrel::Analytics
