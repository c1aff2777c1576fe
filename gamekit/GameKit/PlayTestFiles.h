#pragma once

// The files both games' level editors write into the user folder, served
// back to the game by their paths.
//
// PlayTestFiles: a level is play-tested from its objects file saved in the
// user folder, named by its path there ("<Library>/metaTemp.xml"). The
// content handlers serve content paths only, so this handler serves exactly
// that file and its companion, and nothing else of the user folder.
//
// SavedLevelFiles: without a development folder an editor's save stays in
// the user folder ("<Library>/Levels/N.xml", the sibling's
// "<Library>/Zorrit/Levels/N.xml", with its ".editordata" companion). This
// handler serves those files for the content paths of the level they were
// saved from ("/Levels/.../N.xml"), ahead of the shipped content, so a
// reload, and any later play of the level, shows what was saved. A name the
// user folder has no file for goes on to the other handlers.

#include "IO/FileManager.h"

#include <string>
#include <vector>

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

class SavedLevelFiles : public Kestovar::FileManager::FileHandler
{
public:
    // Ahead of the file system's content (50); the development folder (25)
    // takes its place when there is one.
    static constexpr int PRIORITY = 26;

    // `contentFolders`: the content paths of the levels ("/Levels/", and the
    // sibling's "/Zorrit/Levels/"); `savedFolder`: the host folder the editor
    // saves them into.
    SavedLevelFiles(std::vector<std::string> contentFolders, std::string savedFolder);

    void fileExists(const std::string& name, Kestovar::SharedPtr<Kestovar::Callback> callback,
                    const Kestovar::PropertyList& userData) override;
    void readFile(const std::string& name, Kestovar::SharedPtr<Kestovar::Callback> callback,
                  const Kestovar::PropertyList& userData) override;
    std::string getName() override { return "SAVED_LEVELS"; }

    // The host file that stands for a content path: the saved folder's file of
    // the same name for an objects file or companion below the levels'
    // content folder; empty for any other name, a name with "..", or a file
    // the folder does not hold.
    std::string savedFile(const std::string& name) const;

private:
    std::vector<std::string> mContentFolders;
    std::string mSavedFolder;
};

} // namespace GameKit
