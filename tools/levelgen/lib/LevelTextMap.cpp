/*
 * Binds the shared text-map code to one legend, used by both lookup and parsing.
 */
#include "LevelTextMap.h"

#include "World/GameConstants.h"

namespace Ondrel::LevelTextMap
{

// Characters and colours pair up by index, so unequal counts must stop the build.
static_assert(LEGEND_SIZE == OndrelConstants::NumColorsInLevelEditorPalette);

const KestovarTools::TextMap::Legend& legend()
{
    static const KestovarTools::TextMap::Legend main{LEGEND, OndrelConstants::LevelEditorPalette, LEGEND_SIZE};
    return main;
}

int paletteIndexOf(char c)
{
    return KestovarTools::TextMap::paletteIndexOf(legend(), c);
}

bool parse(const std::string& text, Image& out, std::string& error)
{
    return KestovarTools::TextMap::parse(legend(), text, out, error);
}

} // namespace Ondrel::LevelTextMap
