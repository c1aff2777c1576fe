#pragma once

#include "GameKit/Grid.h"
#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <cstddef>
#include <string>
#include <vector>

// The level objects file both games keep beside a level image: an XML
// document with the root "Objects" whose children are the level's objects,
// regions and level properties. The reader only collects what the file says;
// each game's world makes its objects, links and regions from it.
namespace GameKit
{

// One "Object" element.
struct LevelObjectElement
{
    enum PositionKind
    {
        POSITION_NONE = 0,
        POSITION_CELL = 1,     // a "GridLocation": the centre of the cell
        POSITION_ABSOLUTE = 2, // an "AbsoluteLocation": a world position
    };

    // The "name" attribute; empty with hasName false when absent.
    std::string name;
    bool hasName = false;
    // The last "GridLocation" or "AbsoluteLocation" child wins.
    PositionKind positionKind = POSITION_NONE;
    GridCell cell;
    Kestovar::Vector2 position;
    // The "Properties" child.
    Kestovar::PropertyList properties;
    // The element's line in the file, for messages.
    long line = 0;
};

// One "Region" element: a rectangle of cells and its properties.
struct LevelRegionElement
{
    GridCell topLeft;
    GridCell bottomRight;
    Kestovar::PropertyList properties;
};

// What a level objects file holds, elements in document order.
struct LevelObjectsDocument
{
    // Every "Properties" child of the root, later keys replacing earlier ones.
    Kestovar::PropertyList properties;
    std::vector<LevelRegionElement> regions;
    std::vector<LevelObjectElement> objects;
};

// Reads the bytes of an objects file. A file that is not XML or whose root is
// not "Objects" gives an empty document, a log line and false. A malformed
// cell ("column,row") or position ("x y") is logged and leaves the value it
// would have set unchanged; elements of other names are ignored.
bool readLevelObjectsFile(const char* bytes, size_t length, const std::string& fileName, LevelObjectsDocument& out);

// "column,row" as written in "GridLocation", "tlCell" and "brCell".
bool parseCellText(const std::string& text, GridCell& cell);

} // namespace GameKit
