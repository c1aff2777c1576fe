/*
 * Turns the bytes of an objects XML file into a LevelObjectsDocument. readLevelObjectsFile empties
 * the output, parses the bytes into a libxml tree, passes the root's children to a reader by
 * element name and frees the tree once they are read. The readers fill a local struct and append
 * it when done. A malformed value is logged with its line and the element is still kept, so one
 * typing error costs one value and not the level.
 */
#include "GameKit/LevelObjectsFile.h"

#include "IO/XML.h"
#include "Utilities/Logger.h"

#include <cmath>
#include <cstdio>

namespace GameKit
{

namespace
{

// Indentation and XML comments are nodes among the children too, so the type is tested before the
// name.
bool nameIs(xmlNodePtr node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

void logBad(const std::string& file, xmlNodePtr node, const char* what, const std::string& text)
{
    Kestovar::Logger::printf(Kestovar::kGameChannel, Kestovar::Logger::Warn,
                             "%s:%ld: %s \"%s\" is malformed; ignored\n", file.c_str(),
                             static_cast<long>(xmlGetLineNo(node)), what, text.c_str());
}

void readObject(xmlNodePtr node, const std::string& file, LevelObjectsDocument& out)
{
    LevelObjectElement object;
    object.line = static_cast<long>(xmlGetLineNo(node));
    object.hasName = Kestovar::XML::getAttributeText(node, "name", object.name);
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next)
    {
        std::string text;
        if (nameIs(child, "GridLocation"))
        {
            GridCell cell;
            // Parsed into a local cell, so a bad value leaves an earlier location and its kind
            // standing.
            if (Kestovar::XML::getAttributeText(child, "value", text) && parseCellText(text, cell))
            {
                object.positionKind = LevelObjectElement::POSITION_CELL;
                object.cell = cell;
            }
            else
            {
                logBad(file, child, "GridLocation", text);
            }
        }
        else if (nameIs(child, "AbsoluteLocation"))
        {
            float x = 0.0f;
            float y = 0.0f;
            // %f also reads "nan" and "inf", which the isfinite tests turn away. Text after the
            // second number is not looked at, so "3 4 5" gives (3, 4).
            if (Kestovar::XML::getAttributeText(child, "value", text) &&
                std::sscanf(text.c_str(), "%f %f", &x, &y) == 2 && std::isfinite(x) && std::isfinite(y))
            {
                object.positionKind = LevelObjectElement::POSITION_ABSOLUTE;
                object.position = Kestovar::Vector2(x, y);
            }
            else
            {
                logBad(file, child, "AbsoluteLocation", text);
            }
        }
        else if (nameIs(child, "Properties"))
        {
            Kestovar::XML::parsePropertyList(child, object.properties);
        }
    }
    // Added even without a usable location; positionKind is then still POSITION_NONE.
    out.objects.push_back(std::move(object));
}

void readRegion(xmlNodePtr node, const std::string& file, LevelObjectsDocument& out)
{
    LevelRegionElement region;
    std::string text;
    if (!Kestovar::XML::getAttributeText(node, "tlCell", text) || !parseCellText(text, region.topLeft))
    {
        logBad(file, node, "tlCell", text);
    }
    // Emptied so that a message about brCell cannot quote the text of tlCell.
    text.clear();
    if (!Kestovar::XML::getAttributeText(node, "brCell", text) || !parseCellText(text, region.bottomRight))
    {
        logBad(file, node, "brCell", text);
    }
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next)
    {
        if (nameIs(child, "Properties"))
        {
            Kestovar::XML::parsePropertyList(child, region.properties);
        }
    }
    out.regions.push_back(std::move(region));
}

} // namespace

bool parseCellText(const std::string& text, GridCell& cell)
{
    int x = 0;
    int y = 0;
    // %i takes the base from the prefix: "010,0x10" is column 8, row 16. The comma must follow the
    // first number directly, so "3, 4" is read but "3 ,4" is not.
    if (std::sscanf(text.c_str(), "%i,%i", &x, &y) != 2)
    {
        return false;
    }
    cell = GridCell{x, y};
    return true;
}

bool readLevelObjectsFile(const char* bytes, size_t length, const std::string& fileName, LevelObjectsDocument& out)
{
    // Comes before the checks, so a failed read leaves nothing of an earlier level in `out`.
    out = LevelObjectsDocument();
    if (bytes == nullptr)
    {
        Kestovar::Logger::printf(Kestovar::kGameChannel, Kestovar::Logger::Error,
                                 "Level objects file \"%s\" not found\n", fileName.c_str());
        return false;
    }
    xmlDocPtr document = nullptr;
    xmlNodePtr root = Kestovar::XML::loadDocMemory(bytes, length, "Objects", document);
    if (root == nullptr)
    {
        Kestovar::Logger::printf(Kestovar::kGameChannel, Kestovar::Logger::Error,
                                 "Level objects file \"%s\" is not an \"Objects\" XML document\n", fileName.c_str());
        // A well-formed document with another root still has a tree to free, although no root was
        // returned.
        if (document != nullptr)
        {
            xmlFreeDoc(document);
        }
        return false;
    }
    for (xmlNodePtr child = root->children; child != nullptr; child = child->next)
    {
        if (nameIs(child, "Object"))
        {
            readObject(child, fileName, out);
        }
        else if (nameIs(child, "Region"))
        {
            readRegion(child, fileName, out);
        }
        else if (nameIs(child, "Properties"))
        {
            Kestovar::XML::parsePropertyList(child, out.properties);
        }
    }
    // Frees the root and its children with the document, so it has to follow the loop.
    xmlFreeDoc(document);
    return true;
}

} // namespace GameKit
