#pragma once

// What the shell's tests share: a temporary content folder and user folder,
// the host services on them, the local online clients, a run loop with a
// fixed-step clock, and the view controller and delegate built on all that;
// plus a receiver that records every platform message broadcast.

#include "OndrelAppDelegate.h"
#include "OndrelViewController.h"

#include "DeviceTable.h"
#include "DisplayLink.h"
#include "Services.h"

#include "Messages/MessageReceiver.h"
#include "Utilities/PropertyList.h"

#include "support/engine/SqlFiles.h"
#include "support/host/TempFolder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ondrel::Testing
{

struct RecordedMessage
{
    int id = 0;
    Kestovar::PropertyList properties;
};

// Records every category-16 message it is offered and lets it pass on.
class MessageRecorder : public Kestovar::MessageReceiver
{
public:
    MessageRecorder() : Kestovar::MessageReceiver(16) {}
    bool messageRx(const Kestovar::Message& message) override;

    std::vector<int> ids() const;
    int count(int id) const;
    const RecordedMessage* find(int id) const;

    std::vector<RecordedMessage> messages;
};

using Kestovar::Testing::queryRows;
using Kestovar::Testing::runSql;
using Kestovar::Testing::storedVersion;

class ShellHarness
{
public:
    // `view` (not owned) may be null: the controller then draws nothing.
    // `configure`, when given, adjusts the context before the controller is made.
    explicit ShellHarness(const char* deviceName = "phone", EAGLView* view = nullptr,
                          const std::function<void(ShellContext&)>& configure = {});
    ~ShellHarness();

    // The phone's start: controller loaded, launch, view appears, active.
    void start();

    const std::string& content() const { return mContent; }
    const std::string& library() const { return mLibrary; }
    std::string contentFile(const std::string& relative) const { return mContent + "/" + relative; }
    std::string libraryFile(const std::string& relative) const { return mLibrary + "/" + relative; }

    Kestovar::Testing::TempFolder root;
    const Kestovar::Host::DeviceProfile& device;
    std::unique_ptr<Kestovar::Host::Services> services;
    std::unique_ptr<LocalAnalyticsClient> analytics;
    std::unique_ptr<LocalBackendClient> backend;
    Kestovar::Host::RunLoop runLoop;
    Kestovar::Host::FixedStepFrameClock clock{16666667};
    std::unique_ptr<OndrelViewController> controller;
    std::unique_ptr<OndrelAppDelegate> delegate;

private:
    std::string mContent;
    std::string mLibrary;
};

} // namespace Ondrel::Testing
