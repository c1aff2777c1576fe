#pragma once

#include "Utilities/Vector2.h"

#include <vector>

// The geometry of an object's closed polygons, as both games' objects use it.
// A polygon is its points in order, the last joined to the first; edge i runs
// from point i to point i+1. Polygons wind clockwise in the world's y-up
// coordinates, so that an edge's left normal (-e.y, e.x) points out.
namespace GameKit::ObjectShapes
{

// What the closest-point queries answer when there is no edge at all.
inline constexpr float NO_SURFACE = 1000.0f;

// out[i] = R(angle) (scale.x p.x, scale.y p.y) + position.
void transformVertices(const std::vector<Kestovar::Vector2>& local, const Kestovar::Vector2& position, float angle,
                       const Kestovar::Vector2& scale, std::vector<Kestovar::Vector2>& out);

// Non-zero winding test; an empty polygon contains nothing.
bool polygonContains(const std::vector<Kestovar::Vector2>& polygon, const Kestovar::Vector2& point);

// The point of one edge nearest to `point`, with the edge's left normal and
// the parameter t along it; returns the distance.
float closestPointOnEdge(const Kestovar::Vector2& point, const std::vector<Kestovar::Vector2>& polygon, int edge,
                         Kestovar::Vector2& closest, Kestovar::Vector2& normal, float& t);

// The nearest edge of the polygon (the first of equally near ones): its
// closest point, normal, index and parameter; NO_SURFACE with zero outputs
// and the edge left alone for an empty polygon.
float closestPointOnPolygon(const Kestovar::Vector2& point, const std::vector<Kestovar::Vector2>& polygon,
                            Kestovar::Vector2& closest, Kestovar::Vector2& normal, int& edge, float& t);

// The nearest crossing of the segment from-to with an edge of the polygon
// that lies strictly nearer than `distance` (measured from `from`): updates
// distance, point and the edge's unit left normal, and returns true.
bool segmentHitsPolygon(const Kestovar::Vector2& from, const Kestovar::Vector2& to,
                        const std::vector<Kestovar::Vector2>& polygon, float& distance, Kestovar::Vector2& point,
                        Kestovar::Vector2& normal);

// The vertex normal: the left normal of the sum of the unit incoming and
// outgoing edge directions.
Kestovar::Vector2 pointNormal(const std::vector<Kestovar::Vector2>& polygon, int point);

// Puts a particle (Verlet pair) that entered a shape back on its surface at
// `closest`. Moving into the surface, it keeps its tangential motion and
// `normalKept` of the rebound along the normal; moving away, its motion is
// left alone.
void bounceOffSurface(Kestovar::Vector2& position, Kestovar::Vector2& previousPosition,
                      const Kestovar::Vector2& closest, const Kestovar::Vector2& normal, float normalKept = 0.05f);

} // namespace GameKit::ObjectShapes
