#include "ShellTestSupport.h"

#include "support/engine/ScreenFixtures.h"

#include "Database/DatabaseManager.h"
#include "Messages/Message.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>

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

const RecordedMessage* MessageRecorder::find(int id) const
{
    for (const RecordedMessage& message : messages)
    {
        if (message.id == id)
            return &message;
    }
    return nullptr;
}

void runSql(const std::string& path, const std::string& sql)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
    {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path);
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("SQL failed on " + path + ": " + message);
}

std::vector<std::string> queryRows(const std::string& path, const std::string& sql)
{
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
    {
        while (sqlite3_step(statement) == SQLITE_ROW)
        {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
            {
                const unsigned char* text = sqlite3_column_text(statement, i);
                row += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
            rows.push_back(row);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

std::string storedVersion(const std::string& path)
{
    const std::vector<std::string> rows = queryRows(path, "SELECT Value FROM Settings WHERE Name='DatabaseVersion'");
    return rows.empty() ? std::string() : rows.front();
}

namespace
{

Host::ServicesOptions servicesOptions(const std::string& library)
{
    Host::ServicesOptions options;
    options.libraryFolder = library;
    return options;
}

} // namespace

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
    if (configure)
        configure(context);
    controller = std::make_unique<OndrelViewController>(context, view);
    delegate = std::make_unique<OndrelAppDelegate>(controller.get());
}

ShellHarness::~ShellHarness()
{
    Kestovar::Testing::resetScreenManager();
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
