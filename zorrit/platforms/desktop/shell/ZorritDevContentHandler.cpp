/*
 * Serves files from a development folder's Content directory, except for the names that serves()
 * refuses. Existence checks and reads pass the same filter first, so a refused name fails in both;
 * other names go on to the standard file system handler.
 */
#include "ZorritDevContentHandler.h"

#include <filesystem>

namespace Zorrit
{

using namespace Kestovar;

ZorritDevContentHandler::ZorritDevContentHandler(const std::string& folder)
{
    addBasePath((std::filesystem::path(folder) / "Content").string(), 0);
}

bool ZorritDevContentHandler::serves(const std::string& name)
{
    for (const char* placeholder :
         {"/Zorrit/Textures/NO_TEX.png", "/Zorrit/Textures/NO_TEX-HD.png", "/Zorrit/Textures/NO_TEX-Tab.png"})
        if (name == placeholder)
            return false;
    // Matches anywhere in the name, so /Zorrit/Curves/a.xml is refused whatever path precedes it.
    for (const char* folder : {"/Zorrit/Curves/", "/Zorrit/Textures/"})
        if (name.find(folder) != std::string::npos)
            return false;
    return true;
}

void ZorritDevContentHandler::fileExists(const std::string& name, SharedPtr<Callback> callback,
                                         const PropertyList& userData)
{
    if (!serves(name))
    {
        // The return keeps a refused name from also being looked up by the base class.
        FileManager::getInstancePtr()->_existFail(name, this, callback, userData);
        return;
    }
    FH_StandardFileSystem::fileExists(name, callback, userData);
}

void ZorritDevContentHandler::readFile(const std::string& name, SharedPtr<Callback> callback,
                                       const PropertyList& userData)
{
    if (!serves(name))
    {
        FileManager::getInstancePtr()->_readFail(name, this, callback, userData);
        return;
    }
    FH_StandardFileSystem::readFile(name, callback, userData);
}

} // namespace Zorrit
