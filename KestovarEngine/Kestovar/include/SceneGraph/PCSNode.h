#pragma once

#include <string>

namespace Kestovar
{

// A node of a parent / first-child / next-sibling tree with an inline name
// and an integer tag. Children are prepended, so a parent's chain runs from
// the newest child to the oldest. Destroying a node neither unlinks it nor
// frees its children: trees are freed with deleteNodeAndChildrenFromTree.
class PCSNode
{
public:
    static constexpr int NODE_NAME_LENGTH = 48;

    PCSNode();
    PCSNode(const std::string& name, int tag);
    virtual ~PCSNode();

    // Names longer than 47 characters are cut to 47 (and logged).
    void setName(const std::string& name);
    const char* getName() const { return mName; }

    PCSNode* getParent() const { return mParent; }
    PCSNode* getFirstChild() const { return mFirstChild; }
    PCSNode* getNextSibling() const { return mNextSibling; }
    int getTag() const { return mTag; }
    void setTag(int tag) { mTag = tag; }

    // Prepends the child. The child must not be linked to another parent.
    void addChild(PCSNode* child)
    {
        child->mNextSibling = mFirstChild;
        child->mParent = this;
        mFirstChild = child;
    }

    // Unlinks a child of this node and returns it (with its own children
    // still attached); null, and no change, when it is not a child of this.
    PCSNode* removeChild(PCSNode* child);

    static PCSNode* getNodeFromTree(PCSNode* start, const std::string& name);
    // Pre-order search from start, covering start's later siblings too.
    static PCSNode* _depthFirstNameSearch(PCSNode* start, const std::string& name);
    static void deleteNodeAndChildrenFromTree(PCSNode* node);
    // Deletes node's descendants, its later siblings (with theirs) and node.
    static void _recursiveDelete(PCSNode* node);
    // Nodes in the subtree rooted at start, start included.
    static int getTreeSize(PCSNode* start);
    static void printTree(PCSNode* start);

protected:
    // Copies the links and the tag; the copy's name starts empty.
    PCSNode(const PCSNode& other);
    // Copies the links and the tag; keeps this node's name.
    PCSNode& operator=(const PCSNode& other);

    PCSNode* mParent = nullptr;
    PCSNode* mFirstChild = nullptr;
    PCSNode* mNextSibling = nullptr;
    int mTag = -1;
    char mName[NODE_NAME_LENGTH] = {};
};

} // namespace Kestovar
