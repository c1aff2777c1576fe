// Feeds arbitrary bytes to the widget layout loader as a layout that names
// itself (and a second copy) as its base, then updates and resets what it built.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/WidgetHelper.h"
#include "Graphics/GUI/WidgetManager.h"
#include "IO/FileManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PropertyList.h"

using namespace Kestovar;

namespace
{

// Serves the current input under two names, and nothing else.
class FuzzFiles : public FileManager::FileHandler
{
public:
    // Holds the bytes of the current run; it must be filled before a load starts, because
    // readFile() copies from it.
    std::string contents;

    // The result lives on the stack, so the callback may use it only during invoke(). The manager
    // is told of the outcome first, then the callback runs, all before this method returns.
    void fileExists(const std::string& name, SharedPtr<Callback> callback, const PropertyList& userData) override
    {
        if (!served(name))
        {
            FileManager::getInstancePtr()->_existFail(name, this, callback, userData);
            return;
        }
        FileManager::getInstancePtr()->_existSuccess(name, this, callback);
        FileManager::FileExistsCallbackParameters result{name, true, name, getName(), userData};
        callback->invoke(&result);
    }

    // The receiver owns the buffer.
    void readFile(const std::string& name, SharedPtr<Callback> callback, const PropertyList& userData) override
    {
        if (!served(name))
        {
            FileManager::getInstancePtr()->_readFail(name, this, callback, userData);
            return;
        }
        // The last byte is allocated but not written, and the size passed on leaves it out, so a
        // reader can't count on a terminator.
        char* buffer = new char[contents.size() + 1];
        std::memcpy(buffer, contents.data(), contents.size());
        FileManager::getInstancePtr()->_readSuccess(name, this, callback);
        FileManager::ReadFileCallbackParameters result{name, buffer, contents.size(), name, getName(), userData};
        callback->invoke(&result);
    }

    std::string getName() override { return "FUZZ"; }

private:
    static bool served(const std::string& name) { return name == "/Data/fuzz.xml" || name == "/Data/base.xml"; }
};

class Ignore : public WidgetManagerEventHandler
{
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The handler is registered once per process and then reused. Registering it on every run
    // would pile up handlers in the shared file manager.
    static FuzzFiles* files = [] {
        Logger::mMinimalSeverityToLog = Logger::Fatal + 1;
        ScreenCoord::setScreen(Vector2(320, 480), Vector2(51.2f, 76.8f));
        auto* handler = new FuzzFiles;
        FileManager::getInstancePtr()->addFileHandler(1, handler);
        return handler;
    }();
    files->contents.assign(reinterpret_cast<const char*>(data), size);

    Ignore ignore;
    WidgetManager manager(&ignore, Vector2(320, 480));
    int calls = 0;
    class Count : public Callback
    {
    public:
        explicit Count(int& n) : mN(n) {}
        void invoke(void*) override { ++mN; }

    private:
        int& mN;
    };
    // The callback writes to calls through a reference. The check below reads the count straight
    // after this returns, which works because FuzzFiles answers each request within the call.
    WidgetHelper::loadWidgetsXML("/Data/fuzz.xml", &manager, SharedPtr<Callback>(new Count(calls)));
    // A load has to report exactly once, good or bad, and leave no loading mark or prototype
    // behind that could reach the next input.
    if (calls != 1 || WidgetHelper::isLoading("/Data/fuzz.xml") || !WidgetHelper::mPrototypes.empty())
    {
        __builtin_trap();
    }
    // One finger goes down at the centre of the 320 by 480 screen, moves 10 units both ways and
    // lifts there, with a frame after each step.
    manager.touchDown(0, Vector2(160, 240));
    manager.update(1.0f / 60.0f);
    manager.touchMoved(0, Vector2(170, 250), Vector2(160, 240));
    manager.update(1.0f / 60.0f);
    manager.touchUp(0, Vector2(170, 250));
    manager.update(1.0f / 60.0f);
    return 0;
}
