/*
 * Hands the shared parser a legend pairing these characters with ZC's palette.
 */
#include "ZorritTextMap.h"

#include "World/ZC.h"

namespace Zorrit::LevelTextMap
{

static_assert(LEGEND_SIZE == ZC::NumColorsInLevelEditorPalette);

const KestovarTools::TextMap::Legend& legend()
{
    // Built on the first call; the returned reference stays valid until program exit.
    static const KestovarTools::TextMap::Legend sibling{LEGEND, ZC::LevelEditorPalette, LEGEND_SIZE};
    return sibling;
}

bool parse(const std::string& text, Image& out, std::string& error)
{
    return KestovarTools::TextMap::parse(legend(), text, out, error);
}

} // namespace Zorrit::LevelTextMap
