/*
 * Fills an emitter from XML, either requested from the file manager or already in memory.
 * loadFromXML sends out a ReadCallback that leads back to _xmlFileLoaded, which passes the bytes
 * to loadFromMemory, frees them and then tells the caller's callback. Parsing writes the emitter's
 * members as it walks the elements, so a refused pair leaves its own setting alone while the rest
 * still load. detachPendingRead cuts the link to a read, so at most one can reach the emitter at a
 * time.
 */
#include "Graphics/Particles/ParticleEmitter.h"

#include "Graphics/Textures/TextureManager.h"
#include "IO/ContentReader.h"
#include "IO/FileManager.h"
#include "IO/XML.h"
#include "Utilities/Logger.h"

#include <functional>

namespace Kestovar
{

// Forwards the file manager's answer to the emitter while it exists; an
// emitter deleted before the answer leaves the answer to be dropped here.
class ParticleEmitter::ReadCallback : public Callback
{
public:
    explicit ReadCallback(ParticleEmitter* emitter) : mEmitter(emitter) {}

    // Ownership of the buffer comes with the call: _xmlFileLoaded frees it on the emitter's path,
    // and the dropped path must free it here or it would leak. A null buffer from a failed read is
    // fine for delete[].
    void invoke(void* data) override
    {
        if (mEmitter != nullptr)
        {
            mEmitter->_xmlFileLoaded(data);
            return;
        }
        delete[] static_cast<FileManager::ReadFileCallbackParameters*>(data)->buffer;
    }

    // Not owned. detachPendingRead sets it to null, which turns a late answer into a dropped one.
    ParticleEmitter* mEmitter;
};

namespace
{

// "min" (required) and "max" (defaults to "min") of an element, or "start"
// and "end", each within `range` and the first not above the second. False
// when the first is missing (quietly) or a value is refused (logged).
bool readPair(ContentReader& in, const char* firstName, const char* secondName, const FloatRange& range, float& first,
              float& second)
{
    float a = 0.0f;
    if (!in.read(firstName, a, range))
    {
        return false;
    }
    float b = a;
    if (in.has(secondName) && !in.read(secondName, b, range))
    {
        return false;
    }
    // With "min" 5 and "max" 3 the pair is refused; "min" 5 alone gives 5 and 5, which passes.
    if (a > b)
    {
        in.refuse(secondName, std::string("is below \"") + firstName + "\"");
        return false;
    }
    first = a;
    second = b;
    return true;
}

// Sizes: "min" (required) and "max" (defaults to "min"), "x y" not below 0.
bool readSizePair(ContentReader& in, Vector2& first, Vector2& second)
{
    const FloatRange notNegative = FloatRange::atLeast(0.0f);
    Vector2 a;
    if (!in.read("min", a, notNegative))
    {
        return false;
    }
    Vector2 b = a;
    if (in.has("max") && !in.read("max", b, notNegative))
    {
        return false;
    }
    first = a;
    second = b;
    return true;
}

} // namespace

// Edits a copy and assigns it last, so a false return leaves the caller's zone unchanged. A
// ringparticles out of bounds does not reject the zone: it is pulled to the nearest bound, so 0
// becomes 1.
bool ParticleEmitter::readZone(ContentReader& in, EmitterZone& zone)
{
    EmitterZone read = zone;
    int ring = read.ringParticles;
    in.read("position", read.position);
    in.read("radius", read.radius);
    in.read("rect", read.rect);
    in.read("ringparticles", ring);
    in.read("ringradius", read.ringRadius);
    if (!in.ok())
    {
        return false;
    }
    if (ring < 1 || ring > MaxRingParticles)
    {
        const int clamped = ring < 1 ? 1 : MaxRingParticles;
        Logger::printf(kEngineChannel, Logger::Error, "%s, line %ld: ringparticles %d is outside 1-%d; using %d\n",
                       in.file().c_str(), in.line(), ring, MaxRingParticles, clamped);
        ring = clamped;
    }
    read.ringParticles = ring;
    zone = read;
    return true;
}

// Cuts the emitter off from its outstanding read, if there is one. Others may share the callback
// and keep it alive, so its back pointer is cleared first; mReader points at the object
// mPendingRead holds and must be cleared along with it.
void ParticleEmitter::detachPendingRead()
{
    if (mReader != nullptr)
    {
        mReader->mEmitter = nullptr;
        mReader = nullptr;
    }
    mPendingRead = SharedPtr<Callback>();
}

// Starting a load abandons an earlier one still under way: the detached callback drops its answer,
// and its loaded callback is replaced without being told.
void ParticleEmitter::loadFromXML(const std::string& path, SharedPtr<Callback> loaded)
{
    mLoadedCallback = loaded;
    detachPendingRead();
    mReader = new ReadCallback(this);
    mPendingRead = SharedPtr<Callback>(mReader);
    // This copy keeps the callback alive through readFile, even if the answer comes within the
    // call and detachPendingRead clears mPendingRead.
    const SharedPtr<Callback> callback = mPendingRead;
    FileManager::getInstancePtr()->readFile(path, callback, PropertyList(), FileManager::PLATFORM_TAGGED);
}

void ParticleEmitter::_xmlFileLoaded(void* parameters)
{
    auto* read = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    // Noted before the buffer is freed and nulled, because the result handed to the loaded
    // callback still needs it.
    const bool arrived = read->buffer != nullptr;
    if (arrived)
    {
        loadFromMemory(read->buffer, read->length, read->path);
        delete[] read->buffer;
        read->buffer = nullptr;
    }
    else
    {
        Logger::printf(kEngineChannel, Logger::Error, "Could not read emitter file %s\n", read->path.c_str());
    }
    // Detached before the loaded callback runs: if that callback starts another load, detaching
    // afterwards would cut off the new request.
    detachPendingRead();
    const SharedPtr<Callback> loaded = mLoadedCallback;
    if (loaded)
    {
        bool result = arrived;
        loaded->invoke(&result);
    }
}

// Returns false only when no root element is obtained; refused content further down still ends in
// true. Zones and textures are appended to those the emitter already holds, whereas the name,
// particle pool and active flag are replaced when given.
bool ParticleEmitter::loadFromMemory(const char* buffer, std::size_t length, const std::string& source)
{
    xmlDocPtr doc = nullptr;
    xmlNodePtr root = XML::loadDocMemory(buffer, length, "Emitter", doc, source);
    if (root == nullptr)
    {
        Logger::printf(kEngineChannel, Logger::Error, "%s: not an \"Emitter\" file\n", source.c_str());
        return false;
    }
    ContentReader in(source, root);
    std::string name;
    if (in.read("name", name))
    {
        setName(name);
    }
    int maxParticles = 0;
    if (in.read("maxParticles", maxParticles))
    {
        // Clamped before the cast to unsigned, where -1 would turn into 4294967295 slots.
        if (maxParticles < 0 || maxParticles > MaxFileParticles)
        {
            const int clamped = maxParticles < 0 ? 0 : MaxFileParticles;
            Logger::printf(kEngineChannel, Logger::Error, "%s: maxParticles %d is outside 0-%d; using %d\n",
                           source.c_str(), maxParticles, MaxFileParticles, clamped);
            maxParticles = clamped;
        }
        mParticles.initParticles(static_cast<unsigned>(maxParticles));
    }
    int active = 0;
    if (in.read("active", active))
    {
        mActive = active != 0;
    }

    in.forEachChild(nullptr, [this](ContentReader& child) {
        if (ContentReader::isElement(child.element(), "EmitterZones"))
        {
            child.forEachChild("EmitterZone", [this](ContentReader& z) {
                // Starts from the defaults each time, so nothing carries over from the zone
                // before.
                EmitterZone zone = EmitterZone::defaults();
                if (readZone(z, zone))
                {
                    mZones.push_back(zone);
                }
            });
        }
        else if (ContentReader::isElement(child.element(), "Textures"))
        {
            child.forEachChild("Texture", [this](ContentReader& t) {
                std::string path;
                if (t.read("path", path))
                {
                    mTextures.push_back(TextureManager::getManager()->getTexture(path, SharedPtr<Callback>(),
                                                                                 FileManager::PLATFORM_TAGGED, false));
                }
            });
        }
        else if (ContentReader::isElement(child.element(), "Gravity"))
        {
            if (child.read("force", mGravity))
            {
                mUseGravity = true;
            }
        }
        else if (ContentReader::isElement(child.element(), "Particles"))
        {
            readParticles(child);
        }
    });
    // The readers above walk nodes owned by this document, so it can be freed only once they are
    // finished.
    xmlFreeDoc(doc);

    // Checked after the whole file because textures and particle settings may come in either
    // order. Both checks only log, and an emitter that is inactive or has a zero interval is not
    // reported.
    if (mActive && mEmitInterval != 0.0f)
    {
        if (mTextures.empty())
        {
            Logger::printf(kEngineChannel, Logger::Error,
                           "%s: the emitter lists no texture; its particles will not show\n", source.c_str());
        }
        if (!(mLifeTimeMax > 0.0f))
        {
            Logger::printf(kEngineChannel, Logger::Error,
                           "%s: the emitter gives its particles no lifetime; it will emit nothing\n", source.c_str());
        }
    }
    return true;
}

// Sizes, directions, apex and easing have branches of their own; the plain "min" and "max"
// elements share the pairs table, where a row holds the element name, the accepted range and the
// setter.
void ParticleEmitter::readParticles(ContentReader& particles)
{
    particles.read("number", mEmissionsLeft);

    const FloatRange any = FloatRange::any();
    const FloatRange notNegative = FloatRange::atLeast(0.0f);
    const FloatRange degrees = FloatRange::fromUpTo(0.0f, 360.0f);
    struct FloatPair
    {
        const char* element;
        FloatRange range;
        std::function<void(ParticleEmitter&, float, float)> apply;
    };
    const FloatPair pairs[] = {
        {"Speed", any, [](ParticleEmitter& e, float a, float b) { e.setSpeedRange(a, b); }},
        {"ScreenSpeed", any, [](ParticleEmitter& e, float a, float b) { e.setScreenSpeedRange(a, b); }},
        {"Mass", notNegative, [](ParticleEmitter& e, float a, float b) { e.setMassRange(a, b); }},
        {"Angle", degrees, [](ParticleEmitter& e, float a, float b) { e.setAngleRange(a, b); }},
        {"Omega", any, [](ParticleEmitter& e, float a, float b) { e.setOmegaRange(a, b); }},
        {"LifeTime", notNegative, [](ParticleEmitter& e, float a, float b) { e.setLifeTimeRange(a, b); }},
        {"FadeTime", notNegative, [](ParticleEmitter& e, float a, float b) { e.setFadeTimeRange(a, b); }},
        {"ParticlesPerSecond", notNegative,
         [](ParticleEmitter& e, float a, float b) { e.setParticlesPerSecond(a, b); }},
    };

    particles.forEachChild(nullptr, [&](ContentReader& child) {
        const xmlNodePtr node = child.element();
        Vector2 vMin;
        Vector2 vMax;
        float first = 0.0f;
        float second = 0.0f;
        if (ContentReader::isElement(node, "Size"))
        {
            if (readSizePair(child, vMin, vMax))
            {
                // Size also sets the end size, so the two match unless GrowToSize follows. The
                // order matters: Size 10 and then GrowToSize 40 ends at 40, while the reverse
                // order ends at 10.
                mSizeMin = mEndSizeMin = vMin;
                mSizeMax = mEndSizeMax = vMax;
            }
        }
        else if (ContentReader::isElement(node, "StartSize"))
        {
            if (readSizePair(child, vMin, vMax))
            {
                mStartSizeMin = vMin;
                mStartSizeMax = vMax;
            }
        }
        else if (ContentReader::isElement(node, "GrowToSize"))
        {
            if (readSizePair(child, vMin, vMax))
            {
                mEndSizeMin = vMin;
                mEndSizeMax = vMax;
            }
        }
        else if (ContentReader::isElement(node, "Directions"))
        {
            child.forEachChild("Direction", [&](ContentReader& d) {
                if (readPair(d, "min", "max", degrees, first, second))
                {
                    addDirectionRangeDegrees(first, second);
                }
            });
        }
        else if (ContentReader::isElement(node, "Apex"))
        {
            if (readPair(child, "start", "end", notNegative, first, second))
            {
                setApexTimeSpan(first, second);
            }
        }
        else if (ContentReader::isElement(node, "SizeSlerp"))
        {
            int start = 0;
            // "start" is also the fallback for "end", so start 1 alone eases both growth and
            // shrink; without a "start" neither flag changes.
            if (child.read("start", start))
            {
                const int end = child.integer("end", start);
                mEaseGrowth = start != 0;
                mEaseShrink = end != 0;
            }
        }
        else
        {
            for (const FloatPair& pair : pairs)
            {
                if (ContentReader::isElement(node, pair.element))
                {
                    if (readPair(child, "min", "max", pair.range, first, second))
                    {
                        pair.apply(*this, first, second);
                    }
                    break;
                }
            }
        }
    });
}

} // namespace Kestovar
