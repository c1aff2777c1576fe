#pragma once

// The rules both games' pack and level choices agree on: which packs the
// stars open, how a dated level looks on a visit, what a locked pack still
// needs, how far a tapped tile squashes, and how many level buttons a pack
// screen holds.
namespace GameKit::SelectRules
{

// A pack screen holds twenty level buttons; rows past them are not listed.
constexpr int MAX_LEVEL_BUTTONS = 20;

// A locked pack opens once the player's stars reach its requirement.
constexpr bool starsMeet(int stars, int required)
{
    return stars >= required;
}

// The stars a locked pack still needs, never below 0.
constexpr int starsMissing(int required, int stars)
{
    return required - stars > 0 ? required - stars : 0;
}

// How a dated level shows on this visit:
//  - Waiting: still locked, its start ahead (a wrapped gift);
//  - OpensNow: locked and its start reached (written unlocked, unwrapped);
//  - Expired: unlocked, with an end date that is set and has passed (shown
//    locked this visit; the stored flag is kept);
//  - Plain: anything else, shown as the stored flag says.
enum class DatedLook
{
    Plain,
    Waiting,
    OpensNow,
    Expired,
};

// `end` 0 means no end date.
constexpr DatedLook datedLook(bool unlocked, long long start, long long end, long long now)
{
    if (!unlocked)
    {
        return now < start ? DatedLook::Waiting : DatedLook::OpensNow;
    }
    if (end != 0 && now >= end)
    {
        return DatedLook::Expired;
    }
    return DatedLook::Plain;
}

// A tapped tile's squash: with `left` seconds of a `duration` jiggle to go
// and `bounce` the bounce curve's value at 1 - q (q = left / duration, at
// most 1; 0 once over), the offset k that scales a tile to (1 + k, 1 - k).
constexpr float jiggleAmount(float bounce, float factor)
{
    return (bounce - 1.0f) * factor;
}
constexpr float jiggleProgress(float left, float duration)
{
    if (left <= 0.0f || duration <= 0.0f)
    {
        return 0.0f;
    }
    return left / duration < 1.0f ? left / duration : 1.0f;
}

} // namespace GameKit::SelectRules
