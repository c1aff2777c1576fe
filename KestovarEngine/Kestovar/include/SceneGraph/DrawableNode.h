#pragma once

#include "SceneGraph/Node.h"

#include <string>

namespace Kestovar
{

class SpriteBatch;

// A node that draws itself into a sprite batch on its layer.
class DrawableNode : public Node
{
public:
    DrawableNode();
    DrawableNode(const std::string& name, int tag);
    DrawableNode(const DrawableNode& other);
    // The Node assignment plus the layer; keeps this node's name.
    DrawableNode& operator=(const DrawableNode& other);
    ~DrawableNode() override;

    virtual void setLayer(int layer) { mLayer = layer; }
    virtual void draw(SpriteBatch* batch) = 0;

    int getLayer() const { return mLayer; }

protected:
    int mLayer = 0;
};

} // namespace Kestovar
