/*
 * Keeps a local position, scale and angle for each node and derives the world values from the
 * chain of parents. World values are cached and computed on demand: setters raise dirty flags on
 * the node and its descendants, and the getters recompute a flagged value from the parent and
 * clear the flag. A change to a local value must therefore raise the flags for everything that
 * depends on it, or the getters keep returning old results.
 */
#include "SceneGraph/Node.h"

#include <cmath>

namespace Kestovar
{

Node::Node() : PCSNode("defaultNode", -1) {}

Node::Node(const std::string& name, int tag) : PCSNode(name, tag) {}

Node::Node(const Node& other)
    : PCSNode(other), mLocalPosition(other.mLocalPosition), mLocalScale(other.mLocalScale),
      mWorldPosition(other.mWorldPosition), mWorldScale(other.mWorldScale), mLocalAngle(other.mLocalAngle),
      mWorldAngle(other.mWorldAngle), mWorldPosDirty(other.mWorldPosDirty), mWorldScaleDirty(other.mWorldScaleDirty),
      mWorldAngleDirty(other.mWorldAngleDirty)
{
}

Node& Node::operator=(const Node& other)
{
    if (this == &other)
    {
        return *this;
    }
    PCSNode::operator=(other);
    mLocalPosition = other.mLocalPosition;
    mLocalScale = other.mLocalScale;
    mWorldPosition = other.mWorldPosition;
    mWorldScale = other.mWorldScale;
    mLocalAngle = other.mLocalAngle;
    mWorldAngle = other.mWorldAngle;
    mWorldPosDirty = other.mWorldPosDirty;
    mWorldScaleDirty = other.mWorldScaleDirty;
    mWorldAngleDirty = other.mWorldAngleDirty;
    return *this;
}

Node::~Node() = default;

void Node::setLocalPosition(const Vector2& position)
{
    mLocalPosition = position;
    setWorldPosDirty(true);
}

void Node::applyPositionOffset(const Vector2& offset)
{
    mLocalPosition += offset;
    setWorldPosDirty(true);
}

// Scaling a node moves its descendants but not the node itself, whose world position depends on
// the parent's scale. So its own scale flag is raised, and both position and scale flags below it.
void Node::setLocalScale(const Vector2& scale)
{
    mLocalScale = scale;
    mWorldScaleDirty = true;
    markDescendants(true, true, false, true);
}

void Node::applyScaleOffset(const Vector2& offset)
{
    mLocalScale += offset;
    mWorldScaleDirty = true;
    markDescendants(true, true, false, true);
}

// As with scale, turning a node swings its descendants around it, so their positions become stale
// along with their angles, while its own position stays valid.
void Node::setLocalAngle(const float& angle)
{
    mLocalAngle = angle;
    mWorldAngleDirty = true;
    markDescendants(true, false, true, true);
}

void Node::applyAngleOffset(const float& offset)
{
    mLocalAngle += offset;
    mWorldAngleDirty = true;
    markDescendants(true, false, true, true);
}

// Passes the given value down the subtree, so false clears the position flags of all descendants
// as well.
void Node::setWorldPosDirty(bool dirty)
{
    mWorldPosDirty = dirty;
    markDescendants(true, false, false, dirty);
}

void Node::setWorldScaleDirty(bool dirty)
{
    mWorldScaleDirty = dirty;
    markDescendants(false, true, false, dirty);
}

void Node::setWorldAngleDirty(bool dirty)
{
    mWorldAngleDirty = dirty;
    markDescendants(false, false, true, dirty);
}

// Writes the given value to the selected flags of the whole subtree. It does not stop at nodes
// that are already dirty, and it recurses one call deeper for each tree level.
void Node::markDescendants(bool position, bool scale, bool angle, bool value)
{
    for (PCSNode* child = mFirstChild; child; child = child->getNextSibling())
    {
        // The cast is unchecked, so every child of a Node must itself be a Node.
        Node* node = static_cast<Node*>(child);
        if (position)
        {
            node->mWorldPosDirty = value;
        }
        if (scale)
        {
            node->mWorldScaleDirty = value;
        }
        if (angle)
        {
            node->mWorldAngleDirty = value;
        }
        node->markDescendants(position, scale, angle, value);
    }
}

// Takes the angle in radians; a quarter turn maps (1, 0) to about (0, 1).
Vector2 Node::rotate(const Vector2& v, float angle)
{
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Clean nodes answer from the cache, so the climb ends at the first ancestor whose scale is not
// dirty. A node without a parent uses (1, 1) as the parent scale.
Vector2 Node::getWorldScale() const
{
    if (mWorldScaleDirty)
    {
        const Vector2 parentScale = mParent ? parentNode()->getWorldScale() : Vector2(1.0f, 1.0f);
        mWorldScale = parentScale * mLocalScale;
        mWorldScaleDirty = false;
    }
    return mWorldScale;
}

float Node::getWorldAngle() const
{
    if (mWorldAngleDirty)
    {
        const float parentAngle = mParent ? parentNode()->getWorldAngle() : 0.0f;
        mWorldAngle = parentAngle + mLocalAngle;
        mWorldAngleDirty = false;
    }
    return mWorldAngle;
}

// The parent's scale and rotation act on the local position before the parent's position is added.
// With a parent at (10, 0), scale (2, 2) and angle 0, a local position of (3, 4) becomes (16, 8).
Vector2 Node::getWorldPosition() const
{
    if (mWorldPosDirty)
    {
        Vector2 parentPosition(0.0f, 0.0f);
        Vector2 parentScale(1.0f, 1.0f);
        float parentAngle = 0.0f;
        if (mParent)
        {
            const Node* parent = parentNode();
            parentPosition = parent->getWorldPosition();
            parentScale = parent->getWorldScale();
            parentAngle = parent->getWorldAngle();
        }
        mWorldPosition = parentPosition + rotate(mLocalPosition * parentScale, parentAngle);
        mWorldPosDirty = false;
    }
    return mWorldPosition;
}

// Treats the input as a direction: it is scaled and rotated, but the node's position is not added.
Vector2 Node::transformVector(const Vector2& vector) const
{
    return rotate(vector * getWorldScale(), getWorldAngle());
}

Vector2 Node::transformPoint(const Vector2& point) const
{
    return rotate(point * getWorldScale(), getWorldAngle()) + getWorldPosition();
}

// With position (10, 0), scale (2, 4) and angle 0, the world point (12, 4) maps back to (1, 1).
Vector2 Node::inverseTransformPoint(const Vector2& point) const
{
    const Vector2 scale = getWorldScale();
    // Stays zero when either axis of the scale is nearly 0, since such a scale cannot be undone;
    // the result is then the origin instead of a division by almost zero.
    Vector2 inverseScale(0.0f, 0.0f);
    if (!(std::fabs(scale.x) <= 0.00001f || std::fabs(scale.y) < 0.00001f))
    {
        inverseScale = Vector2(1.0f / scale.x, 1.0f / scale.y);
    }
    // The exact inverse of transformPoint: undo the offset, then the rotation,
    // then the scale (dividing before rotating back would be wrong for a
    // rotated node with unequal x and y scales).
    return rotate(point - getWorldPosition(), -getWorldAngle()) * inverseScale;
}

} // namespace Kestovar
