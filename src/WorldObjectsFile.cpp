// The level objects file reader: the "Object", "Room", "Region" and
// "Properties" elements of the file beside the level image, the objects the
// level implies and the links between objects. Until the object kinds are
// here a level loads from its image alone.

#include "World.h"

namespace Ondrel
{

void World::_readLevelObjects(xmlNodePtr) {}

void World::_setupObjectParents() {}

} // namespace Ondrel
