/*
 * Assembles a shell that tests can start and take down inside one process, and answers questions
 * about the messages it broadcast. The constructor makes the folders, services and local clients,
 * points a context at them, lets the test adjust it, then builds the controller and the delegate
 * around it. Starting is a separate step, so a test can first put files into the content folder.
 * The device, screen manager and databases are shared by the process, so the destructor resets
 * them and only one harness should live at a time.
 */
#include "ShellTestSupport.h"

#include "support/engine/ScreenFixtures.h"

#include "Database/DatabaseManager.h"
#include "Messages/Message.h"

#include <filesystem>

namespace Ondrel::Testing
{

using namespace Kestovar;

bool MessageRecorder::messageRx(const Message& message)
{
    messages.push_back({message.getId(), message.mProperties});
    return false;
}

std::vector<int> MessageRecorder::ids() const
{
    std::vector<int> result;
    for (const RecordedMessage& message : messages)
        result.push_back(message.id);
    return result;
}

int MessageRecorder::count(int id) const
{
    int n = 0;
    for (const RecordedMessage& message : messages)
        n += message.id == id ? 1 : 0;
    return n;
}

// Gives the first match in order of arrival, or null. The pointer leads into the messages vector,
// so recording another message can invalidate it.
const RecordedMessage* MessageRecorder::find(int id) const
{
    for (const RecordedMessage& message : messages)
    {
        if (message.id == id)
            return &message;
    }
    return nullptr;
}

namespace
{

Host::ServicesOptions servicesOptions(const std::string& library)
{
    Host::ServicesOptions options;
    options.libraryFolder = library;
    // The harness starts without a connection; a test goes online by
    // setting the reachability itself.
    options.settings.set("network_reachable", "0");
    return options;
}

} // namespace

// The device name has to be one findDevice knows, since its result is dereferenced.
ShellHarness::ShellHarness(const char* deviceName, EAGLView* view, const std::function<void(ShellContext&)>& configure)
    : device(*Host::findDevice(deviceName)), mContent(root.file("Content")), mLibrary(root.file("Library"))
{
    std::filesystem::create_directories(mContent);
    std::filesystem::create_directories(mLibrary);
    services = std::make_unique<Host::Services>(servicesOptions(mLibrary));
    analytics = std::make_unique<LocalAnalyticsClient>(services->analytics);
    backend = std::make_unique<LocalBackendClient>(services->queue);
    DeviceHelpers::setDevice(&device);

    ShellContext context;
    context.device = &device;
    context.contentFolder = mContent;
    context.libraryFolder = mLibrary;
    context.documentsFolder = root.file("Documents");
    context.services = services.get();
    context.analytics = analytics.get();
    context.backend = backend.get();
    context.runLoop = &runLoop;
    context.clock = &clock;
    context.appInfo.bundleIdentifier = "com.kestovar.ondrel";
    context.appInfo.bundleVersion = "1.2";
    context.appInfo.buildNumber = "345";
    context.appInfo.buildDate = "May 4 2012";
    context.appInfo.buildInfo = "test build";
    context.preferredLanguages = {"en"};
    // Runs after every field is filled, so it can replace any of them, but the services already
    // exist and keep the original library folder.
    if (configure)
        configure(context);
    controller = std::make_unique<OndrelViewController>(context, view);
    delegate = std::make_unique<OndrelAppDelegate>(controller.get());
}

ShellHarness::~ShellHarness()
{
    Kestovar::Testing::resetScreenManager();
    // The delegate holds a plain pointer to the controller, so it goes first. The databases are
    // closed after both, while the temporary folder still exists.
    delegate.reset();
    controller.reset();
    DatabaseManager::closeDatabase(PlayerDatabases::kMainKey);
    DatabaseManager::closeDatabase(PlayerDatabases::kSiblingKey);
    DeviceHelpers::setDevice(nullptr);
}

void ShellHarness::start()
{
    controller->viewDidLoad(delegate.get());
    delegate->didFinishLaunching();
    controller->viewWillAppear();
    controller->viewDidAppear();
    delegate->applicationDidBecomeActive();
}

} // namespace Ondrel::Testing
