/*
 * Loads widget layouts from XML files and turns them into widgets held by a WidgetManager. A
 * request enters through loadWidgetsXML, and _recurseFileReadCallback then reads the requested
 * file and each base layout it builds on, one read at a time, keeping the texts in the entry of
 * mCallbackMap for that request. When the chain ends, _finishLoad applies the texts from the
 * deepest base up to the requested file, so later files refine widgets with the same id. Each file
 * sets texturePath, then its prototypes, then its widgets, and the prototypes stay shared by the
 * whole chain until the load finishes.
 */
#include "Graphics/GUI/WidgetHelper.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/WidgetLayoutReader.h"
#include "Graphics/GUI/WidgetManager.h"
#include "Graphics/GUI/Widget_Canvas.h"
#include "Graphics/GUI/Widget_ColorPicker.h"
#include "Graphics/GUI/Widget_FingerCatcher.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_IconList.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_MovingTextBox.h"
#include "Graphics/GUI/Widget_ProgressBar.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Graphics/GUI/Widget_ScrollableSet.h"
#include "Graphics/GUI/Widget_Slider.h"
#include "Graphics/GUI/Widget_Spinner.h"
#include "Graphics/GUI/Widget_TimedButton.h"
#include "Graphics/GUI/Widget_Toggle.h"
#include "IO/ContentReader.h"
#include "IO/FileManager.h"
#include "IO/XML.h"
#include "Utilities/Logger.h"
#include "Utilities/PropertyList.h"
#include "Utilities/StringHelper.h"

#include <cstdio>

namespace Kestovar
{

// Loads in progress, keyed by the requested path. An entry lives from loadWidgetsXML until
// _finishLoad erases it, so its presence also means that this path is still being read.
std::map<std::string, WidgetHelper::LoadPassThroughParams> WidgetHelper::mCallbackMap;
// Owns its widgets through raw pointers; _clearPrototypes deletes them. Prototypes are not handed
// to the widget manager.
std::map<std::string, Widget*> WidgetHelper::mPrototypes;
// Prefix that _getTexture puts before each texture name. It is replaced for every layout of a
// chain, so a name is resolved against the path of the file being applied.
std::string WidgetHelper::texturePath;

namespace
{
// The requested path travels with each read under this key. The path of the read itself will not
// do, because for a base layout it differs from the key in mCallbackMap.
const char* const kLayoutPathKey = "layoutPath";

// A null callback is accepted and skipped. The callback receives the address of a local bool, so
// it must read the flag during the call and not keep the pointer.
void invokeWithFlag(const SharedPtr<Callback>& callback, bool success)
{
    if (callback)
    {
        bool flag = success;
        callback->invoke(&flag);
    }
}

// Copies every setting of the prototype into the widget (same kind).
void assignFromPrototype(Widget* widget, const Widget* prototype)
{
    // The casts below are unchecked, so both widgets must be of the same kind; _copyFromPrototype
    // compares the kinds before it calls this.
    switch (widget->mWidgetType)
    {
// The assignment goes through the concrete class, since assigning through Widget would leave out
// the fields that the derived class adds. A new widget kind needs a line here, or its prototypes
// have no effect.
#define KESTOVAR_ASSIGN_KIND(kind, type)                                                                               \
    case kind: *static_cast<type*>(widget) = *static_cast<const type*>(prototype); break;
        KESTOVAR_ASSIGN_KIND(WT_CLASSIC_CONTROLS, Widget_ClassicControls)
        KESTOVAR_ASSIGN_KIND(WT_PUSH_BUTTON, Widget_PushButton)
        KESTOVAR_ASSIGN_KIND(WT_TIMED_BUTTON, Widget_TimedButton)
        KESTOVAR_ASSIGN_KIND(WT_SPINNER, Widget_Spinner)
        KESTOVAR_ASSIGN_KIND(WT_COLOR_PICKER, Widget_ColorPicker)
        KESTOVAR_ASSIGN_KIND(WT_ICON_LIST, Widget_IconList)
        KESTOVAR_ASSIGN_KIND(WT_CANVAS, Widget_Canvas)
        KESTOVAR_ASSIGN_KIND(WT_TOGGLE, Widget_Toggle)
        KESTOVAR_ASSIGN_KIND(WT_SLIDER, Widget_Slider)
        KESTOVAR_ASSIGN_KIND(WT_LABEL, Widget_Label)
        KESTOVAR_ASSIGN_KIND(WT_PROGRESS_BAR, Widget_ProgressBar)
        KESTOVAR_ASSIGN_KIND(WT_MOVING_TEXT_BOX, Widget_MovingTextBox)
        KESTOVAR_ASSIGN_KIND(WT_SLIDEWHEEL, Widget_SlideWheel)
        KESTOVAR_ASSIGN_KIND(WT_SCROLLABLE_SET, Widget_ScrollableSet)
        KESTOVAR_ASSIGN_KIND(WT_SCROLLABLE_GROUP, Widget_ScrollableGroup)
        KESTOVAR_ASSIGN_KIND(WT_GROUP, Widget_Group)
        KESTOVAR_ASSIGN_KIND(WT_FINGER_CATCHER, Widget_FingerCatcher)
#undef KESTOVAR_ASSIGN_KIND
        default: break;
    }
}
} // namespace

// Starts a load and reports its outcome through the callback as a bool. A refused request gets its
// callback with false before this method returns.
void WidgetHelper::loadWidgetsXML(const std::string& path, WidgetManager* manager, SharedPtr<Callback> callback)
{
    // A second request for a path still in progress is refused, not queued; the first load goes on
    // undisturbed.
    if (mCallbackMap.count(path) != 0)
    {
        Logger::printf("Kestovar", Logger::Debug, "Already trying to load widget file: %s\n", path.c_str());
        invokeWithFlag(callback, false);
        return;
    }
    if (manager == nullptr)
    {
        Logger::printf("Kestovar", Logger::Error, "WidgetHelper - no widget manager for layout '%s'\n", path.c_str());
        invokeWithFlag(callback, false);
        return;
    }
    // The entry must exist before readFile is called, because the read callback drops results
    // whose path is not in the map. Putting the path itself into visited makes a base that points
    // back to the requested file count as a loop.
    LoadPassThroughParams& load = mCallbackMap[path];
    load.manager = manager;
    load.callback = callback;
    load.visited.insert(path);
    PropertyList userData;
    userData.setValueForKey(kLayoutPathKey, Property(path));
    FileManager::getInstancePtr()->readFile(path, SharedPtr<Callback>(new Callback(&_recurseFileReadCallback)),
                                            userData, FileManager::PLATFORM_TAGGED);
}

// Handles one file of the chain: keeps its text, then either requests its base with this same
// callback or ends the load. Every way out after the map lookup must do one of the two, or the
// entry would stay and block later requests for the path.
void WidgetHelper::_recurseFileReadCallback(void* parameters)
{
    auto* read = static_cast<FileManager::ReadFileCallbackParameters*>(parameters);
    const bool found = read->buffer != nullptr;
    std::string data;
    if (found)
    {
        // The buffer belongs to this callback. It is copied and freed before the early return
        // below, so a read that no longer has a load does not leak it.
        data.assign(read->buffer, read->length);
        delete[] read->buffer;
        read->buffer = nullptr;
    }
    const Property* key = read->userData.getValueForKey(kLayoutPathKey);
    if (key == nullptr || mCallbackMap.count(key->asString()) == 0)
    {
        return;
    }
    const std::string requested = key->asString();
    // This reference dies when _finishLoad erases the entry, which is why each call of _finishLoad
    // is followed by leaving the method.
    LoadPassThroughParams& load = mCallbackMap[requested];
    // Texts are stored only further down, so an empty chain means that the file at hand is the
    // requested one and not a base.
    const bool isRequestedFile = load.chainData.empty();

    if (!found)
    {
        Logger::printf("Kestovar", Logger::Error, "WidgetHelper - layout file not found: %s\n", read->path.c_str());
        // With the requested file missing the chain is still empty, so _finishLoad applies nothing
        // and only reports the failure.
        if (isRequestedFile)
        {
            load.success = false;
            _finishLoad(requested);
            return;
        }
        // A missing base: the files read so far are still applied.
        _finishLoad(requested);
        return;
    }

    xmlDocPtr document = nullptr;
    // Parsed here only to check the root and find the base. The text is what is kept, and
    // _finishLoad parses it again, so no XML document has to stay alive between reads.
    xmlNodePtr root = XML::loadDocMemory(data.data(), data.size(), "Widgets", document, read->path);
    if (root == nullptr)
    {
        Logger::printf("Kestovar", Logger::Error, "WidgetHelper - '%s' is not a widget layout\n", read->path.c_str());
        if (isRequestedFile)
        {
            load.success = false;
            _finishLoad(requested);
        }
        else
        {
            _finishLoad(requested);
        }
        return;
    }
    if (isRequestedFile)
    {
        // Success depends on the requested file alone; a base that is missing or malformed later
        // on does not take it back.
        load.success = true;
    }
    // Both lists grow together and share their index: the requested file is at 0 and each base
    // follows the file that named it.
    load.chainData.push_back(data);
    load.chainPaths.push_back(read->path);
    // Copied into a string because the node dies with the document freed below.
    const std::string base = ContentReader(root).text("baseLayoutFile");
    const bool hasBase = !base.empty();
    xmlFreeDoc(document);

    if (!hasBase)
    {
        _finishLoad(requested);
        return;
    }
    // If A builds on B and B names A again, visited already holds A and the chain ends there. A
    // and B are both still applied.
    if (load.visited.count(base) != 0)
    {
        Logger::printf("Kestovar", Logger::Error,
                       "WidgetHelper - layout '%s' names '%s' as its base again: the chain loops and stops here\n",
                       read->path.c_str(), base.c_str());
        _finishLoad(requested);
        return;
    }
    // The count includes the requested file and the one just stored. With a limit of 3, the
    // requested file and two bases are read, and a base named by the second one is not.
    if (static_cast<int>(load.chainData.size()) >= MAX_LAYOUT_CHAIN)
    {
        Logger::printf("Kestovar", Logger::Error,
                       "WidgetHelper - layout '%s' builds on more than %d layouts; '%s' is not read\n",
                       requested.c_str(), MAX_LAYOUT_CHAIN - 1, base.c_str());
        _finishLoad(requested);
        return;
    }
    load.visited.insert(base);
    // The requested path is passed on, not the base, so that the next callback finds the same load
    // entry.
    PropertyList userData;
    userData.setValueForKey(kLayoutPathKey, Property(requested));
    FileManager::getInstancePtr()->readFile(base, SharedPtr<Callback>(new Callback(&_recurseFileReadCallback)),
                                            userData, FileManager::EXACT_PATH);
}

// Applies the gathered chain and closes the load. For a chain stored as main, middle, deepest, the
// order is deepest, middle, main, which lets main override both.
void WidgetHelper::_finishLoad(const std::string& path)
{
    auto found = mCallbackMap.find(path);
    if (found == mCallbackMap.end())
    {
        return;
    }
    // A copy, because the entry is erased below while the callback and success flag are still
    // needed.
    LoadPassThroughParams load = found->second;
    // Deepest base first, the requested file last.
    for (std::size_t i = load.chainData.size(); i-- > 0;)
    {
        const std::string& file = load.chainData[i];
        xmlDocPtr document = nullptr;
        xmlNodePtr root = XML::loadDocMemory(file.data(), file.size(), "Widgets", document, load.chainPaths[i]);
        if (root != nullptr)
        {
            _applyLayout(root, load.manager);
            xmlFreeDoc(document);
        }
    }
    // Cleared once after the whole chain, not per file, so that a layout can use or refine
    // prototypes of its bases.
    _clearPrototypes();
    // Erased before the callback runs, so the callback may request the same path again without
    // being refused as a duplicate.
    mCallbackMap.erase(path);
    invokeWithFlag(load.callback, load.success);
}

void WidgetHelper::_applyLayout(xmlNodePtr root, WidgetManager* manager)
{
    // Must come before prototypes and widgets are read, since their texture names are resolved
    // with this prefix.
    texturePath = ContentReader(root).text("texturePath");
    // Prototypes are read in a pass of their own, so a widget may use one that stands further down
    // in the same file.
    _createAndUpdateWidgetPrototypes(root);
    ContentReader(root).forEachChild(nullptr, [manager](ContentReader& child) {
        Logger::printf("Kestovar", Logger::Debug, "node name: %s\n", child.elementName());
        if (!ContentReader::isElement(child.element(), "Widget"))
        {
            return;
        }
        Logger::printf("Kestovar", Logger::Debug, "WidgetHelper loadWidgetsXML - found widget\n");
        WidgetLayoutReader element(child, texturePath);
        WidgetType kind;
        if (!readKind(element, kind))
        {
            return;
        }
        _createBaseWidget(element, _extractParent(element, manager), kind, manager);
    });
}

// On false the caller must skip the element, as kind may then hold no valid value.
bool WidgetHelper::readKind(WidgetLayoutReader& element, WidgetType& kind)
{
    if (!Widget::getWidgetTypeFromString(element._parseString("type"), kind))
    {
        element.content().refuse("type", "is not a widget kind; the element is skipped");
        return false;
    }
    return true;
}

void WidgetHelper::_createAndUpdateWidgetPrototypes(xmlNodePtr root)
{
    ContentReader(root).forEachChild("WidgetPrototype", [](ContentReader& child) {
        WidgetLayoutReader element(child, texturePath);
        const std::string name = element._parseString("name");
        Logger::printf("Kestovar", Logger::Debug, "Loading widget prototype: %s\n", name.c_str());
        WidgetType kind;
        if (!readKind(element, kind))
        {
            return;
        }
        // A name already known, from this file or from a base, refines that prototype in place
        // instead of replacing it.
        auto existing = mPrototypes.find(name);
        if (existing != mPrototypes.end())
        {
            existing->second->_updateFromLayout(element, nullptr);
            _updateBaseWidget(element, existing->second);
            return;
        }
        const Vector2 size = element._parseSizeToScreen(nullptr);
        const Vector2 position = element._parsePositionToScreen(nullptr, size);
        // No parent, no existing widget and id -1: this always builds a new object. The element
        // may itself name an earlier prototype to start from.
        Widget* prototype = _createAndUpdateWidget(element, nullptr, kind, -1, position, size, nullptr);
        if (prototype != nullptr)
        {
            mPrototypes[name] = prototype;
        }
    });
}

// Returns null for a missing attribute, a negative id or a parent not loaded yet. In the last case
// the widget is still created, only placed without its parent.
Widget* WidgetHelper::_extractParent(WidgetLayoutReader& element, WidgetManager* manager)
{
    if (!element.hasAttribute("parent"))
    {
        return nullptr;
    }
    const int parentId = element._parseInt("parent");
    if (parentId < 0)
    {
        return nullptr;
    }
    Widget* parent = manager->getWidget(parentId);
    if (parent == nullptr)
    {
        Logger::printf("Kestovar", Logger::Warn,
                       "Parent with id [%d] has not yet been loaded. Place parent entry above child entry!\n",
                       parentId);
    }
    return parent;
}

void WidgetHelper::_createBaseWidget(WidgetLayoutReader& element, Widget* parent, WidgetType kind,
                                     WidgetManager* manager)
{
    // An element without an id gets -1, is not looked up, and therefore makes a new widget on each
    // load.
    const int id = element._parseInt("id", -1);
    Widget* existing = id >= 0 ? manager->getWidget(id) : nullptr;
    // The kind of a widget cannot change afterwards, because the attribute readers cast it to the
    // class of its kind.
    if (existing != nullptr && existing->mWidgetType != kind)
    {
        Logger::printf("Kestovar", Logger::Warn,
                       "Error: trying to override a widget using a different widget type!!\n");
        return;
    }
    // The size comes first because justified positions depend on it. The existing widget is passed
    // for keepAspect.
    const Vector2 size = element._parseSizeToScreen(existing);
    const Vector2 position = element._parsePositionToScreen(parent, size);
    Widget* widget = _createAndUpdateWidget(element, parent, kind, id, position, size, existing);
    // An existing widget is already registered, so it is not added again and its priority
    // attribute is not read.
    if (widget == nullptr || existing != nullptr)
    {
        return;
    }
    int priority = element._parseInt("priority", 0);
    if (priority < 0)
    {
        priority = 0;
    }
    manager->addWidget(widget, priority);
}

// Returns an object owned by the caller until it is put into the manager or into mPrototypes.
Widget* WidgetHelper::_newWidget(WidgetType kind, int id, const Vector2& position, const Vector2& size)
{
    switch (kind)
    {
        case WT_CLASSIC_CONTROLS: return new Widget_ClassicControls(id, position, size);
        case WT_PUSH_BUTTON: return new Widget_PushButton(id, position, size);
        case WT_TIMED_BUTTON: return new Widget_TimedButton(id, position, size);
        case WT_SPINNER: return new Widget_Spinner(id, position, size);
        case WT_COLOR_PICKER: return new Widget_ColorPicker(id, position, size);
        case WT_ICON_LIST: return new Widget_IconList(id, position, size);
        case WT_CANVAS: return new Widget_Canvas(id, position, size);
        case WT_TOGGLE: return new Widget_Toggle(id, position, size);
        case WT_SLIDER: return new Widget_Slider(id, position, size);
        case WT_LABEL: return new Widget_Label(id, position, size);
        case WT_PROGRESS_BAR: return new Widget_ProgressBar(id, position, size);
        case WT_MOVING_TEXT_BOX: return new Widget_MovingTextBox(id, position, size);
        case WT_SLIDEWHEEL: return new Widget_SlideWheel(id, position, size);
        case WT_SCROLLABLE_SET: return new Widget_ScrollableSet(id, position, size);
        case WT_SCROLLABLE_GROUP: return new Widget_ScrollableGroup(id, position, size);
        case WT_GROUP: return new Widget_Group(id, position, size);
        case WT_FINGER_CATCHER: return new Widget_FingerCatcher(id, position, size);
        default:
            // Manipulators have no class; number spinners are built in code.
            return nullptr;
    }
}

Widget* WidgetHelper::_createAndUpdateWidget(WidgetLayoutReader& element, Widget* parent, WidgetType kind, int id,
                                             const Vector2& position, const Vector2& size, Widget* existing)
{
    if (existing != nullptr)
    {
        // Only pos moves an existing widget; attributes such as justifyWidget change the computed
        // position but have no effect without it. The parent offset comes from this element too,
        // so an override must repeat parent to keep it.
        if (element.hasAttribute("pos"))
        {
            existing->setLocalPosition(position);
        }
        if (element.hasAttribute("size"))
        {
            existing->setBaseSize(size);
        }
        existing->_updateFromLayout(element, parent);
        _updateBaseWidget(element, existing);
        return existing;
    }
    Widget* widget = _newWidget(kind, id, position, size);
    if (widget == nullptr)
    {
        Logger::printf("Kestovar", Logger::Error, "WidgetHelper - widget type %d cannot be made from a layout\n",
                       static_cast<int>(kind));
        return nullptr;
    }
    const std::string prototypeName = element._parseString("prototype");
    // NONE counts as no prototype, and an unknown name leaves the widget with its constructor
    // values.
    if (!prototypeName.empty() && prototypeName != "NONE")
    {
        auto prototype = mPrototypes.find(prototypeName);
        if (prototype != mPrototypes.end())
        {
            _copyFromPrototype(element, widget, prototype->second, parent, kind);
        }
    }
    // Runs after the prototype was copied, so the element's own attributes win over the copied
    // ones.
    widget->_updateFromLayout(element, parent);
    _updateBaseWidget(element, widget);
    return widget;
}

void WidgetHelper::_copyFromPrototype(WidgetLayoutReader& element, Widget* widget, Widget* prototype, Widget* parent,
                                      WidgetType kind)
{
    if (prototype->mWidgetType != kind)
    {
        Logger::printf("Kestovar", Logger::Error,
                       "Error! widget and its prototype are different types: %d is %d, prototype is %d\n",
                       widget->getWidgetNameAsInt(), static_cast<int>(kind), static_cast<int>(prototype->mWidgetType));
        return;
    }
    // The assignment overwrites the name along with the other settings, so it is saved and put
    // back.
    const std::string name = widget->getName();
    assignFromPrototype(widget, prototype);
    widget->setName(name);
    // The widget is not registered at this point; _createBaseWidget adds it to the manager later.
    widget->mManager = nullptr;
    // Measured again now that the widget carries the prototype's size, which keepAspect uses. With
    // a 200 by 100 prototype and a new width of 80, the height becomes 40.
    const Vector2 size = element._parseSizeToScreen(widget);
    const Vector2 position = element._parsePositionToScreen(parent, size);
    if (element.hasAttribute("pos"))
    {
        widget->setLocalPosition(position);
    }
    if (element.hasAttribute("size"))
    {
        widget->setBaseSize(size);
    }
}

// Applies the settings common to all kinds. An absent attribute leaves the value that came from
// the constructor, a prototype or a base layout.
void WidgetHelper::_updateBaseWidget(WidgetLayoutReader& element, Widget* widget)
{
    if (element.hasAttribute("visible"))
    {
        widget->mVisible = element._parseBool("visible");
    }
    if (element.hasAttribute("enabled"))
    {
        widget->setEnabled(element._parseBool("enabled"));
    }
    if (element.hasAttribute("orientation"))
    {
        // Compared without regard to case; any value not listed below means portrait.
        const std::string value = StringHelper::toLower(element._parseString("orientation"));
        if (value == "portrait_down")
        {
            widget->mOrientation = WO_PortraitUpsideDown;
        }
        else if (value == "landscape_up")
        {
            widget->mOrientation = WO_LandscapeOther;
        }
        else if (value == "landscape_down")
        {
            widget->mOrientation = WO_Landscape;
        }
        else
        {
            widget->mOrientation = WO_Portrait;
        }
        widget->_updateAABB();
    }
    if (element.hasAttribute("layer"))
    {
        const int layer = element._parseInt("layer", 1);
        // A negative layer falls back to 1, while 0 is kept.
        widget->setLayer(layer < 0 ? 1 : layer);
    }
}

// The map holds raw pointers, so the widgets must be deleted before the entries go. No prototype
// pointer may be kept beyond this call.
void WidgetHelper::_clearPrototypes()
{
    for (auto& entry : mPrototypes)
    {
        delete entry.second;
    }
    mPrototypes.clear();
}

} // namespace Kestovar
