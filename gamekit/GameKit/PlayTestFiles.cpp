#include "GameKit/PlayTestFiles.h"

#include <filesystem>
#include <fstream>
#include <memory>

namespace GameKit
{

using namespace Kestovar;

PlayTestFiles::PlayTestFiles(std::string libraryFolder)
    : mMetaFile(libraryFolder + "/metaTemp.xml"), mCompanion(libraryFolder + "/metaTemp.editordata")
{
}

bool PlayTestFiles::serves(const std::string& name) const
{
    return !name.empty() && (name == mMetaFile || name == mCompanion);
}

void PlayTestFiles::fileExists(const std::string& name, SharedPtr<Callback> callback, const PropertyList& userData)
{
    FileManager* manager = FileManager::getInstancePtr();
    std::error_code ec;
    if (!serves(name) || !std::filesystem::is_regular_file(name, ec))
    {
        manager->_existFail(name, this, callback, userData);
        return;
    }
    manager->_existSuccess(name, this, callback);
    if (callback)
    {
        FileManager::FileExistsCallbackParameters params{name, true, name, getName(), userData};
        callback->invoke(&params);
    }
}

void PlayTestFiles::readFile(const std::string& name, SharedPtr<Callback> callback, const PropertyList& userData)
{
    FileManager* manager = FileManager::getInstancePtr();
    std::error_code ec;
    if (!serves(name) || !std::filesystem::is_regular_file(name, ec))
    {
        manager->_readFail(name, this, callback, userData);
        return;
    }
    std::ifstream in(name, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    std::unique_ptr<char[]> buffer(size >= 0 ? new char[static_cast<std::size_t>(size) + 1] : nullptr);
    in.seekg(0);
    if (size < 0 || (size > 0 && !in.read(buffer.get(), size)))
    {
        manager->_readFail(name, this, callback, userData);
        return;
    }
    manager->_readSuccess(name, this, callback);
    if (!callback)
    {
        return;
    }
    FileManager::ReadFileCallbackParameters params{name, buffer.release(), static_cast<unsigned long>(size),
                                                   name, getName(),        userData};
    callback->invoke(&params);
}

} // namespace GameKit
