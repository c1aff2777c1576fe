/*
 * Extends Node with a layer value that copy construction and assignment carry along with the state
 * that Node itself copies.
 */
#include "SceneGraph/DrawableNode.h"

namespace Kestovar
{

DrawableNode::DrawableNode() : Node() {}

DrawableNode::DrawableNode(const std::string& name, int tag) : Node(name, tag) {}

DrawableNode::DrawableNode(const DrawableNode& other) : Node(other), mLayer(other.mLayer) {}

DrawableNode& DrawableNode::operator=(const DrawableNode& other)
{
    Node::operator=(other);
    mLayer = other.mLayer;
    return *this;
}

DrawableNode::~DrawableNode() = default;

} // namespace Kestovar
