#pragma once

// What the asset clients' files share.

namespace Ondrel::Assets
{

// The log channel of the asset manager, its downloads and its cache.
inline constexpr const char* kKvqChannel = "KVQ";

} // namespace Ondrel::Assets
