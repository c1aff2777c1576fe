#pragma once

// Small readers of libxml2 elements shared by the curve kinds.

#include "Math/CurveKey.h"
#include "Utilities/Logger.h"

#include <cstdio>
#include <string>

#include <libxml/tree.h>

namespace Kestovar::CurveXml
{

inline bool isElement(xmlNodePtr node, const char* name)
{
    return node != nullptr && node->type == XML_ELEMENT_NODE &&
           xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Calls visit(child) for each child element of `parent` named `name`, in
// document order.
template <class Visit>
void forEachElement(xmlNodePtr parent, const char* name, Visit visit)
{
    for (xmlNodePtr child = parent->children; child != nullptr; child = child->next)
    {
        if (isElement(child, name))
        {
            visit(child);
        }
    }
}

inline bool attribute(xmlNodePtr node, const char* name, std::string& out)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr)
    {
        return false;
    }
    out = reinterpret_cast<const char*>(value);
    xmlFree(value);
    return true;
}

// A number attribute read with "%f"; 0 when missing or unreadable.
inline float floatAttribute(xmlNodePtr node, const char* name)
{
    std::string text;
    float v = 0.0f;
    if (!attribute(node, name, text) || std::sscanf(text.c_str(), "%f", &v) != 1)
    {
        return 0.0f;
    }
    return v;
}

// Two numbers read with "%f %f"; each one that cannot be read stays 0.
inline void floatPairAttribute(xmlNodePtr node, const char* name, float& x, float& y)
{
    x = 0.0f;
    y = 0.0f;
    std::string text;
    if (attribute(node, name, text))
    {
        float a = 0.0f;
        float b = 0.0f;
        const int n = std::sscanf(text.c_str(), "%f %f", &a, &b);
        if (n >= 1)
        {
            x = a;
        }
        if (n >= 2)
        {
            y = b;
        }
    }
}

// A "Key" element's "position" and "value" (each 0 when missing or
// unreadable) as a key, noted in the debug log.
inline CurveKey loggedKey(xmlNodePtr key)
{
    const float position = floatAttribute(key, "position");
    const float value = floatAttribute(key, "value");
    Logger::printf("Kestovar", Logger::Debug, "Keys -> got content! position: [%f] value: [%f]\n",
                   static_cast<double>(position), static_cast<double>(value));
    return CurveKey(position, value);
}

inline std::string text(xmlNodePtr node)
{
    xmlChar* content = xmlNodeGetContent(node);
    if (content == nullptr)
    {
        return std::string();
    }
    std::string out(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return out;
}

} // namespace Kestovar::CurveXml
