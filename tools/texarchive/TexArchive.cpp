// texarchive: makes a game's texture archive and its texture settings from
// the content in the repository.
//
//   texarchive archive --out FILE --prefix PREFIX FOLDER
//       Zips every file under FOLDER (sub-folders too), in name order, as
//       PREFIX + its path below FOLDER. The members are deflated and carry a
//       fixed date, so the same files always give the same archive.
//   texarchive settings --out FILE --from SETTINGS.xml --prefix PREFIX
//       Writes the texture settings of SETTINGS.xml whose texture names start
//       with PREFIX, in their order: a game that shares another's settings
//       file takes its own entries from it, so both load its textures alike.
//
// Either output is written beside FILE and renamed over it once complete, so
// a failing build never leaves half a file behind.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace
{

namespace fs = std::filesystem;

void usage(std::ostream& out)
{
    out << "usage: texarchive archive --out FILE --prefix PREFIX FOLDER\n"
           "       texarchive settings --out FILE --from SETTINGS.xml --prefix PREFIX\n";
}

bool readFile(const fs::path& path, std::vector<char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool putInPlace(const fs::path& temporary, const fs::path& out)
{
    std::error_code ec;
    fs::rename(temporary, out, ec);
    if (ec)
    {
        std::cerr << "texarchive: cannot write " << out << ": " << ec.message() << "\n";
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

int makeArchive(const fs::path& out, const std::string& prefix, const fs::path& folder)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
    {
        std::cerr << "texarchive: " << folder << " is not a folder\n";
        return 1;
    }
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        if (it->is_regular_file(ec))
            files.push_back(fs::relative(it->path(), folder, ec));
    }
    if (ec)
    {
        std::cerr << "texarchive: cannot list " << folder << ": " << ec.message() << "\n";
        return 1;
    }
    std::sort(files.begin(), files.end());

    const fs::path temporary = out.string() + ".part";
    zipFile zip = zipOpen64(temporary.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
    {
        std::cerr << "texarchive: cannot create " << temporary << "\n";
        return 1;
    }
    bool ok = true;
    for (const fs::path& file : files)
    {
        std::vector<char> bytes;
        if (!readFile(folder / file, bytes))
        {
            std::cerr << "texarchive: cannot read " << folder / file << "\n";
            ok = false;
            break;
        }
        const std::string member = prefix + file.generic_string();
        zip_fileinfo info{};
        info.tmz_date.tm_year = 2000; // a fixed date: the archive depends on the files alone
        info.tmz_date.tm_mday = 1;
        info.external_fa = static_cast<uLong>(0100644) << 16;
        const uLong madeByUnix = (3u << 8) | 20u;
        ok = zipOpenNewFileInZip4_64(zip, member.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 0,
                                     -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, madeByUnix, 0,
                                     bytes.size() >= 0xffffffffu) == ZIP_OK;
        if (ok && !bytes.empty())
            ok = zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
        ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
        if (!ok)
        {
            std::cerr << "texarchive: cannot add " << member << "\n";
            break;
        }
    }
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (!ok)
    {
        fs::remove(temporary, ec);
        return 1;
    }
    return putInPlace(temporary, out) ? 0 : 1;
}

int makeSettings(const fs::path& out, const fs::path& from, const std::string& prefix)
{
    xmlDocPtr source = xmlReadFile(from.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    xmlNodePtr root = source ? xmlDocGetRootElement(source) : nullptr;
    if (!root || std::strcmp(reinterpret_cast<const char*>(root->name), "TextureSettings") != 0)
    {
        std::cerr << "texarchive: " << from << " holds no TextureSettings\n";
        xmlFreeDoc(source);
        return 1;
    }
    xmlDocPtr settings = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr kept = xmlNewNode(nullptr, BAD_CAST "TextureSettings");
    xmlDocSetRootElement(settings, kept);
    const std::string note = " Made by tools/texarchive from " + from.filename().string() +
                             ": the entries for the textures under " + prefix + ". ";
    xmlAddChild(kept, xmlNewDocComment(settings, BAD_CAST note.c_str()));
    int count = 0;
    for (xmlNodePtr node = root->children; node; node = node->next)
    {
        if (node->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<const char*>(node->name), "Texture") != 0)
            continue;
        xmlChar* name = xmlGetProp(node, BAD_CAST "name");
        const bool ours = name && std::string(reinterpret_cast<const char*>(name)).rfind(prefix, 0) == 0;
        xmlFree(name);
        if (!ours)
            continue;
        xmlAddChild(kept, xmlDocCopyNode(node, settings, 1));
        ++count;
    }
    xmlFreeDoc(source);
    if (count == 0)
    {
        std::cerr << "texarchive: " << from << " has no texture under " << prefix << "\n";
        xmlFreeDoc(settings);
        return 1;
    }
    const fs::path temporary = out.string() + ".part";
    const bool saved = xmlSaveFormatFileEnc(temporary.c_str(), settings, "UTF-8", 1) >= 0;
    xmlFreeDoc(settings);
    if (!saved)
    {
        std::cerr << "texarchive: cannot write " << temporary << "\n";
        std::error_code ec;
        fs::remove(temporary, ec);
        return 1;
    }
    return putInPlace(temporary, out) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        usage(std::cerr);
        return 2;
    }
    const std::string command = argv[1];
    std::string out;
    std::string prefix;
    std::string from;
    std::vector<std::string> rest;
    for (int i = 2; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if ((argument == "--out" || argument == "--prefix" || argument == "--from") && i + 1 < argc)
        {
            (argument == "--out" ? out : argument == "--prefix" ? prefix : from) = argv[++i];
        }
        else if (argument == "--help")
        {
            usage(std::cout);
            return 0;
        }
        else if (argument.rfind("--", 0) == 0)
        {
            usage(std::cerr);
            return 2;
        }
        else
        {
            rest.push_back(argument);
        }
    }
    if (command == "archive" && !out.empty() && rest.size() == 1)
        return makeArchive(out, prefix, rest.front());
    if (command == "settings" && !out.empty() && !from.empty() && !prefix.empty() && rest.empty())
        return makeSettings(out, from, prefix);
    usage(std::cerr);
    return 2;
}
