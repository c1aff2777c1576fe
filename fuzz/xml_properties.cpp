// Feeds arbitrary bytes to the XML loader and the property-list reader, then
// checks that what was read survives being written and read again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <libxml/parser.h>

#include "IO/XML.h"
#include "Utilities/Logger.h"
#include "Utilities/PropertyList.h"

using Kestovar::Property;
using Kestovar::PropertyList;
using Kestovar::XML;
using Kestovar::XMLDocument;

namespace
{

// Loops over siblings and recurses into children. The depth test stops the recursion at 64 levels,
// since nested input would otherwise use up the stack. The values read are dropped; the calls
// themselves are what is exercised.
void walk(XMLDocument::Iterator it, int depth)
{
    for (; !it.isAtEnd() && depth < 64; ++it)
    {
        it.getNodeName();
        Property value;
        it.getAttribute("name", value);
        for (XMLDocument::AttributeIterator a(it.getNode()); !a.isAtEnd(); ++a)
        {
            a.getName();
            a.getValue();
        }
        for (auto named = it.getChildNamedIterator("Property"); !named.isAtEnd(); ++named)
            named.getAttribute("value", value);
        walk(it.getChildIterator(), depth + 1);
    }
}

// Writes the list under a fresh root, dumps it to text, loads that text and compares both lists
// entry by entry.
void roundTrip(const PropertyList& list)
{
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    xmlNodePtr root = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("Object"));
    // From here the document owns the root, so freeing the document frees the whole tree.
    xmlDocSetRootElement(doc, root);
    XML::newPropertyList(root, list, "Properties");
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &bytes, &size);
    // The dump is a separate buffer, so the tree can go before the early return below.
    xmlFreeDoc(doc);
    if (!bytes)
        return;

    xmlDocPtr again = nullptr;
    xmlNodePtr loaded =
        XML::loadDocMemory(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size), "Object", again);
    // Freed before the result is tested, so both ways out release it.
    xmlFree(bytes);
    if (!loaded)
    {
        // Keys or values that XML cannot carry (control characters) are the
        // only reason a written list may not load again.
        return;
    }
    PropertyList read;
    XML::parsePropertyList(XML::getNode(loaded, "Properties"), read);
    xmlFreeDoc(again);
    // Equal sizes must be settled first: the loop below moves r along with w and never tests r
    // against its own end.
    if (read.size() != list.size())
        std::abort();
    auto r = read.begin();
    for (auto w = list.begin(); w != list.end(); ++w, ++r)
    {
        // Values are compared as text, so a property whose type changed but whose text did not
        // still passes.
        if (r->first != w->first || r->second.asString() != w->second.asString())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Fatal;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    xmlDocPtr doc = nullptr;
    xmlNodePtr root = XML::loadDocMemory(bytes, size, "Object", doc);
    if (root)
    {
        PropertyList list;
        XML::parsePropertyList(root, list);
        XML::parseBool(root, "flag");
        XML::parseAspectRatio(root, "ratio");
        XML::getNode(root, "Property");
        roundTrip(list);
        // The root points into this document, so it is freed only after the last call that uses
        // the root.
        xmlFreeDoc(doc);
    }

    // The same bytes go through the wrapper class too, whether or not the plain loader accepted
    // them.
    XMLDocument document(bytes, size, "Object");
    if (document.isLoaded())
    {
        walk(document.getRootIterator(), 0);
        document.getIteratorTo("Property");
    }
    return 0;
}
