#pragma once

// The development content folder as a file source (--dev-content DIR): the
// folder's "Content" tree is read ahead of the shipped content, at priority
// 25, except the placeholder textures and anything under the curve and
// texture folders, which always come from the game's own content.

#include "IO/FileManager.h"

#include <string>

namespace Zorrit
{

class ZorritDevContentHandler : public Kestovar::FileManager::FH_StandardFileSystem
{
public:
    static constexpr int kPriority = 25;

    // `folder`: the development folder; its "Content" folder is served.
    explicit ZorritDevContentHandler(const std::string& folder);

    // Whether a content path may come from the development folder.
    static bool serves(const std::string& name);

    void fileExists(const std::string& name, Kestovar::SharedPtr<Kestovar::Callback> callback,
                    const Kestovar::PropertyList& userData) override;
    void readFile(const std::string& name, Kestovar::SharedPtr<Kestovar::Callback> callback,
                  const Kestovar::PropertyList& userData) override;
    std::string getName() override { return "DEV_CONTENT"; }
};

} // namespace Zorrit
