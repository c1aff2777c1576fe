/*
 * Checks the linked tree under the scene graph: adding, removing, searching, counting and freeing
 * nodes, and what a drawable node copies. A parent points to its first child and each child to its
 * next sibling; new children go to the front, so the chain runs in the reverse of the order of
 * adding. Tests on links use nodes on the stack, while those on freeing use heap nodes that count
 * their own destruction.
 */
#include "SceneGraph/DrawableNode.h"
#include "SceneGraph/SceneGraph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kestovar;

namespace
{

// Counts destructions so tests can see that a subtree was freed whole.
class CountedNode : public Node
{
public:
    explicit CountedNode(const std::string& name, int* deaths = nullptr) : Node(name, -1), mDeaths(deaths) {}
    ~CountedNode() override
    {
        if (mDeaths)
        {
            ++*mDeaths;
        }
    }

private:
    // Borrowed, and may be null for a node that is not counted. The counter has to outlive the
    // node, because the destructor writes to it.
    int* mDeaths;
};

// The empty draw lets tests build a drawable node without a renderer. Copying and assigning use
// the implicit members, which call those of DrawableNode.
class TestDrawable : public DrawableNode
{
public:
    using DrawableNode::DrawableNode;
    void draw(SpriteBatch*) override {}
};

// Follows the chain from the first child and checks on the way that each node points back to the
// parent, so a caller tests both directions of the links at once.
std::vector<std::string> childNames(const PCSNode& parent)
{
    std::vector<std::string> names;
    for (PCSNode* child = parent.getFirstChild(); child; child = child->getNextSibling())
    {
        names.push_back(child->getName());
        EXPECT_EQ(child->getParent(), &parent);
    }
    return names;
}

TEST(PCSNode, ChildrenArePrependedAndRemovalKeepsTheChainInOrder)
{
    struct Case
    {
        const char* remove;
        std::vector<std::string> left;
    };
    // Children added a, b, c, d: the chain is d, c, b, a.
    const Case cases[] = {
        {"d", {"c", "b", "a"}}, // first in chain
        {"b", {"d", "c", "a"}}, // middle
        {"a", {"d", "c", "b"}}, // last
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.remove);
        Node parent("parent", -1);
        Node a("a", 1), b("b", 2), cc("c", 3), d("d", 4);
        Node grandchild("g", 5);
        for (Node* n : {&a, &b, &cc, &d})
        {
            parent.addChild(n);
        }
        EXPECT_EQ(childNames(parent), (std::vector<std::string>{"d", "c", "b", "a"}));

        PCSNode* target = PCSNode::getNodeFromTree(&parent, c.remove);
        // Ends the test if the search fails, as the lines below dereference the pointer.
        ASSERT_NE(target, nullptr);
        target->addChild(&grandchild);
        EXPECT_EQ(parent.removeChild(target), target);
        EXPECT_EQ(childNames(parent), c.left);
        EXPECT_EQ(target->getParent(), nullptr);
        EXPECT_EQ(target->getNextSibling(), nullptr);
        EXPECT_EQ(target->getFirstChild(), &grandchild) << "the removed node keeps its own children";
    }
}

TEST(PCSNode, RemovingANodeThatIsNotAChildChangesNothing)
{
    Node parent("parent", -1), other("other", -1), child("child", -1), stranger("stranger", -1);
    parent.addChild(&child);
    other.addChild(&stranger);
    // A node under another parent and a null pointer both give null, and the stranger stays where
    // it was.
    EXPECT_EQ(parent.removeChild(&stranger), nullptr);
    EXPECT_EQ(parent.removeChild(nullptr), nullptr);
    EXPECT_EQ(stranger.getParent(), &other);
    EXPECT_EQ(childNames(parent), std::vector<std::string>{"child"});
}

TEST(PCSNode, NameSearchIsDepthFirstAndCoversLaterSiblings)
{
    // root
    //  +- x1 (first added, so last in the chain) -- child "dup" (deep)
    //  +- x2 -- child "leaf"
    //  +- dup (last added, so first in the chain)
    Node root("root", -1), x1("x1", -1), x2("x2", -1), dupTop("dup", 7), dupDeep("dup", 8), leaf("leaf", -1);
    // Because children are prepended, the search order is root, the top dup, x2, leaf, the
    // long-named node, x1 and the deep dup.
    root.addChild(&x1);
    root.addChild(&x2);
    root.addChild(&dupTop);
    x1.addChild(&dupDeep);
    x2.addChild(&leaf);

    const std::string longName(60, 'n');
    Node longNamed(longName, 9);
    leaf.addChild(&longNamed);

    struct Case
    {
        PCSNode* start;
        std::string wanted;
        PCSNode* found;
    };
    const Case cases[] = {
        {&root, "root", &root},
        {&root, "dup", &dupTop}, // first in pre-order
        {&root, "leaf", &leaf},
        {&root, "missing", nullptr},
        {&root, "", nullptr},
        {&x2, "dup", &dupDeep},        // the start's later sibling x1 is searched too
        {&leaf, "dup", nullptr},       // leaf has no siblings: only its own subtree
        {&root, longName, &longNamed}, // both sides cut to 47 characters
        {&root, longName.substr(0, 47), &longNamed},
        {&root, longName.substr(0, 46), nullptr},
        {&root, "lea", nullptr}, // a prefix is not a match
        {nullptr, "root", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.wanted);
        // Compares addresses rather than names, since two nodes are called dup and only one of
        // them is the right answer.
        EXPECT_EQ(PCSNode::getNodeFromTree(c.start, c.wanted), c.found);
    }
    EXPECT_EQ(std::string(longNamed.getName()), longName.substr(0, 47));
}

TEST(PCSNode, TreeSizeCountsTheSubtreeOnly)
{
    Node root("root", -1), a("a", -1), b("b", -1), b1("b1", -1), b2("b2", -1), b3("b3", -1);
    EXPECT_EQ(PCSNode::getTreeSize(&root), 1);
    root.addChild(&a);
    root.addChild(&b);
    b.addChild(&b1);
    b.addChild(&b2);
    b.addChild(&b3);
    EXPECT_EQ(PCSNode::getTreeSize(&root), 6);
    // b was added last, so a follows it in the chain; the 4 is b with its three children and
    // leaves a out.
    EXPECT_EQ(PCSNode::getTreeSize(&b), 4);
    EXPECT_EQ(PCSNode::getTreeSize(&a), 1) << "a's later sibling is not counted";
    // Nothing is checked about the printed text; the call only has to get through a tree with both
    // depth and siblings.
    PCSNode::printTree(&root);
}

TEST(PCSNode, DeletingASubtreeUnlinksItAndFreesEveryNode)
{
    int deaths = 0;
    Node root("root", -1);
    Node keep("keep", -1);
    // On the heap, since the tree deletes it. The root and keep live on the stack and must stay
    // out of the deleted subtree.
    auto* doomed = new CountedNode("doomed", &deaths);
    root.addChild(&keep);
    root.addChild(doomed);
    // Two levels below, with sibling chains at each level.
    for (int i = 0; i < 3; ++i)
    {
        auto* child = new CountedNode("c" + std::to_string(i), &deaths);
        doomed->addChild(child);
        for (int j = 0; j < 2; ++j)
        {
            child->addChild(new CountedNode("g", &deaths));
        }
    }
    PCSNode::deleteNodeAndChildrenFromTree(doomed);
    // One doomed node, three children and two grandchildren under each: 1 + 3 + 6 = 10.
    EXPECT_EQ(deaths, 10);
    EXPECT_EQ(childNames(root), std::vector<std::string>{"keep"});
}

TEST(SceneGraph, StartsWithARootAndFreesItsTree)
{
    int deaths = 0;
    {
        // The inner block ends the graph's life before the deaths are counted, so its destructor
        // must have freed both the button and the label below it.
        SceneGraph graph;
        EXPECT_STREQ(graph.getName(), "Scene_Graph");
        EXPECT_EQ(graph.getNodeByName("Root"), graph.getRoot());
        EXPECT_EQ(graph.getRoot()->getTag(), -1);
        EXPECT_EQ(PCSNode::getTreeSize(graph.getRoot()), 1);

        auto* button = new CountedNode("button", &deaths);
        graph.getRoot()->addChild(button);
        button->addChild(new CountedNode("label", &deaths));
        EXPECT_EQ(graph.getNodeByName("label")->getParent(), button);
        EXPECT_EQ(PCSNode::getTreeSize(graph.getRoot()), 3);

        graph.setName("Menu");
        EXPECT_STREQ(graph.getName(), "Menu");
        graph.setName(std::string(40, 'm'));
        // The graph's name is cut to 27 characters, a shorter limit than the 47 of a node.
        EXPECT_EQ(std::string(graph.getName()), std::string(27, 'm'));
    }
    EXPECT_EQ(deaths, 2);
}

TEST(DrawableNode, CopiesTransformAndLayerButNotTheName)
{
    TestDrawable source("source", 3);
    source.setLocalPosition({4.0f, 5.0f});
    source.setLocalScale({2.0f, 3.0f});
    source.setLocalAngle(0.5f);
    source.setLayer(7);

    TestDrawable target("target", 1);
    // Assignment takes the tag, layer and local transform, and the world values read below follow
    // from these. The target keeps the name it was built with.
    target = source;
    EXPECT_STREQ(target.getName(), "target");
    EXPECT_EQ(target.getTag(), 3);
    EXPECT_EQ(target.getLayer(), 7);
    EXPECT_EQ(target.getLocalPosition(), Vector2(4.0f, 5.0f));
    EXPECT_EQ(target.getLocalScale(), Vector2(2.0f, 3.0f));
    EXPECT_EQ(target.getLocalAngle(), 0.5f);
    EXPECT_EQ(target.getWorldPosition(), Vector2(4.0f, 5.0f));

    TestDrawable copy(source);
    // A copy has no earlier name to keep, so its name is empty rather than the source's or the
    // default one.
    EXPECT_STREQ(copy.getName(), "");
    EXPECT_EQ(copy.getLayer(), 7);
    EXPECT_EQ(copy.getWorldScale(), Vector2(2.0f, 3.0f));

    TestDrawable fresh;
    EXPECT_STREQ(fresh.getName(), "defaultNode");
    EXPECT_EQ(fresh.getTag(), -1);
    EXPECT_EQ(fresh.getLayer(), 0);
}

} // namespace
