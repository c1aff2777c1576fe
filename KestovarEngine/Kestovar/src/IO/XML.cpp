/*
 * Parses XML held in memory through libxml2 and reads nodes, attributes and property lists from
 * the resulting tree. The XML functions work on raw nodes, and XMLDocument builds on them: it
 * loads a tree, owns it, and hands out iterators over it. The iterators store bare pointers into
 * that tree, so they must not be used after the document is destroyed. A null pointer inside an
 * iterator marks its end, and most accessors assert against it.
 */
#include "IO/XML.h"

#include <cstdio>
#include <string>

#include <libxml/parser.h>

#include "Utilities/Assert.h"
#include "Utilities/Logger.h"
#include "Utilities/PropertyList.h"

namespace Kestovar
{

namespace
{

// Never returns null, so the result can go straight into a format string or a std::string.
const char* nodeName(xmlNodePtr node)
{
    return node->name ? reinterpret_cast<const char*>(node->name) : "";
}

// Compares names exactly, including case; a node without a name matches nothing.
bool nameIs(xmlNodePtr node, const std::string& name)
{
    return node->name && name == reinterpret_cast<const char*>(node->name);
}

// Reports the parser's own reason (with its line) through the logger rather
// than letting libxml2 print to standard error by itself.
void logParseError(xmlParserCtxtPtr ctxt)
{
    // The error is stored inside the parser context, so this has to run before the context is
    // freed.
    const xmlError* error = ctxt ? &ctxt->lastError : nullptr;
    if (error && error->code != XML_ERR_OK && error->message)
    {
        // The parser's message usually ends with a line break of its own;
        // the line gets exactly one, in the same call, so that nothing else
        // is printed between the message and its end.
        std::string message = error->message;
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
            message.pop_back();
        Logger::printf("Kestovar", Logger::Error, "XML parse error at line %d: %s\n", error->line, message.c_str());
    }
}

} // namespace

// On return, either both the root and docOut are set or both are null. On success the caller owns
// the document and releases it with xmlFreeDoc; the root is part of it and must not be freed
// separately.
xmlNodePtr XML::loadDocMemory(const char* buffer, std::size_t length, const std::string& rootName, xmlDocPtr& docOut,
                              const std::string& documentName)
{
    // Initialising is idempotent; the matching global clean-up is deliberately
    // never called, as other threads may be using the library.
    xmlInitParser();
    docOut = nullptr;

    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    // The parser takes the length as an int, so a larger buffer is not parsed at all. Like an
    // empty or null one, it ends in the "no root element" message.
    if (ctxt && buffer && length > 0 && length <= static_cast<std::size_t>(INT32_MAX))
    {
        // NOERROR/NOWARNING only silence libxml2's own printing; the tree is the
        // same as without options (whitespace text nodes stay).
        docOut = xmlCtxtReadMemory(ctxt, buffer, static_cast<int>(length),
                                   documentName.empty() ? nullptr : documentName.c_str(), nullptr,
                                   XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!docOut)
            logParseError(ctxt);
    }
    // The parsed document does not depend on the context and stays valid after it is freed.
    if (ctxt)
        xmlFreeParserCtxt(ctxt);

    xmlNodePtr root = docOut ? xmlDocGetRootElement(docOut) : nullptr;
    if (!root)
    {
        std::printf("ERROR! no root element in XML\n");
        std::fflush(stdout);
    }
    else if (!nameIs(root, rootName))
    {
        std::printf("ERROR! Xml file root(%s) does not match '%s' in XML\n", nodeName(root), rootName.c_str());
        std::fflush(stdout);
        root = nullptr;
    }

    // A document that is well formed but has the wrong root is released here, so a null root never
    // leaves the caller with a tree to free.
    if (!root && docOut)
    {
        xmlFreeDoc(docOut);
        docOut = nullptr;
    }
    return root;
}

// Returns the first match in document order, or null. The starting node itself is not tested: if
// it has children a and c, and a contains b, the order is a, b, c.
xmlNodePtr XML::getNode(xmlNodePtr node, const std::string& name)
{
    if (!node)
        return nullptr;
    // Iterative pre-order walk of the subtree below `node`, so that deeply nested
    // files cannot exhaust the stack.
    xmlNodePtr current = node->children;
    while (current)
    {
        if (nameIs(current, name))
            return current;
        // An entity reference's children belong to the entity declaration, not
        // to this tree: their parent links lead elsewhere, so they are not walked.
        if (current->children && current->type != XML_ENTITY_REF_NODE)
        {
            current = current->children;
            continue;
        }
        // Climbs until a node has a following sibling. Stopping at the starting node keeps the
        // walk from running on into that node's own siblings.
        while (current && current != node && !current->next)
            current = current->parent;
        if (!current || current == node)
            return nullptr;
        current = current->next;
    }
    return nullptr;
}

// False means there is no such attribute, or the node is not an element, and leaves the output
// untouched. An attribute that is present but empty returns true with an empty text.
bool XML::getAttributeText(xmlNodePtr node, const char* attributeName, std::string& out)
{
    if (!node || node->type != XML_ELEMENT_NODE)
        return false;
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(attributeName));
    if (!value)
        return false;
    out = reinterpret_cast<const char*>(value);
    // xmlGetProp returns a newly allocated string, which has to be released with xmlFree once
    // copied.
    xmlFree(value);
    return true;
}

bool XML::parseBool(xmlNodePtr node, const std::string& attributeName)
{
    std::string text;
    if (!getAttributeText(node, attributeName.c_str(), text))
        return false;
    // Only these spellings count as true. Others, such as "1" or "tRUE", give false, and so does a
    // missing attribute, so the caller cannot tell those cases apart.
    static const char* const kTrue[] = {"true", "True", "TRUE", "yes", "Yes", "YES"};
    for (const char* word : kTrue)
    {
        if (text == word)
            return true;
    }
    return false;
}

// Accepts a ratio or a plain number: "16:9" gives about 1.78 and "1.5" gives 1.5. A result of 0
// covers a missing attribute, a zero height and text that does not start with a number.
float XML::parseAspectRatio(xmlNodePtr node, const std::string& attributeName)
{
    std::string text;
    if (!getAttributeText(node, attributeName.c_str(), text))
        return 0.0f;
    if (text.find(':') != std::string::npos)
    {
        // The defaults of 1 stand in for parts that cannot be parsed, so "4:" gives 4 and ":9"
        // gives 1.
        int width = 1;
        int height = 1;
        std::sscanf(text.c_str(), "%d:%d", &width, &height);
        if (height == 0)
        {
            Logger::printf("Kestovar", Logger::Error, "XML::parseAspectRatio - zero height in '%s'\n", text.c_str());
            return 0.0f;
        }
        return static_cast<float>(width) / static_cast<float>(height);
    }
    float value = 0.0f;
    std::sscanf(text.c_str(), "%f", &value);
    return value;
}

// Adds the direct Property children to the list, which is not cleared first; deeper levels are not
// searched.
void XML::parsePropertyList(xmlNodePtr node, PropertyList& list)
{
    if (!node)
        return;
    for (xmlNodePtr child = node->children; child; child = child->next)
    {
        if (child->type != XML_ELEMENT_NODE || !nameIs(child, "Property"))
            continue;
        std::string key;
        std::string value;
        if (!getAttributeText(child, "name", key) || !getAttributeText(child, "value", value))
        {
            Logger::printf("Kestovar", Logger::Warn,
                           "XML::parsePropertyList - Property without name or value at line %ld skipped\n",
                           static_cast<long>(xmlGetLineNo(child)));
            // Only the incomplete entry is dropped; the ones after it are still read.
            continue;
        }
        list.setValueForKey(key, Property(value));
    }
}

// Writes the form that parsePropertyList reads: one Property child per entry, with name and value
// attributes. The new element belongs to the parent's tree and is freed with it. Null comes back
// if the element could not be created.
xmlNodePtr XML::newPropertyList(xmlNodePtr parent, const PropertyList& list, const std::string& elementName)
{
    xmlNodePtr element = xmlNewChild(parent, nullptr, reinterpret_cast<const xmlChar*>(elementName.c_str()), nullptr);
    if (!element)
        return nullptr;
    for (const auto& entry : list)
    {
        xmlNodePtr prop = xmlNewChild(element, nullptr, reinterpret_cast<const xmlChar*>("Property"), nullptr);
        xmlNewProp(prop, reinterpret_cast<const xmlChar*>("name"),
                   reinterpret_cast<const xmlChar*>(entry.first.c_str()));
        xmlNewProp(prop, reinterpret_cast<const xmlChar*>("value"),
                   reinterpret_cast<const xmlChar*>(entry.second.asString().c_str()));
    }
    return element;
}

// ---------------------------------------------------------------------------
// XMLDocument

namespace
{

// libxml2 gives text nodes the name "text", so this passes over the whitespace between elements.
// Comment nodes have another name and are not skipped.
xmlNodePtr skipText(xmlNodePtr node)
{
    while (node && nameIs(node, "text"))
        node = node->next;
    return node;
}

// The node passed in is tested too, so a caller that wants to advance has to pass the next
// sibling.
xmlNodePtr firstNamed(xmlNodePtr node, const std::string& name)
{
    while (node && !nameIs(node, name))
        node = node->next;
    return node;
}

bool readAttribute(xmlNodePtr node, const std::string& attributeName, Property& out)
{
    std::string text;
    if (!XML::getAttributeText(node, attributeName.c_str(), text))
        return false;
    out.setValue(text);
    return true;
}

} // namespace

// Both pointers start as null and stay so if loading fails, after which the iterator getters
// assert.
XMLDocument::XMLDocument(const char* buffer, std::size_t length, const std::string& rootName)
    : mXMLDocument(nullptr), mRootNode(nullptr)
{
    _buildXMLObject(buffer, length, rootName);
}

// Frees the whole tree, including the nodes that existing iterators point to.
XMLDocument::~XMLDocument()
{
    if (mXMLDocument)
        xmlFreeDoc(mXMLDocument);
}

void XMLDocument::_buildXMLObject(const char* buffer, std::size_t length, const std::string& rootName)
{
    mRootNode = XML::loadDocMemory(buffer, length, rootName, mXMLDocument);
}

XMLDocument::Iterator XMLDocument::getRootIterator() const
{
    KESTOVAR_ASSERT(mXMLDocument, "no XML document loaded");
    return Iterator(mRootNode);
}

// The search starts below the root, so the root's own name is not found this way. Without a match
// the iterator is already at its end.
XMLDocument::Iterator XMLDocument::getIteratorTo(const std::string& name) const
{
    KESTOVAR_ASSERT(mXMLDocument, "no XML document loaded");
    return Iterator(XML::getNode(mRootNode, name));
}

XMLDocument::Iterator::Iterator(xmlNodePtr node) : mCurrentNode(node), mStartNode(node) {}

// Moving on from the end is an error here and asserts, whereas the postfix form simply stays at
// the end.
XMLDocument::Iterator& XMLDocument::Iterator::operator++()
{
    KESTOVAR_ASSERT(mCurrentNode, "iterator at the end");
    mCurrentNode = skipText(mCurrentNode->next);
    return *this;
}

XMLDocument::Iterator XMLDocument::Iterator::operator++(int)
{
    Iterator before = *this;
    if (mCurrentNode)
        mCurrentNode = skipText(mCurrentNode->next);
    return before;
}

std::string XMLDocument::Iterator::getNodeName() const
{
    KESTOVAR_ASSERT(mCurrentNode, "iterator at the end");
    return nodeName(mCurrentNode);
}

// A node without children, or with text only, gives an iterator that is already at its end.
XMLDocument::Iterator XMLDocument::Iterator::getChildIterator() const
{
    KESTOVAR_ASSERT(mCurrentNode, "iterator at the end");
    return Iterator(skipText(mCurrentNode->children));
}

// firstNamed passes over all other nodes, text included, so skipText is not needed here.
XMLDocument::NamedIterator XMLDocument::Iterator::getChildNamedIterator(const std::string& name) const
{
    KESTOVAR_ASSERT(mCurrentNode, "iterator at the end");
    return NamedIterator(firstNamed(mCurrentNode->children, name), name);
}

bool XMLDocument::Iterator::getAttribute(const std::string& attributeName, Property& out) const
{
    KESTOVAR_ASSERT(mCurrentNode, "iterator at the end");
    return readAttribute(mCurrentNode, attributeName, out);
}

// The node is not checked against the name, so it must already match or be null; callers ensure
// this by passing the result of firstNamed.
XMLDocument::NamedIterator::NamedIterator(xmlNodePtr node, const std::string& name)
    : mCurrentNode(node), mStartNode(node), mName(name)
{
}

// Starts from the next sibling, as firstNamed would otherwise return the current node again. At
// the end it does nothing.
void XMLDocument::NamedIterator::step()
{
    if (mCurrentNode)
        mCurrentNode = firstNamed(mCurrentNode->next, mName);
}

XMLDocument::NamedIterator& XMLDocument::NamedIterator::operator++()
{
    step();
    return *this;
}

XMLDocument::NamedIterator XMLDocument::NamedIterator::operator++(int)
{
    NamedIterator before = *this;
    step();
    return before;
}

// The result is a plain iterator: the name filter applies to this level and is not carried down to
// the children.
XMLDocument::Iterator XMLDocument::NamedIterator::getChildIterator() const
{
    KESTOVAR_ASSERT(mCurrentNode, "iterator at the end");
    return Iterator(skipText(mCurrentNode->children));
}

XMLDocument::NamedIterator XMLDocument::NamedIterator::getChildNamedIterator(const std::string& name) const
{
    KESTOVAR_ASSERT(mCurrentNode, "iterator at the end");
    return NamedIterator(firstNamed(mCurrentNode->children, name), name);
}

bool XMLDocument::NamedIterator::getAttribute(const std::string& attributeName, Property& out) const
{
    KESTOVAR_ASSERT(mCurrentNode, "iterator at the end");
    return readAttribute(mCurrentNode, attributeName, out);
}

// The type is checked first because only element nodes carry an attribute list; other nodes and
// null give an iterator at its end. mFirstAttribute copies mCurrentAttribute, so it has to stay
// declared after it.
XMLDocument::AttributeIterator::AttributeIterator(xmlNodePtr node)
    : mCurrentAttribute(node && node->type == XML_ELEMENT_NODE ? node->properties : nullptr),
      mFirstAttribute(mCurrentAttribute)
{
}

XMLDocument::AttributeIterator& XMLDocument::AttributeIterator::operator++()
{
    if (mCurrentAttribute)
        mCurrentAttribute = mCurrentAttribute->next;
    return *this;
}

// Uses the prefix form, so stepping at the end is harmless here as well.
XMLDocument::AttributeIterator XMLDocument::AttributeIterator::operator++(int)
{
    AttributeIterator before = *this;
    ++*this;
    return before;
}

std::string XMLDocument::AttributeIterator::getName() const
{
    KESTOVAR_ASSERT(mCurrentAttribute, "attribute iterator at the end");
    return mCurrentAttribute->name ? reinterpret_cast<const char*>(mCurrentAttribute->name) : "";
}

Property XMLDocument::AttributeIterator::getValue() const
{
    KESTOVAR_ASSERT(mCurrentAttribute, "attribute iterator at the end");
    std::string text;
    // The last argument asks for entity references to be replaced by their text. The string is a
    // new allocation, freed below, and a null result becomes an empty value.
    xmlChar* value = xmlNodeListGetString(mCurrentAttribute->doc, mCurrentAttribute->children, 1);
    if (value)
    {
        text = reinterpret_cast<const char*>(value);
        xmlFree(value);
    }
    return Property(text);
}

} // namespace Kestovar
