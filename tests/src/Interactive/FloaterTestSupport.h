#pragma once

// Floating bodies for tests: an octagon body made ready as a load would
// leave it (shapes placed, properties applied, point masses made), and
// checks of the body's state.

#include "Interactive/Floater.h"
#include "Interactive/WaterBalloon.h"

#include "Utilities/PropertyList.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

namespace FloaterTest
{

using namespace Ondrel;
using Kestovar::PropertyList;
using Kestovar::Vector2;

// A regular octagon of the radius with flat sides, wound clockwise (y up)
// so that each edge's left normal points out of the body: edge 3 (points 3
// and 4) is the bottom, edge 5 the left side, edge 7 the top.
inline std::vector<Vector2> octagon(float radius)
{
    std::vector<Vector2> points;
    for (int i = 0; i < 8; ++i)
    {
        const float angle = 1.178097245f - float(i) * 0.785398163f;
        points.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
    }
    return points;
}

inline PropertyList props(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    PropertyList list;
    for (const auto& entry : entries)
    {
        list.setValueForKey(entry.first, std::string(entry.second));
    }
    return list;
}

// Gives a body its outline and properties and finishes it as loading does.
template <class Body>
Body* ready(Body* body, const std::vector<Vector2>& outline, const PropertyList& properties = PropertyList())
{
    body->mLocalShapes = {outline};
    body->updateShapes();
    body->setProperties(properties);
    body->_updateGlobalShape(true);
    body->_initFinished();
    return body;
}

inline Floater* makeFloater(const Vector2& at, float radius = 2.0f, const PropertyList& properties = PropertyList())
{
    return ready(new Floater(at), octagon(radius), properties);
}

// A balloon at its empty size with the octagon of radius 1 (scaled by the
// balloon's fill).
inline WaterBalloon* makeBalloon(const Vector2& at, const PropertyList& properties = PropertyList())
{
    return ready(new WaterBalloon(at, 0.0f, Vector2(2.35f, 2.35f)), octagon(1.0f), properties);
}

inline bool finite(const Vector2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Whether every point of the body and its derived position are finite.
inline bool bodyFinite(Floater& body)
{
    for (int i = 0; i < body.pointCount(); ++i)
    {
        if (!finite(body.point(i).position) || !finite(body.point(i).previousPosition))
        {
            return false;
        }
    }
    return finite(body.getWorldPosition()) && std::isfinite(body.getWorldAngle());
}

} // namespace FloaterTest
