#include "Graphics/Particles/ParticleEmitter.h"

#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "IO/XML.h"
#include "Utilities/Logger.h"
#include "Utilities/Property.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace Kestovar
{

// Forwards the file manager's answer to the emitter while it exists; an
// emitter deleted before the answer leaves the answer to be dropped here.
class ParticleEmitter::ReadCallback : public Callback
{
public:
    explicit ReadCallback(ParticleEmitter* emitter) : mEmitter(emitter) {}

    void invoke(void* data) override
    {
        if (mEmitter != nullptr)
        {
            mEmitter->_xmlFileLoaded(data);
            return;
        }
        delete[] static_cast<FileManager::ReadFileCallbackParameters*>(data)->buffer;
    }

    ParticleEmitter* mEmitter;
};

namespace
{

const char* const Channel = "Kestovar";

bool isNamed(xmlNodePtr node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

std::string nodeName(xmlNodePtr node)
{
    return reinterpret_cast<const char*>(node->name);
}

bool readFloat(xmlNodePtr node, const char* attribute, float& out)
{
    std::string text;
    if (!XML::getAttributeText(node, attribute, text))
    {
        return false;
    }
    out = Property(text).asFloat();
    return true;
}

bool readInt(xmlNodePtr node, const char* attribute, int& out)
{
    std::string text;
    if (!XML::getAttributeText(node, attribute, text))
    {
        return false;
    }
    out = Property(text).asInt();
    return true;
}

bool readVector(xmlNodePtr node, const char* attribute, Vector2& out)
{
    std::string text;
    if (!XML::getAttributeText(node, attribute, text))
    {
        return false;
    }
    out = Property(text).asVector2();
    return true;
}

bool finite(const Vector2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// What a pair of values must satisfy to be taken from a file.
enum class Range
{
    Any,         // any finite numbers, first at most second
    NonNegative, // and not below 0
    Degrees,     // and within [0, 360)
};

bool acceptPair(float first, float second, Range range, const std::string& source, xmlNodePtr node)
{
    const char* problem = nullptr;
    if (!std::isfinite(first) || !std::isfinite(second))
    {
        problem = "a value is not a number";
    }
    else if (first > second)
    {
        problem = "the first value is above the second";
    }
    else if (range != Range::Any && first < 0.0f)
    {
        problem = "a value is negative";
    }
    else if (range == Range::Degrees && second >= 360.0f)
    {
        problem = "an angle is not below 360";
    }
    if (problem != nullptr)
    {
        Logger::printf(Channel, Logger::Error, "%s: \"%s\" (%g, %g) refused: %s\n", source.c_str(),
                       nodeName(node).c_str(), static_cast<double>(first), static_cast<double>(second), problem);
        return false;
    }
    return true;
}

// "min" (required) and "max" (defaults to "min") of an element, or "start"
// and "end".
bool readPair(xmlNodePtr node, const char* firstName, const char* secondName, float& first, float& second)
{
    if (!readFloat(node, firstName, first))
    {
        return false;
    }
    if (!readFloat(node, secondName, second))
    {
        second = first;
    }
    return true;
}

bool readVectorPair(xmlNodePtr node, Vector2& first, Vector2& second, const std::string& source)
{
    if (!readVector(node, "min", first))
    {
        return false;
    }
    if (!readVector(node, "max", second))
    {
        second = first;
    }
    if (!finite(first) || !finite(second) || first.x < 0.0f || first.y < 0.0f || second.x < 0.0f || second.y < 0.0f)
    {
        Logger::printf(Channel, Logger::Error, "%s: \"%s\" refused: sizes must be numbers not below 0\n",
                       source.c_str(), nodeName(node).c_str());
        return false;
    }
    return true;
}

} // namespace

void ParticleEmitter::detachPendingRead()
{
    if (mReader != nullptr)
    {
        mReader->mEmitter = nullptr;
        mReader = nullptr;
    }
    mPendingRead = SharedPtr<Callback>();
}

void ParticleEmitter::loadFromXML(const std::string& path, SharedPtr<Callback> loaded)
{
    mLoadedCallback = loaded;
    detachPendingRead();
    mReader = new ReadCallback(this);
    mPendingRead = SharedPtr<Callback>(mReader);
    const SharedPtr<Callback> callback = mPendingRead;
    FileManager::getInstancePtr()->readFile(path, callback, PropertyList(), FileManager::PLATFORM_TAGGED);
}

void ParticleEmitter::_xmlFileLoaded(void* parameters)
{
    auto* read = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    const bool arrived = read->buffer != nullptr;
    if (arrived)
    {
        loadFromMemory(read->buffer, read->length, read->path);
        delete[] read->buffer;
        read->buffer = nullptr;
    }
    else
    {
        Logger::printf(Channel, Logger::Error, "Could not read emitter file %s\n", read->path.c_str());
    }
    detachPendingRead();
    const SharedPtr<Callback> loaded = mLoadedCallback;
    if (loaded)
    {
        bool result = arrived;
        loaded->invoke(&result);
    }
}

bool ParticleEmitter::loadFromMemory(const char* buffer, std::size_t length, const std::string& source)
{
    xmlDocPtr doc = nullptr;
    xmlNodePtr root = XML::loadDocMemory(buffer, length, "Emitter", doc);
    if (root == nullptr)
    {
        Logger::printf(Channel, Logger::Error, "%s: not an \"Emitter\" file\n", source.c_str());
        return false;
    }

    std::string name;
    if (XML::getAttributeText(root, "name", name))
    {
        setName(name);
    }
    int maxParticles = 0;
    if (readInt(root, "maxParticles", maxParticles))
    {
        if (maxParticles < 0 || maxParticles > MaxFileParticles)
        {
            const int clamped = maxParticles < 0 ? 0 : MaxFileParticles;
            Logger::printf(Channel, Logger::Error, "%s: maxParticles %d is outside 0-%d; using %d\n", source.c_str(),
                           maxParticles, MaxFileParticles, clamped);
            maxParticles = clamped;
        }
        mParticles.initParticles(static_cast<unsigned>(maxParticles));
    }
    int active = 0;
    if (readInt(root, "active", active))
    {
        mActive = active != 0;
    }

    for (xmlNodePtr child = root->children; child != nullptr; child = child->next)
    {
        if (isNamed(child, "EmitterZones"))
        {
            readZones(child, source);
        }
        else if (isNamed(child, "Textures"))
        {
            for (xmlNodePtr t = child->children; t != nullptr; t = t->next)
            {
                std::string path;
                if (isNamed(t, "Texture") && XML::getAttributeText(t, "path", path))
                {
                    mTextures.push_back(TextureManager::getManager()->getTexture(path, SharedPtr<Callback>(),
                                                                                 FileManager::PLATFORM_TAGGED, false));
                }
            }
        }
        else if (isNamed(child, "Gravity"))
        {
            Vector2 force;
            if (readVector(child, "force", force))
            {
                if (finite(force))
                {
                    mGravity = force;
                    mUseGravity = true;
                }
                else
                {
                    Logger::printf(Channel, Logger::Error, "%s: \"Gravity\" refused: force is not a number\n",
                                   source.c_str());
                }
            }
        }
        else if (isNamed(child, "Particles"))
        {
            readParticles(child, source);
        }
    }
    xmlFreeDoc(doc);

    if (mActive && mEmitInterval != 0.0f)
    {
        if (mTextures.empty())
        {
            Logger::printf(Channel, Logger::Error, "%s: the emitter lists no texture; its particles will not show\n",
                           source.c_str());
        }
        if (!(mLifeTimeMax > 0.0f))
        {
            Logger::printf(Channel, Logger::Error,
                           "%s: the emitter gives its particles no lifetime; it will emit nothing\n", source.c_str());
        }
    }
    return true;
}

void ParticleEmitter::readZones(xmlNodePtr zones, const std::string& source)
{
    for (xmlNodePtr z = zones->children; z != nullptr; z = z->next)
    {
        if (!isNamed(z, "EmitterZone"))
        {
            continue;
        }
        EmitterZone zone;
        readVector(z, "position", zone.position);
        readFloat(z, "radius", zone.radius);
        readVector(z, "rect", zone.rect);
        readInt(z, "ringparticles", zone.ringParticles);
        readFloat(z, "ringradius", zone.ringRadius);
        if (!finite(zone.position) || !finite(zone.rect) || !std::isfinite(zone.radius) ||
            !std::isfinite(zone.ringRadius))
        {
            Logger::printf(Channel, Logger::Error, "%s: \"EmitterZone\" refused: a value is not a number\n",
                           source.c_str());
            continue;
        }
        if (zone.ringParticles < 1 || zone.ringParticles > MaxRingParticles)
        {
            const int clamped = zone.ringParticles < 1 ? 1 : MaxRingParticles;
            Logger::printf(Channel, Logger::Error, "%s: ringparticles %d is outside 1-%d; using %d\n", source.c_str(),
                           zone.ringParticles, MaxRingParticles, clamped);
            zone.ringParticles = clamped;
        }
        mZones.push_back(zone);
    }
}

void ParticleEmitter::readParticles(xmlNodePtr particles, const std::string& source)
{
    int number = 0;
    if (readInt(particles, "number", number))
    {
        mEmissionsLeft = number;
    }

    struct FloatPair
    {
        const char* element;
        Range range;
        std::function<void(ParticleEmitter&, float, float)> apply;
    };
    const FloatPair pairs[] = {
        {"Speed", Range::Any, [](ParticleEmitter& e, float a, float b) { e.setSpeedRange(a, b); }},
        {"ScreenSpeed", Range::Any, [](ParticleEmitter& e, float a, float b) { e.setScreenSpeedRange(a, b); }},
        {"Mass", Range::NonNegative, [](ParticleEmitter& e, float a, float b) { e.setMassRange(a, b); }},
        {"Angle", Range::Degrees, [](ParticleEmitter& e, float a, float b) { e.setAngleRange(a, b); }},
        {"Omega", Range::Any, [](ParticleEmitter& e, float a, float b) { e.setOmegaRange(a, b); }},
        {"LifeTime", Range::NonNegative, [](ParticleEmitter& e, float a, float b) { e.setLifeTimeRange(a, b); }},
        {"FadeTime", Range::NonNegative, [](ParticleEmitter& e, float a, float b) { e.setFadeTimeRange(a, b); }},
        {"ParticlesPerSecond", Range::NonNegative,
         [](ParticleEmitter& e, float a, float b) { e.setParticlesPerSecond(a, b); }},
    };

    for (xmlNodePtr child = particles->children; child != nullptr; child = child->next)
    {
        if (child->type != XML_ELEMENT_NODE)
        {
            continue;
        }
        Vector2 vMin;
        Vector2 vMax;
        float first = 0.0f;
        float second = 0.0f;
        if (isNamed(child, "Size"))
        {
            if (readVectorPair(child, vMin, vMax, source))
            {
                mSizeMin = mEndSizeMin = vMin;
                mSizeMax = mEndSizeMax = vMax;
            }
        }
        else if (isNamed(child, "StartSize"))
        {
            if (readVectorPair(child, vMin, vMax, source))
            {
                mStartSizeMin = vMin;
                mStartSizeMax = vMax;
            }
        }
        else if (isNamed(child, "GrowToSize"))
        {
            if (readVectorPair(child, vMin, vMax, source))
            {
                mEndSizeMin = vMin;
                mEndSizeMax = vMax;
            }
        }
        else if (isNamed(child, "Directions"))
        {
            for (xmlNodePtr d = child->children; d != nullptr; d = d->next)
            {
                if (isNamed(d, "Direction") && readPair(d, "min", "max", first, second) &&
                    acceptPair(first, second, Range::Degrees, source, d))
                {
                    addDirectionRangeDegrees(first, second);
                }
            }
        }
        else if (isNamed(child, "Apex"))
        {
            if (readPair(child, "start", "end", first, second) &&
                acceptPair(first, second, Range::NonNegative, source, child))
            {
                setApexTimeSpan(first, second);
            }
        }
        else if (isNamed(child, "SizeSlerp"))
        {
            int start = 0;
            if (readInt(child, "start", start))
            {
                int end = start;
                readInt(child, "end", end);
                mEaseGrowth = start != 0;
                mEaseShrink = end != 0;
            }
        }
        else
        {
            for (const FloatPair& pair : pairs)
            {
                if (isNamed(child, pair.element))
                {
                    if (readPair(child, "min", "max", first, second) &&
                        acceptPair(first, second, pair.range, source, child))
                    {
                        pair.apply(*this, first, second);
                    }
                    break;
                }
            }
        }
    }
}

} // namespace Kestovar
