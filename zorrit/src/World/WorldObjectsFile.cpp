// The level objects file: the level properties, the regions, the objects
// with their names, positions, kinds and files, and the links between them.
// Links are collected while the elements are read and applied after the last
// one, so a link may name an object that comes later in the file.

#include "World/World.h"

#include "GameKit/ContentRoots.h"

#include "Utilities/Logger.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

namespace Zorrit
{

using namespace ZC;
using Kestovar::Logger;
using Kestovar::PropertyList;
using Kestovar::Vector2;

namespace
{

constexpr const char* kChannel = "ZQJ";
constexpr float kDegreesToRadians = 0.017453292f;

const Kestovar::Property* property(const PropertyList& list, const std::string& key)
{
    return list.getValueForKey(key);
}

World::ObjectLink makeLink(World::LinkKind kind, const std::string& from, const std::string& to)
{
    World::ObjectLink link;
    link.mKind = kind;
    link.mFrom = from;
    link.mTo = to;
    return link;
}

std::string stringProperty(const PropertyList& list, const std::string& key)
{
    const Kestovar::Property* value = property(list, key);
    return value != nullptr ? value->asString() : std::string();
}

} // namespace

void World::_applyObjectsDocument(const GameKit::LevelObjectsDocument& document)
{
    mLevelProperties = document.properties;
    if (const Kestovar::Property* bonus = property(mLevelProperties, "BonusLevel"))
    {
        mIsBonusLevel = bonus->asInt() == 1;
    }
    for (const GameKit::LevelRegionElement& element : document.regions)
    {
        mRegions.push_back(RegionInfo{element.topLeft, element.bottomRight, element.properties});
    }

    for (const GameKit::LevelObjectElement& element : document.objects)
    {
        ObjectEntry entry;
        entry.mName = element.hasName ? element.name : std::to_string(mObjects.size());
        if (element.positionKind == GameKit::LevelObjectElement::POSITION_CELL)
        {
            entry.mPosition = mGrid->getCellPos(element.cell);
        }
        else if (element.positionKind == GameKit::LevelObjectElement::POSITION_ABSOLUTE)
        {
            entry.mPosition = element.position;
        }
        entry.mProperties = element.properties;
        entry.mType = stringProperty(entry.mProperties, "Type");
        std::transform(entry.mType.begin(), entry.mType.end(), entry.mType.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        entry.mKind = objectKindForType(entry.mType);
        entry.mFile = stringProperty(entry.mProperties, "Filename");
        if (mPoisonStars && entry.mFile == "/Zorrit/Objects/star.hs")
        {
            entry.mFile = "/Zorrit/Objects/star_poison.hs";
        }
        if (const Kestovar::Property* angle = property(entry.mProperties, "Angle"))
        {
            entry.mAngle = angle->asFloat() * kDegreesToRadians;
        }
        // A file named by the level must stay inside the sibling content.
        if (!entry.mFile.empty() &&
            !GameKit::ContentRoots::checkPath(entry.mFile, {GameKit::ContentRoots::ZORRIT}, "object file"))
        {
            Logger::printf(kChannel, Logger::Warn, "%s:%ld: object \"%s\" skipped\n", mMetaFilePath.c_str(),
                           element.line, entry.mName.c_str());
            continue;
        }
        if (entry.mKind == KIND_COLLECTIBLE && mNoCollectibles)
        {
            continue;
        }

        // Links, by the table of property names.
        const PropertyList& p = entry.mProperties;
        const auto numbered = [&](const char* prefix, LinkKind kind, bool reversed) {
            for (int i = 0;; ++i)
            {
                const std::string target = stringProperty(p, prefix + std::to_string(i));
                if (property(p, prefix + std::to_string(i)) == nullptr)
                {
                    break;
                }
                ObjectLink link;
                link.mKind = kind;
                link.mFrom = reversed ? target : entry.mName;
                link.mTo = reversed ? entry.mName : target;
                if (kind == LINK_SPOUT)
                {
                    const Kestovar::Property* chance = property(p, "ConnectedSpoutProbability" + std::to_string(i));
                    link.mProbability = chance != nullptr ? chance->asFloat() : 1.0f;
                }
                mObjectLinks.push_back(link);
            }
        };
        numbered("ConnectedSpout", LINK_SPOUT, false);
        numbered("ConnectedObject", LINK_OBJECT, false);
        if (property(p, "ConnectedConverter") != nullptr)
        {
            mObjectLinks.push_back(makeLink(LINK_CONVERTER, entry.mName, stringProperty(p, "ConnectedConverter")));
        }
        if (property(p, "ConnectedSpout") != nullptr)
        {
            if (entry.mKind == KIND_FAN)
            {
                mObjectLinks.push_back(makeLink(LINK_FAN_DRAIN, entry.mName, stringProperty(p, "ConnectedSpout")));
            }
            else if (entry.mKind == KIND_WATER_BALLOON)
            {
                mObjectLinks.push_back(makeLink(LINK_BALLOON, entry.mName, stringProperty(p, "ConnectedSpout")));
            }
        }
        numbered("ConnectedGenerator", LINK_GENERATOR, false);
        numbered("ConnectedDoor", LINK_DOOR, true);

        entry.mObject = createObject(entry);
        if (entry.mObject != nullptr)
        {
            ++mPendingLoads;
            mObjects.push_back(entry.mObject);
        }
        mObjectEntries.push_back(std::move(entry));
    }

    _applyObjectLinks();
    _applyRegions();
}

InteractiveObject* World::createObject(const ObjectEntry& entry)
{
    Logger::printf(kChannel, Logger::Info, "%s: object \"%s\" of type \"%s\" (kind %d) at (%g, %g) not made\n",
                   mMetaFilePath.c_str(), entry.mName.c_str(), entry.mType.c_str(), entry.mKind,
                   double(entry.mPosition.x), double(entry.mPosition.y));
    return nullptr;
}

void World::_applyObjectLinks()
{
    std::map<std::string, InteractiveObject*> names;
    for (const ObjectEntry& entry : mObjectEntries)
    {
        if (entry.mObject != nullptr)
        {
            names.emplace(entry.mName, entry.mObject);
        }
    }
    for (ObjectLink& link : mObjectLinks)
    {
        const auto from = names.find(link.mFrom);
        const auto to = names.find(link.mTo);
        if (from == names.end() || to == names.end())
        {
            Logger::printf(kChannel, Logger::Warn, "%s: link from \"%s\" to \"%s\" names no object; skipped\n",
                           mMetaFilePath.c_str(), link.mFrom.c_str(), link.mTo.c_str());
            continue;
        }
        // Both ends exist: the kinds' own connections (spouts, switches,
        // converters, balloons, fans, generators, doors) are made here by
        // the object base.
        link.mApplied = true;
    }
}

void World::_applyRegions()
{
    if (!mGrid || !mFluids)
    {
        return;
    }
    const float halfW = mGrid->mCellWidthAbs / 2.0f;
    const float halfH = mGrid->mCellHeightAbs / 2.0f;
    for (const RegionInfo& region : mRegions)
    {
        const Vector2 topLeft = mGrid->getCellPos(region.mTopLeft) + Vector2(-halfW, halfH);
        const Vector2 bottomRight = mGrid->getCellPos(region.mBottomRight) + Vector2(halfW, -halfH);
        Kestovar::AABB box(topLeft, topLeft);
        box.expandToInclude(bottomRight);
        const Kestovar::Property* fluid = region.mProperties.getValueForKey("FluidType");
        const int type = fluid != nullptr ? int(stringToFluidType(fluid->asString())) : int(FT_WATER);
        const Kestovar::Property* velocity = region.mProperties.getValueForKey("InitialVelocity");
        const Vector2 v = velocity != nullptr ? velocity->asVector2() : Vector2::Zero;
        Kestovar::FluidParticleSet* particles = mFluids->getParticlesForFluid(type);
        if (particles == nullptr)
        {
            continue;
        }
        for (Kestovar::FluidParticle& particle : particles->mParticles)
        {
            if (particle.alive && box.contains(particle.position))
            {
                particle.previousPosition = particle.position - v / 60.0f;
            }
        }
    }
}

} // namespace Zorrit
