/*
 * Reads object definitions and level object lists with libxml2, and leaves the property blocks
 * inside them to the engine's own parser. Both functions copy what they need into strings before
 * freeing the document, so no result points into the XML tree.
 */
#include "support/engine/ShippedObjects.h"

#include "IO/XML.h"
#include "Utilities/PropertyList.h"
#include "Utilities/StringHelper.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>

namespace Kestovar::Testing
{

namespace
{

bool named(xmlNodePtr node, const char* name)
{
    // The type is checked first because the text between elements also forms nodes, and those have
    // names too.
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

} // namespace

std::string objectFileDefault(const std::string& file, const std::string& key)
{
    xmlDocPtr doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr)
    {
        return std::string();
    }
    std::string value;
    xmlNodePtr root = xmlDocGetRootElement(doc);
    if (root != nullptr && named(root, "InteractiveObject"))
    {
        PropertyList defaults;
        XML::parsePropertyList(XML::getNode(root, "DefaultProperties"), defaults);
        if (defaults.keyExists(key))
        {
            value = defaults[key].asString();
        }
    }
    xmlFreeDoc(doc);
    return value;
}

std::map<std::string, std::set<std::string>> levelObjectTypes(const std::string& levelsFolder)
{
    std::map<std::string, std::set<std::string>> types;
    std::error_code ec;
    // The error_code forms end the walk instead of throwing: a missing folder gives an empty map,
    // and a failure midway returns what was gathered so far.
    for (std::filesystem::recursive_directory_iterator it(levelsFolder, ec), end; !ec && it != end; it.increment(ec))
    {
        if (it->path().extension() != ".xml")
        {
            continue;
        }
        xmlDocPtr doc = xmlReadFile(it->path().c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR);
        if (doc == nullptr)
        {
            continue;
        }
        xmlNodePtr root = xmlDocGetRootElement(doc);
        // A root other than "Objects" starts the loop at null, so the file adds nothing but still
        // reaches xmlFreeDoc below.
        for (xmlNodePtr object = root != nullptr && named(root, "Objects") ? root->children : nullptr;
             object != nullptr; object = object->next)
        {
            if (!named(object, "Object"))
            {
                continue;
            }
            PropertyList properties;
            XML::parsePropertyList(XML::getNode(object, "Properties"), properties);
            if (properties.keyExists("Filename"))
            {
                // Lower-casing merges "Rock" and "rock" into one entry, while a missing type stays
                // visible as "". objectFileDefault keeps the case as written.
                const std::string type =
                    properties.keyExists("Type") ? StringHelper::toLower(properties["Type"].asString()) : "";
                types[properties["Filename"].asString()].insert(type);
            }
        }
        xmlFreeDoc(doc);
    }
    return types;
}

} // namespace Kestovar::Testing
