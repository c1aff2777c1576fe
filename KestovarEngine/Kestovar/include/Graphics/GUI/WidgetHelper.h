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
class WidgetHelper
{
public:
    struct LoadPassThroughParams
    {
        WidgetManager* manager = nullptr;
        SharedPtr<Callback> callback;
        // Every file of the chain read so far, the requested one first.
        std::vector<std::string> chainData;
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
    static void _createBaseWidget(xmlNodePtr element, Widget* parent, WidgetType kind, WidgetManager* manager);
    static Widget* _createAndUpdateWidget(xmlNodePtr element, Widget* parent, WidgetType kind, int id,
                                          const Vector2& position, const Vector2& size, Widget* existing);
    static Widget* _newWidget(WidgetType kind, int id, const Vector2& position, const Vector2& size);
    static void _copyFromPrototype(xmlNodePtr element, Widget* widget, Widget* prototype, Widget* parent,
                                   WidgetType kind);
    static void _updateBaseWidget(xmlNodePtr element, Widget* widget);
    static void _updateKind(xmlNodePtr element, Widget* widget, Widget* parent);

    static void _updateWidgetPushButton(xmlNodePtr element, Widget* widget, Widget* parent);
    static void _updateWidgetTimedButton(xmlNodePtr element, Widget* widget, Widget* parent);
    static void _updateWidgetSpinner(xmlNodePtr element, Widget* widget, Widget* parent);
    static void _updateWidgetColorPicker(xmlNodePtr element, Widget* widget, Widget* parent);
    static void _updateWidgetIconList(xmlNodePtr element, Widget* widget, Widget* parent);
    static void _updateWidgetCanvas(xmlNodePtr element, Widget* widget, Widget* parent);
    static void _updateWidgetToggle(xmlNodePtr element, Widget* widget, Widget* parent);
    static void _updateWidgetSlider(xmlNodePtr element, Widget* widget, Widget* parent);
    static void _updateWidgetLabel(xmlNodePtr element, Widget* widget, Widget* parent);
    static void _updateWidgetSlideWheel(xmlNodePtr element, Widget* widget, Widget* parent);
    static void _updateWidgetProgressBar(xmlNodePtr element, Widget* widget, Widget* parent);
    static void _updateWidgetMovingTextBox(xmlNodePtr element, Widget* widget, Widget* parent);

    // Base size in points (sizeMM, size, forceAspect / keepAspect, aspectBasis).
    static Vector2 _parseSizeToScreen(xmlNodePtr element, Widget* existing);
    // Centre in points from the position attributes, with `ownSize` as the
    // widget's size.
    static Vector2 _parsePositionToScreen(xmlNodePtr element, Widget* parent, const Vector2& ownSize);
    // "rx ry [ox oy]": fractions of the screen plus points; false when absent.
    static bool _parseScreenCoordToScreen(xmlNodePtr element, const char* name, Vector2& out);
    // "w h" millimetres to points; false when absent.
    static bool _parseRealWorldToScreen(xmlNodePtr element, const char* name, Vector2& out);
    static bool hasAttribute(xmlNodePtr element, const char* name);
    // Decimal; `missing` when absent, 0 when unreadable, clamped to int.
    static int _parseInt(xmlNodePtr element, const char* name, int missing = -1);
    // `missing` when absent, unreadable or not finite.
    static float _parseFloat(xmlNodePtr element, const char* name, float missing = 0.0f);
    static bool _parseBool(xmlNodePtr element, const char* name);
    static Color _parseColor(xmlNodePtr element, const char* name, bool withAlpha);
    static Vector2 _parsePair(xmlNodePtr element, const char* name);
    static std::string _parseString(xmlNodePtr element, const char* name);
    static SharedPtr<Texture> _getTexture(const std::string& name);
    static SharedPtr<Texture> _getTextureAttribute(xmlNodePtr element, const char* name);
    static std::vector<std::string> _getTextureNames(xmlNodePtr element, const char* format);
    static Widget* _extractParent(xmlNodePtr element, WidgetManager* manager);
    static void _clearPrototypes();
};

// The name the engine's screens know the layout reader by.
using WidgetLayoutLoader = WidgetHelper;

} // namespace Kestovar
