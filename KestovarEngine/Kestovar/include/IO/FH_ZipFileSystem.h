#pragma once

// File handler "ZIP": serves the members of one zip archive by name.

#include <memory>
#include <string>
#include <vector>

#include "IO/FileManager.h"
#include "IO/ZipArchiveReader.h"

namespace Kestovar
{

class FileManager::FH_ZipFileSystem : public FileManager::FileHandler
{
public:
    // `basePath` is put in front of a requested name that is not a member by itself
    // ("Zorrit/" makes "/Data/a.xml" also find "Zorrit/Data/a.xml").
    FH_ZipFileSystem(const std::string& archivePath, const std::string& basePath);
    ~FH_ZipFileSystem() override;

    void fileExists(const std::string& name, SharedPtr<Callback> callback, const PropertyList& userData) override;
    void readFile(const std::string& name, SharedPtr<Callback> callback, const PropertyList& userData) override;
    std::string getName() override { return "ZIP"; }

    const std::vector<std::string>& getFilenames() const { return mFilenames; }

private:
    // The member that answers `name`, or empty when none does.
    std::string findMember(const std::string& name) const;
    void readFileSucceeded(const std::string& name, const std::string& member, SharedPtr<Callback> callback,
                           const PropertyList& userData);
    void fileExistsSuceeded(const std::string& name, const std::string& member, SharedPtr<Callback> callback,
                            const PropertyList& userData);

    std::unique_ptr<ZipArchiveReader> mReader;
    std::string mBasePath;
    std::vector<std::string> mFilenames;
};

} // namespace Kestovar
