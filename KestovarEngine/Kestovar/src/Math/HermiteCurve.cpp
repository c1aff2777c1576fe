/*
 * Loads a Hermite curve from XML and evaluates it between neighbouring keys. Loading takes the
 * loop types and a flat list of words from the first "Asset" child and turns each five words into
 * one key. Evaluation has findSegment pick two keys and a fraction t, then blends their values and
 * tangents with cubic weights.
 */
#include "Math/HermiteCurve.h"

#include "IO/ContentReader.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <vector>

namespace Kestovar
{

bool HermiteCurve::loadFromXmlNode(xmlNodePtr node)
{
    xmlNodePtr assetNode = nullptr;
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next)
    {
        if (ContentReader::isElement(child, "Asset"))
        {
            assetNode = child;
            break;
        }
    }
    // A node without an "Asset" child counts as success and leaves the curve as it was.
    if (assetNode == nullptr)
    {
        return true;
    }
    ContentReader asset(assetNode);
    std::string type;
    if (!asset.read("Type", type))
    {
        Logger::printf("Kestovar", Logger::Error, "ERROR!  XML parsing error, node does not have 'Type' attribute!\n");
        return false;
    }
    if (type != "Framework:Curve")
    {
        Logger::printf("Kestovar", Logger::Error, "ERROR!  XML is not Curve asset type!  It is %s.\n", type.c_str());
        return false;
    }
    asset.forEachChild(nullptr, [this](ContentReader& child) {
        if (ContentReader::isElement(child.element(), "PreLoop"))
        {
            const std::string text = child.content();
            mPreLoop = curveLoopTypeFromString(text);
            Logger::printf("Kestovar", Logger::Debug, "PreLoop -> got content! [%s] = preLoop[%d]\n", text.c_str(),
                           mPreLoop);
        }
        else if (ContentReader::isElement(child.element(), "PostLoop"))
        {
            const std::string text = child.content();
            mPostLoop = curveLoopTypeFromString(text);
            Logger::printf("Kestovar", Logger::Debug, "PostLoop -> got content! [%s] = postLoop[%d]\n", text.c_str(),
                           mPostLoop);
        }
        else if (ContentReader::isElement(child.element(), "Keys"))
        {
            readKeys(child);
        }
    });
    return true;
}

// "position value tangentIn tangentOut continuity" five at a time, separated
// by single blanks. A number that cannot be read is logged and counts as 0.
void HermiteCurve::readKeys(ContentReader& keys)
{
    const std::string text = keys.content();
    Logger::printf("Kestovar", Logger::Debug, "Keys -> got content! [%s]\n", text.c_str());
    const std::vector<std::string> pieces = StringHelper::split(text, ' ');
    // Integer division rounds down to whole keys: 12 words give 12 / 5 * 5 = 10, so two keys are
    // read and the last two words are reported and ignored.
    const size_t whole = pieces.size() / 5 * 5;
    if (whole != pieces.size())
    {
        keys.refuseContent("holds " + std::to_string(pieces.size()) + " words, not a multiple of 5; the last " +
                           std::to_string(pieces.size() - whole) + " are ignored");
    }
    auto number = [&](size_t i) {
        float v = 0.0f;
        const ContentText::Refusal why = ContentText::toFloat(pieces[i], v);
        if (!why.empty())
        {
            keys.refuseContent("word " + std::to_string(i + 1) + " " + why + ": \"" + pieces[i] + "\"");
        }
        return v;
    };
    for (size_t i = 0; i < whole; i += 5)
    {
        // The compiler may evaluate these arguments in any order. Each call names its own index,
        // so only the order of log lines can vary.
        addCurveKey(CurveKey(number(i), number(i + 1), number(i + 2), number(i + 3),
                             CurveKey::curveContinuityFromString(pieces[i + 4])));
    }
}

float HermiteCurve::Hermite(const CurveKey& l, const CurveKey& r, float t)
{
    // A step key holds its value over the whole segment and jumps to the right key's value once t
    // reaches 1; tangents play no part.
    if (l.continuity == CC_Step)
    {
        return t < 1.0f ? l.value : r.value;
    }
    const float t2 = t * t;
    const float t3 = t2 * t;
    // At t = 0 the weights leave only l.value and at t = 1 only r.value, so segments meet at their
    // keys. Values 0 and 10 with zero tangents give 5 at t = 0.5; a tangentOut of 8 on the left
    // key adds 8 * 0.125 = 1, giving 6.
    return l.value * (2.0f * t3 - 3.0f * t2 + 1.0f) + r.value * (3.0f * t2 - 2.0f * t3) +
           l.tangentOut * (t3 - 2.0f * t2 + t) + r.tangentIn * (t3 - t2);
}

float HermiteCurve::_evaluateCurve(float position, float offset) const
{
    uint32_t left = 0;
    uint32_t right = 0;
    // Fills in left and right as well as returning t, so it must run before mKeys is indexed. The
    // offset is added after blending and shifts the result only.
    const float t = findSegment(position, left, right);
    return offset + Hermite(mKeys[left], mKeys[right], t);
}

} // namespace Kestovar
