#pragma once

#include "SceneGraph/Node.h"

#include <string>

namespace Kestovar
{

// A named tree with an owned root node ("Root", tag -1). Owners attach their
// nodes below the root; the graph frees the whole tree when it dies.
class SceneGraph
{
public:
    static constexpr int SCENE_GRAPH_NAME_LENGTH = 28;

    SceneGraph();
    ~SceneGraph();
    SceneGraph(const SceneGraph&) = delete;
    SceneGraph& operator=(const SceneGraph&) = delete;

    PCSNode* getNodeByName(const std::string& name) const;
    // Names longer than 27 characters are cut to 27 (and logged).
    void setName(const std::string& name);
    const char* getName() const { return mName; }
    Node* getRoot() const { return mRoot; }

private:
    Node* mRoot;
    char mName[SCENE_GRAPH_NAME_LENGTH] = {};
};

} // namespace Kestovar
