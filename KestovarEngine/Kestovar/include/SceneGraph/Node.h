#pragma once

#include "SceneGraph/PCSNode.h"
#include "Utilities/Vector2.h"

#include <string>

namespace Kestovar
{

// A tree node with a local position, scale and angle (radians) and cached
// world values. Setters only mark caches dirty; each world getter recomputes
// its own value on demand. A node's own scale and angle do not move it: they
// act on its children. The parent of a Node is always a Node.
class Node : public PCSNode
{
public:
    Node();
    Node(const std::string& name, int tag);
    // Copies links, tag, transform, caches and flags; the name starts empty.
    Node(const Node& other);
    // Copies links, tag, transform, caches and flags; keeps this node's name.
    Node& operator=(const Node& other);
    ~Node() override;

    // Overrides call these first, then keep their own state in step.
    virtual void setLocalPosition(const Vector2& position);
    virtual void setLocalScale(const Vector2& scale);
    virtual void setLocalAngle(const float& angle);
    virtual void applyPositionOffset(const Vector2& offset);
    virtual void applyScaleOffset(const Vector2& offset);
    virtual void applyAngleOffset(const float& offset);

    // Set the flag of this node and of every descendant.
    void setWorldPosDirty(bool dirty);
    void setWorldScaleDirty(bool dirty);
    void setWorldAngleDirty(bool dirty);

    Vector2 getWorldPosition() const;
    Vector2 getWorldScale() const;
    float getWorldAngle() const;

    // Local direction to world: scaled by the world scale, then rotated.
    Vector2 transformVector(const Vector2& vector) const;
    // Local point to world: scaled, rotated, then offset by the world position.
    Vector2 transformPoint(const Vector2& point) const;
    // World point to local; (0, 0) when the world scale is degenerate.
    Vector2 inverseTransformPoint(const Vector2& point) const;

    const Vector2& getLocalPosition() const { return mLocalPosition; }
    const Vector2& getLocalScale() const { return mLocalScale; }
    float getLocalAngle() const { return mLocalAngle; }

    // (x·cos a − y·sin a, x·sin a + y·cos a) with sine and cosine taken in
    // double precision.
    static Vector2 rotate(const Vector2& v, float angle);

protected:
    Vector2 mLocalPosition{0.0f, 0.0f};
    Vector2 mLocalScale{1.0f, 1.0f};
    mutable Vector2 mWorldPosition{0.0f, 0.0f};
    mutable Vector2 mWorldScale{1.0f, 1.0f};
    float mLocalAngle = 0.0f;
    mutable float mWorldAngle = 0.0f;
    mutable bool mWorldPosDirty = false;
    mutable bool mWorldScaleDirty = false;
    mutable bool mWorldAngleDirty = false;

private:
    const Node* parentNode() const { return static_cast<const Node*>(mParent); }
    // Marks the chosen flags of every descendant (not of this node).
    void markDescendants(bool position, bool scale, bool angle, bool value);
};

} // namespace Kestovar
