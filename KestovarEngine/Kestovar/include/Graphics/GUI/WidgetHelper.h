#pragma once

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Graphics/GUI/Widget.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/Color.h"
#include "Utilities/Vector2.h"

#include <libxml/tree.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Kestovar
{

class WidgetLayoutReader;
class WidgetManager;

// Builds a screen's widgets from a layout file (root "Widgets"): follows the
// file's chain of "baseLayoutFile"s (the deepest is applied first, the
// requested file last), builds "WidgetPrototype"s, and creates or updates one
// widget per "Widget" element, adding new ones to the manager.
//
// The callback is invoked exactly once per request with the address of a
// bool: true when the requested file was read and had a "Widgets" root;
// false when it was missing or malformed, or when the same path was already
// being loaded. Broken parts of a file (unknown kinds, bad values, a base
// chain that loops or runs too deep) are logged and skipped.
//
// This class keeps what all kinds share: the chain of base files, the
// prototypes and the common attributes. The value forms are read through
// WidgetLayoutReader, and each kind reads its own attributes in its
// `_updateFromLayout`, beside the kind.
class WidgetHelper
{
public:
    struct LoadPassThroughParams
    {
        WidgetManager* manager = nullptr;
        SharedPtr<Callback> callback;
        // Every file of the chain read so far, the requested one first, and
        // the paths they were read from.
        std::vector<std::string> chainData;
        std::vector<std::string> chainPaths;
        std::set<std::string> visited;
        bool success = false;
    };

    // Longest chain of layouts a file may build on (the requested file counted).
    static constexpr int MAX_LAYOUT_CHAIN = 16;

    static void loadWidgetsXML(const std::string& path, WidgetManager* manager, SharedPtr<Callback> callback);

    // Whether a load of this path is under way.
    static bool isLoading(const std::string& path) { return mCallbackMap.count(path) != 0; }

    static std::map<std::string, LoadPassThroughParams> mCallbackMap;
    static std::map<std::string, Widget*> mPrototypes;
    static std::string texturePath;

    static void _recurseFileReadCallback(void* parameters);
    static void _finishLoad(const std::string& path);
    static void _applyLayout(xmlNodePtr root, WidgetManager* manager);
    static void _createAndUpdateWidgetPrototypes(xmlNodePtr root);
    static void _createBaseWidget(WidgetLayoutReader& element, Widget* parent, WidgetType kind, WidgetManager* manager);
    static Widget* _createAndUpdateWidget(WidgetLayoutReader& element, Widget* parent, WidgetType kind, int id,
                                          const Vector2& position, const Vector2& size, Widget* existing);
    static Widget* _newWidget(WidgetType kind, int id, const Vector2& position, const Vector2& size);
    static void _copyFromPrototype(WidgetLayoutReader& element, Widget* widget, Widget* prototype, Widget* parent,
                                   WidgetType kind);
    // The attributes every kind shares: visible, enabled, orientation, layer.
    static void _updateBaseWidget(WidgetLayoutReader& element, Widget* widget);
    static Widget* _extractParent(WidgetLayoutReader& element, WidgetManager* manager);
    static void _clearPrototypes();

private:
    // The element's "type"; false (logged) when it names no kind.
    static bool readKind(WidgetLayoutReader& element, WidgetType& kind);
};

// The name the engine's screens know the layout reader by.
using WidgetLayoutLoader = WidgetHelper;

} // namespace Kestovar
