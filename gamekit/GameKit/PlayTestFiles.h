#pragma once

// Both games' level editors play-test a level from its objects file saved in
// the user folder, named by its path there ("<Library>/metaTemp.xml"). The
// content handlers serve content paths only, so this handler serves exactly
// that file and its companion, and nothing else of the user folder.

#include "IO/FileManager.h"

#include <string>

namespace GameKit
{

class PlayTestFiles : public Kestovar::FileManager::FileHandler
{
public:
    static constexpr int PRIORITY = 24;

    explicit PlayTestFiles(std::string libraryFolder);

    void fileExists(const std::string& name, Kestovar::SharedPtr<Kestovar::Callback> callback,
                    const Kestovar::PropertyList& userData) override;
    void readFile(const std::string& name, Kestovar::SharedPtr<Kestovar::Callback> callback,
                  const Kestovar::PropertyList& userData) override;
    std::string getName() override { return "PLAY_TEST"; }

    // Whether the handler serves that name.
    bool serves(const std::string& name) const;

private:
    std::string mMetaFile;
    std::string mCompanion;
};

} // namespace GameKit
