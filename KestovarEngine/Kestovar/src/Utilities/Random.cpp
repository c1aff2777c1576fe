#include "Utilities/Random.h"

namespace Kestovar
{

namespace
{

constexpr uint64_t kMultiplier = 6364136223846793005ull;
constexpr uint64_t kIncrement = 1442695040888963407ull;

} // namespace

void Random::setSeed(uint64_t seed)
{
    mState = 0;
    next();
    mState += seed;
    next();
}

int Random::next()
{
    const uint64_t old = mState;
    mState = old * kMultiplier + kIncrement;
    // Output permutation: xorshift the high bits, then rotate by the top five.
    const uint32_t shifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const uint32_t rotation = static_cast<uint32_t>(old >> 59u);
    const uint32_t bits = (shifted >> rotation) | (shifted << ((32u - rotation) & 31u));
    return static_cast<int>(bits >> 1u);
}

int Random::below(int n)
{
    if (n <= 0)
    {
        return 0;
    }
    return next() % n;
}

float Random::unit()
{
    return static_cast<float>(next() % 10001) * 0.0001f;
}

float Random::fraction()
{
    // The largest draws round up to 1 as floats; they stay just below it.
    const float f = static_cast<float>(static_cast<double>(next()) / 2147483648.0);
    return f < 1.0f ? f : 0.99999994f;
}

float Random::range(float low, float high)
{
    return low + fraction() * (high - low);
}

Random& Random::global()
{
    static Random source;
    return source;
}

} // namespace Kestovar
