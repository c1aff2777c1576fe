/*
 * Parses a redirect table from memory and hands its file pairs to the file manager, carrying each
 * OrigFile name forward to the RedirectFile that follows it.
 */
#include "World/RedirectTable.h"

#include "IO/ContentReader.h"
#include "IO/FileManager.h"
#include "IO/XML.h"
#include "Utilities/Logger.h"

namespace Ondrel
{

using namespace Kestovar;

int RedirectTable::load(const char* buffer, std::size_t length, const std::string& path)
{
    if (buffer == nullptr || length == 0)
    {
        return 0;
    }
    xmlDocPtr document = nullptr;
    xmlNodePtr root = XML::loadDocMemory(buffer, length, "RedirectData", document, path);
    if (root == nullptr)
    {
        Logger::printf("QJX", Logger::Error, "%s is not a redirect table (root \"RedirectData\").\n", path.c_str());
        return 0;
    }
    int registered = 0;
    ContentReader(path, root).forEachChild("RedirectEntry", [&](ContentReader& entry) {
        // Declared per entry, so a name left without a replacement cannot leak into the next
        // entry.
        std::string source;
        entry.forEachChild(nullptr, [&](ContentReader& file) {
            if (ContentReader::isElement(file.element(), "OrigFile"))
            {
                source = file.text("name");
            }
            else if (ContentReader::isElement(file.element(), "RedirectFile"))
            {
                FileManager::getInstancePtr()->addRedirectEntry(source, file.text("name"));
                // A name serves one pair only; the next pair needs its own OrigFile.
                source.clear();
                ++registered;
            }
        });
    });
    // The reader walks nodes of this document, so it is freed only after the walk.
    xmlFreeDoc(document);
    return registered;
}

} // namespace Ondrel
