#include "Math/HermiteCurve.h"

#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include "CurveXml.h"

#include <cstdio>
#include <vector>

namespace Kestovar
{

namespace
{

float scanFloat(const std::string& text)
{
    float v = 0.0f;
    std::sscanf(text.c_str(), "%f", &v);
    return v;
}

} // namespace

bool HermiteCurve::loadFromXmlNode(xmlNodePtr node)
{
    xmlNodePtr asset = nullptr;
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next)
    {
        if (CurveXml::isElement(child, "Asset"))
        {
            asset = child;
            break;
        }
    }
    if (asset == nullptr)
    {
        return true;
    }
    std::string type;
    if (!CurveXml::attribute(asset, "Type", type))
    {
        Logger::printf("Kestovar", Logger::Error, "ERROR!  XML parsing error, node does not have 'Type' attribute!\n");
        return false;
    }
    if (type != "Framework:Curve")
    {
        Logger::printf("Kestovar", Logger::Error, "ERROR!  XML is not Curve asset type!  It is %s.\n", type.c_str());
        return false;
    }
    for (xmlNodePtr child = asset->children; child != nullptr; child = child->next)
    {
        if (CurveXml::isElement(child, "PreLoop"))
        {
            const std::string text = CurveXml::text(child);
            mPreLoop = curveLoopTypeFromString(text);
            Logger::printf("Kestovar", Logger::Debug, "PreLoop -> got content! [%s] = preLoop[%d]\n", text.c_str(),
                           mPreLoop);
        }
        else if (CurveXml::isElement(child, "PostLoop"))
        {
            const std::string text = CurveXml::text(child);
            mPostLoop = curveLoopTypeFromString(text);
            Logger::printf("Kestovar", Logger::Debug, "PostLoop -> got content! [%s] = postLoop[%d]\n", text.c_str(),
                           mPostLoop);
        }
        else if (CurveXml::isElement(child, "Keys"))
        {
            const std::string text = CurveXml::text(child);
            Logger::printf("Kestovar", Logger::Debug, "Keys -> got content! [%s]\n", text.c_str());
            const std::vector<std::string> pieces = StringHelper::split(text, ' ');
            const size_t whole = pieces.size() / 5 * 5;
            if (whole != pieces.size())
            {
                Logger::printf("Kestovar", Logger::Error,
                               "HermiteCurve - Keys on line %ld hold %zu numbers, not a multiple of 5; the last "
                               "%zu are ignored\n",
                               static_cast<long>(xmlGetLineNo(child)), pieces.size(), pieces.size() - whole);
            }
            for (size_t i = 0; i < whole; i += 5)
            {
                addCurveKey(CurveKey(scanFloat(pieces[i]), scanFloat(pieces[i + 1]), scanFloat(pieces[i + 2]),
                                     scanFloat(pieces[i + 3]), CurveKey::curveContinuityFromString(pieces[i + 4])));
            }
        }
    }
    return true;
}

float HermiteCurve::Hermite(const CurveKey& l, const CurveKey& r, float t)
{
    if (l.continuity == CC_Step)
    {
        return t < 1.0f ? l.value : r.value;
    }
    const float t2 = t * t;
    const float t3 = t2 * t;
    return l.value * (2.0f * t3 - 3.0f * t2 + 1.0f) + r.value * (3.0f * t2 - 2.0f * t3) +
           l.tangentOut * (t3 - 2.0f * t2 + t) + r.tangentIn * (t3 - t2);
}

float HermiteCurve::_evaluateCurve(float position, float offset) const
{
    uint32_t left = 0;
    uint32_t right = 0;
    const float t = findSegment(position, left, right);
    return offset + Hermite(mKeys[left], mKeys[right], t);
}

} // namespace Kestovar
