/*
 * Gives animation tests a quick way to build input and to check output. line() makes a ready
 * linear curve out of points, and EventLog hands out a callback that copies each playback event
 * into plain entries, which a test can compare and print.
 */
#pragma once

// Pieces shared by the animation tests: curves from points, a recorder of
// playback events, and logs kept quiet.

#include "Animation/Animation.h"
#include "Animation/AnimationManager.h"
#include "Containers/MemberCallback.h"
#include "Math/LinearCurve.h"
#include "Utilities/Logger.h"
#include "support/engine/QuietLogs.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace Kestovar::Testing
{

using namespace Kestovar;

// A linear curve through (position, value) points.
inline SharedPtr<Curve> line(std::initializer_list<std::pair<float, float>> points)
{
    auto* c = new LinearCurve();
    for (const auto& p : points)
    {
        c->addCurveKey(CurveKey(p.first, p.second));
    }
    // Runs once, after the last key, so that it sees the whole curve.
    c->computeTangents();
    return SharedPtr<Curve>(c);
}

struct EventLog
{
    struct Entry
    {
        std::string animation;
        int value;
        int type;
        bool operator==(const Entry& o) const { return animation == o.animation && value == o.value && type == o.type; }
    };
    std::vector<Entry> entries;

    void on(void* data)
    {
        auto* p = static_cast<AnimationEventParameters*>(data);
        // The name is copied, so an entry stays readable after its animation has gone; an event
        // without an animation gets an empty name.
        entries.push_back({p->animation ? p->animation->getName() : std::string(), p->value, p->eventType});
    }
    SharedPtr<Callback> callback()
    {
        // The callback is bound to this log's address, so the log must stay in place and outlive
        // its registration.
        return static_pointer_cast<Callback>(
            SharedPtr<MemberCallback<EventLog>>(new MemberCallback<EventLog>(this, &EventLog::on)));
    }
    // Types only, in order.
    std::vector<int> types() const
    {
        std::vector<int> out;
        for (const Entry& e : entries)
        {
            out.push_back(e.type);
        }
        return out;
    }
};

inline std::ostream& operator<<(std::ostream& os, const EventLog::Entry& e)
{
    return os << "{" << e.animation << ", " << e.value << ", " << e.type << "}";
}

} // namespace Kestovar::Testing
