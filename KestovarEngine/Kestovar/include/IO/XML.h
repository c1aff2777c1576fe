#pragma once

// XML reading for content files: static helpers over raw libxml2 nodes, and an
// owning document wrapper with iterators that skip text nodes.

#include <cstddef>
#include <string>

#include <libxml/tree.h>

namespace Kestovar
{

class Property;
class PropertyList;

class XML
{
public:
    // Parses the bytes (whitespace text nodes are kept) and checks the root
    // element's name. Returns the root, or null when the bytes are not XML, have
    // no root or a root of another name; in that case the document is freed and
    // `docOut` is null. On success the caller frees `docOut` with xmlFreeDoc.
    // A `documentName` (the path the bytes came from) becomes the document's
    // URL, which `ContentReader` uses to name the file in its log lines.
    static xmlNodePtr loadDocMemory(const char* buffer, std::size_t length, const std::string& rootName,
                                    xmlDocPtr& docOut, const std::string& documentName = std::string());

    // First node strictly below `node` named `name`, depth first (a node before
    // its children, its children before its later siblings); null when none.
    static xmlNodePtr getNode(xmlNodePtr node, const std::string& name);

    // True for "true", "True", "TRUE", "yes", "Yes", "YES"; false otherwise,
    // including when the attribute is missing.
    static bool parseBool(xmlNodePtr node, const std::string& attributeName);

    // "16:9" gives 16/9 (a missing part counts as 1); otherwise the text as a
    // float (0 when unreadable). A zero height gives 0.
    static float parseAspectRatio(xmlNodePtr node, const std::string& attributeName);

    // Reads every "Property" child's "name"/"value" pair into the list as string
    // properties; later elements win. Elements lacking either attribute are skipped.
    static void parsePropertyList(xmlNodePtr node, PropertyList& list);

    // Adds an element `elementName` under `parent` holding one "Property" child
    // per entry, in key order. Returns the new element.
    static xmlNodePtr newPropertyList(xmlNodePtr parent, const PropertyList& list, const std::string& elementName);

    // The attribute's text, or false when the node has no such attribute.
    static bool getAttributeText(xmlNodePtr node, const char* attributeName, std::string& out);
};

class XMLDocument
{
public:
    class NamedIterator;

    class Iterator
    {
    public:
        explicit Iterator(xmlNodePtr node = nullptr);

        Iterator& operator++();
        Iterator operator++(int);
        Iterator& operator=(const Iterator& other) = default;
        Iterator(const Iterator& other) = default;

        bool isAtEnd() const { return mCurrentNode == nullptr; }
        xmlNodePtr getNode() const { return mCurrentNode; }

        std::string getNodeName() const;
        Iterator getChildIterator() const;
        NamedIterator getChildNamedIterator(const std::string& name) const;
        bool getAttribute(const std::string& attributeName, Property& out) const;

    protected:
        xmlNodePtr mCurrentNode;
        [[maybe_unused]] xmlNodePtr mStartNode;
    };

    class NamedIterator
    {
    public:
        NamedIterator(xmlNodePtr node, const std::string& name);

        NamedIterator& operator++();
        NamedIterator operator++(int);

        bool isAtEnd() const { return mCurrentNode == nullptr; }
        xmlNodePtr getNode() const { return mCurrentNode; }

        Iterator getChildIterator() const;
        NamedIterator getChildNamedIterator(const std::string& name) const;
        bool getAttribute(const std::string& attributeName, Property& out) const;

    private:
        void step();

        xmlNodePtr mCurrentNode;
        [[maybe_unused]] xmlNodePtr mStartNode;
        std::string mName;
    };

    class AttributeIterator
    {
    public:
        explicit AttributeIterator(xmlNodePtr node);

        AttributeIterator& operator++();
        AttributeIterator operator++(int);

        bool isAtEnd() const { return mCurrentAttribute == nullptr; }
        std::string getName() const;
        Property getValue() const;

    private:
        xmlAttrPtr mCurrentAttribute;
        [[maybe_unused]] xmlAttrPtr mFirstAttribute;
    };

    // The buffer is not kept: the caller may free it right after construction.
    XMLDocument(const char* buffer, std::size_t length, const std::string& rootName);
    ~XMLDocument();

    XMLDocument(const XMLDocument&) = delete;
    XMLDocument& operator=(const XMLDocument&) = delete;

    bool isLoaded() const { return mXMLDocument != nullptr; }
    xmlNodePtr getRootNode() const { return mRootNode; }

    Iterator getRootIterator() const;
    // First element of that name anywhere below the root (root excluded).
    Iterator getIteratorTo(const std::string& name) const;

    xmlDocPtr mXMLDocument;

private:
    void _buildXMLObject(const char* buffer, std::size_t length, const std::string& rootName);

    xmlNodePtr mRootNode;
};

} // namespace Kestovar
