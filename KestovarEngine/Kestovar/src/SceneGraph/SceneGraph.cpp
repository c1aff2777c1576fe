/*
 * Owns a tree of nodes under a root created with the object, and deletes that whole tree on
 * destruction. Nodes attached below the root must therefore not be deleted separately while they
 * are still linked. Lookups by name search from the root.
 */
#include "SceneGraph/SceneGraph.h"

#include "Utilities/Logger.h"

#include <cstring>

namespace Kestovar
{

SceneGraph::SceneGraph() : mRoot(new Node("Root", -1))
{
    setName("Scene_Graph");
}

SceneGraph::~SceneGraph()
{
    PCSNode::deleteNodeAndChildrenFromTree(mRoot);
}

PCSNode* SceneGraph::getNodeByName(const std::string& name) const
{
    return PCSNode::getNodeFromTree(mRoot, name);
}

void SceneGraph::setName(const std::string& name)
{
    size_t length = name.size();
    if (length >= SCENE_GRAPH_NAME_LENGTH)
    {
        Logger::printf("Kestovar", Logger::Error, "scene graph name '%s' is longer than %d characters; cut short\n",
                       name.c_str(), SCENE_GRAPH_NAME_LENGTH - 1);
        length = SCENE_GRAPH_NAME_LENGTH - 1;
    }
    std::memcpy(mName, name.data(), length);
    mName[length] = '\0';
}

} // namespace Kestovar
