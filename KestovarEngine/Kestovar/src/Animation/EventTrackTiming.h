#pragma once

#include <cstddef>
#include <vector>

namespace Kestovar
{

// The event a track rewound to `offset` counts as fired last: the last of
// the events, in order, whose time is before the offset; -1 when the first
// event is not. Events are kept in increasing time.
template <class Event>
int lastEventBefore(const std::vector<Event>& events, float offset)
{
    int last = -1;
    for (std::size_t i = 0; i < events.size() && events[i].time < offset; ++i)
    {
        last = static_cast<int>(i);
    }
    return last;
}

} // namespace Kestovar
