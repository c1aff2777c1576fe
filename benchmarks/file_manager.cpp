// Cost of looking a file up through the device tags: on a high-resolution
// tablet a plain file in the shipped folder is found after 4 tags x 2 base
// folders. The exact-path read of the same file is the baseline.

#include <benchmark/benchmark.h>

#include "Containers/Callback.h"
#include "IO/FileManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"
#include "support/host/TempFolder.h"

using namespace Kestovar;

namespace
{

void freeBuffer(void* data)
{
    auto* params = static_cast<FileManager::ReadFileCallbackParameters*>(data);
    benchmark::DoNotOptimize(params->length);
    delete[] params->buffer;
}

void runReads(benchmark::State& state, FileManager::PlatformPolicy policy)
{
    Logger::mMinimalSeverityToLog = Logger::Error;
    Kestovar::Testing::TempFolder downloads, bundle;
    bundle.write("/Data/SN_Game.xml", std::string(4096, 'x'));
    FileManager* manager = FileManager::getInstancePtr();
    FileManager::FH_StandardFileSystem handler;
    handler.addBasePath(downloads.path(), 0);
    handler.addBasePath(bundle.path(), 1);
    manager->removeFileHandler(manager->mDefaultHandler);
    manager->addFileHandler(FileManager::DEFAULT_HANDLER_PRIORITY, &handler);
    PlatformManager::getInstancePtr()->setPlatformFlags(PlatformManager::ResolutionHigh |
                                                        static_cast<int>(PlatformManager::DeviceTablet));
    manager->updatePlatformTags();

    SharedPtr<Callback> callback(new Callback(&freeBuffer));
    PropertyList userData;
    for (auto _ : state)
        manager->readFile("/Data/SN_Game.xml", callback, userData, policy);

    manager->removeFileHandler(&handler);
    manager->addFileHandler(FileManager::DEFAULT_HANDLER_PRIORITY, manager->mDefaultHandler);
    PlatformManager::getInstancePtr()->setPlatformFlags(0);
    manager->updatePlatformTags();
}

void BM_ReadExactPath(benchmark::State& state)
{
    runReads(state, FileManager::EXACT_PATH);
}

void BM_ReadThroughFourTags(benchmark::State& state)
{
    runReads(state, FileManager::PLATFORM_TAGGED);
}

} // namespace

BENCHMARK(BM_ReadExactPath);
BENCHMARK(BM_ReadThroughFourTags);
