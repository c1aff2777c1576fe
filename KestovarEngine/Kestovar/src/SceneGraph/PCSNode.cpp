/*
 * Keeps a tree in which each node points to its parent, its first child and its next sibling, so a
 * child list is a singly linked chain. The static functions work on a whole tree from a start
 * node: name search, deletion, counting and printing. Deleting a tree frees its nodes with delete,
 * so they must come from new. The destructor alone leaves children untouched.
 */
#include "SceneGraph/PCSNode.h"

#include "Utilities/Logger.h"

#include <cstring>
#include <deque>
#include <vector>

namespace Kestovar
{

PCSNode::PCSNode() = default;

PCSNode::PCSNode(const std::string& name, int tag) : mTag(tag)
{
    setName(name);
}

PCSNode::~PCSNode() = default;

PCSNode::PCSNode(const PCSNode& other)
    : mParent(other.mParent), mFirstChild(other.mFirstChild), mNextSibling(other.mNextSibling), mTag(other.mTag)
{
}

PCSNode& PCSNode::operator=(const PCSNode& other)
{
    mParent = other.mParent;
    mFirstChild = other.mFirstChild;
    mNextSibling = other.mNextSibling;
    mTag = other.mTag;
    return *this;
}

// Stores at most NODE_NAME_LENGTH - 1 characters and a terminator; a longer name is logged and
// cut.
void PCSNode::setName(const std::string& name)
{
    size_t length = name.size();
    if (length >= NODE_NAME_LENGTH)
    {
        Logger::printf("Kestovar", Logger::Error, "node name '%s' is longer than %d characters; cut short\n",
                       name.c_str(), NODE_NAME_LENGTH - 1);
        length = NODE_NAME_LENGTH - 1;
    }
    std::memcpy(mName, name.data(), length);
    mName[length] = '\0';
    mName[NODE_NAME_LENGTH - 1] = '\0';
}

// Unlinks a direct child and returns it, still holding its own children; nothing is deleted. Null,
// or a node with another parent, yields null and changes nothing.
PCSNode* PCSNode::removeChild(PCSNode* child)
{
    if (!child || child->mParent != this)
    {
        return nullptr;
    }
    if (mFirstChild == child)
    {
        mFirstChild = child->mNextSibling;
    }
    else
    {
        // Siblings have no back links, so the one before the child has to be found by walking the
        // chain.
        PCSNode* previous = mFirstChild;
        while (previous && previous->mNextSibling != child)
        {
            previous = previous->mNextSibling;
        }
        if (previous)
        {
            previous->mNextSibling = child->mNextSibling;
        }
    }
    // Cleared so that a search or deletion starting at the removed node does not run on into its
    // former siblings.
    child->mNextSibling = nullptr;
    child->mParent = nullptr;
    return child;
}

PCSNode* PCSNode::getNodeFromTree(PCSNode* start, const std::string& name)
{
    return _depthFirstNameSearch(start, name);
}

// Visits a node, then its children, then its next sibling, and returns the first match when names
// repeat. If A has children B and C, and B has a child D, the order is A, B, D, C. Siblings that
// follow the start node are searched too.
PCSNode* PCSNode::_depthFirstNameSearch(PCSNode* start, const std::string& name)
{
    if (!start)
    {
        return nullptr;
    }
    std::vector<PCSNode*> stack;
    stack.push_back(start);
    while (!stack.empty())
    {
        PCSNode* node = stack.back();
        stack.pop_back();
        // Names are stored cut to 47 characters, so only those are compared.
        if (std::strncmp(node->mName, name.c_str(), NODE_NAME_LENGTH - 1) == 0)
        {
            return node;
        }
        if (node->mNextSibling)
        {
            stack.push_back(node->mNextSibling);
        }
        // Pushed after the sibling, so it is popped first and the search goes down before it goes
        // sideways.
        if (node->mFirstChild)
        {
            stack.push_back(node->mFirstChild);
        }
    }
    return nullptr;
}

// Detaches the node first, so its parent keeps no pointer to freed memory and its siblings stay in
// place. Then the descendants go, and the node itself last.
void PCSNode::deleteNodeAndChildrenFromTree(PCSNode* node)
{
    if (!node)
    {
        return;
    }
    if (node->mParent)
    {
        node->mParent->removeChild(node);
    }
    if (node->mFirstChild)
    {
        _recursiveDelete(node->mFirstChild);
        node->mFirstChild = nullptr;
    }
    delete node;
}

void PCSNode::_recursiveDelete(PCSNode* node)
{
    // Walks the sibling chain iteratively and recurses only into children,
    // so long chains of siblings do not deepen the stack.
    while (node)
    {
        // Read before the delete, as the link is lost with the node.
        PCSNode* next = node->mNextSibling;
        if (node->mFirstChild)
        {
            _recursiveDelete(node->mFirstChild);
        }
        delete node;
        node = next;
    }
}

// Counts the start node and its descendants level by level, but not the start node's siblings.
int PCSNode::getTreeSize(PCSNode* start)
{
    if (!start)
    {
        return 0;
    }
    int count = 0;
    std::deque<PCSNode*> queue;
    queue.push_back(start);
    while (!queue.empty())
    {
        PCSNode* node = queue.front();
        queue.pop_front();
        ++count;
        for (PCSNode* child = node->mFirstChild; child; child = child->mNextSibling)
        {
            queue.push_back(child);
        }
    }
    return count;
}

// Logs one line per node, level by level, each listing the node's direct children.
void PCSNode::printTree(PCSNode* start)
{
    if (!start)
    {
        return;
    }
    std::deque<PCSNode*> queue;
    queue.push_back(start);
    std::string line;
    while (!queue.empty())
    {
        PCSNode* node = queue.front();
        queue.pop_front();
        line = "Node: [";
        line += node->mName;
        line += "] Children: ";
        for (PCSNode* child = node->mFirstChild; child; child = child->mNextSibling)
        {
            line += "Node: [";
            line += child->mName;
            line += "], ";
            queue.push_back(child);
        }
        // The text goes through "%s", so a percent sign in a node name is not taken as a format.
        Logger::printf("Kestovar", Logger::Info, "%s\n", line.c_str());
    }
}

} // namespace Kestovar
