/*
 * Writes zip archives through minizip, either to a given path or, by way of a scratch folder, into
 * a string. Each member goes through open, write and close in turn, and the first failure ends the
 * loop, but the archive itself is still closed.
 */
#include "support/engine/ZipWriter.h"

#include "support/host/TempFolder.h"

#include <zip.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace Kestovar::Testing
{

bool writeZipFile(const std::string& path, const std::vector<ZipMember>& members, int level)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const ZipMember& member : members)
    {
        zip_fileinfo info{};
        const bool folder = !member.name.empty() && member.name.back() == '/';
        // The symlink flag wins over a trailing slash. A folder "a/" gets mode 040755, which is
        // 0x41ED, and the shift puts it in the upper half of the attributes as 0x41ED0000, where
        // Unix modes are kept.
        const unsigned mode = member.symlink ? (S_IFLNK | 0777) : folder ? (S_IFDIR | 0755) : (S_IFREG | 0644);
        info.external_fa = static_cast<uLong>(mode) << 16;
        // Made by a Unix host (3), so the mode above is read.
        const uLong madeBy = (3u << 8) | 20u;
        ok = zipOpenNewFileInZip4_64(zip, member.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                     level == 0 ? 0 : Z_DEFLATED, level, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                     Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, 0, 1) == ZIP_OK;
        // An empty member, such as a folder, needs no write: opening and closing its entry is
        // enough.
        if (ok && !member.bytes.empty())
            ok = zipWriteInFileInZip(zip, member.bytes.data(), static_cast<unsigned>(member.bytes.size())) == ZIP_OK;
        // The close stands before "&& ok" so that it runs even after a failed write, and it cannot
        // turn an earlier failure back into success.
        ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
        if (!ok)
            break;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

std::string zipOfFiles(const std::vector<std::pair<std::string, std::string>>& files)
{
    std::vector<ZipMember> members;
    for (const auto& [name, bytes] : files)
        members.push_back({name, bytes});
    const TempFolder scratch;
    const std::string path = scratch.file("archive.zip");
    if (!writeZipFile(path, members, 0))
        return {};
    // The stream is declared after the scratch folder, so it is closed first, and the returned
    // string is filled before either is destroyed.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace Kestovar::Testing
