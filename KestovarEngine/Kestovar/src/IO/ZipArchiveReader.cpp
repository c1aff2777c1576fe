/*
 * Indexes a zip archive once, on construction, and then reads single members into memory through
 * minizip. The constructor fills mFiles with the directory data and position of each accepted
 * member. openFile looks a name up there and jumps to it, and readCurrentFile inflates the open
 * member into the caller's buffer and closes it. The calls go in that order, with
 * getCurrentFileSize in between to size the buffer. There is one current member at a time, so
 * opening another closes the one before.
 */
#include "IO/ZipArchiveReader.h"

#include <algorithm>
#include <climits>

#include "IO/ContentPath.h"
#include "Utilities/Logger.h"

namespace Kestovar
{

namespace
{
// In bytes, without the terminating zero, for which the constructor's buffer has one byte more.
constexpr unsigned kMaxNameLength = 255;
}

unsigned long ZipArchiveReader::mMaxMemberSize = ZipArchiveReader::DEFAULT_MAX_MEMBER_SIZE;

ZipArchiveReader::ZipArchiveReader(const std::string& archivePath) : mArchivePath(archivePath)
{
    // On failure mArchive stays null and mFiles empty, so openFile returns false and
    // readCurrentFile returns UNZ_PARAMERROR.
    mArchive = unzOpen64(archivePath.c_str());
    if (!mArchive)
    {
        Logger::printf("Kestovar", Logger::Error, "ZipArchiveReader - cannot open archive '%s'\n", archivePath.c_str());
        return;
    }

    int result = unzGoToFirstFile(mArchive);
    while (result == UNZ_OK)
    {
        Member member{};
        char name[kMaxNameLength + 1];
        if (unzGetCurrentFileInfo64(mArchive, &member.info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzGetFilePos64(mArchive, &member.position) != UNZ_OK)
        {
            Logger::printf("Kestovar", Logger::Error, "ZipArchiveReader - bad directory entry in '%s'\n",
                           archivePath.c_str());
            // result is still UNZ_OK here, which keeps the check after the loop from reporting the
            // same entry again. Members indexed so far stay usable.
            break;
        }
        // minizip leaves a name that fills the buffer without a terminating zero.
        const std::size_t nameLength = std::min<std::size_t>(member.info.size_filename, kMaxNameLength);
        // A name of 300 bytes is cut to 255 here, but the size check below then skips the member,
        // so a cut name never becomes a key.
        std::string memberName(name, nameLength);
        if (member.info.size_filename > kMaxNameLength)
        {
            Logger::printf("Kestovar", Logger::Error,
                           "ZipArchiveReader - member name longer than %u bytes skipped in '%s'\n", kMaxNameLength,
                           archivePath.c_str());
        }
        else if (!ContentPath::isSafeMemberName(memberName))
        {
            Logger::printf("Kestovar", Logger::Error, "ZipArchiveReader - unsafe member name '%s' refused in '%s'\n",
                           memberName.c_str(), archivePath.c_str());
        }
        else
        {
            // A later member of the same name replaces an earlier one.
            mFiles[memberName] = member;
        }
        result = unzGoToNextFile(mArchive);
    }
    if (result != UNZ_END_OF_LIST_OF_FILE && result != UNZ_OK)
    {
        Logger::printf("Kestovar", Logger::Error,
                       "ZipArchiveReader - directory of '%s' is damaged (error %d); %zu members kept\n",
                       archivePath.c_str(), result, mFiles.size());
    }
}

ZipArchiveReader::~ZipArchiveReader()
{
    closeCurrent();
    if (mArchive)
        unzClose(mArchive);
}

std::vector<std::string> ZipArchiveReader::getFilenames() const
{
    std::vector<std::string> names;
    names.reserve(mFiles.size());
    for (const auto& entry : mFiles)
        names.push_back(entry.first);
    return names;
}

void ZipArchiveReader::closeCurrent()
{
    if (mCurrentOpen && mArchive)
        unzCloseCurrentFile(mArchive);
    mCurrentOpen = false;
}

// An unknown name returns before anything is closed, so the previous member stays current. If
// minizip cannot open a known one, no member is current afterwards.
bool ZipArchiveReader::openFile(const std::string& name)
{
    if (!mArchive)
        return false;
    auto it = mFiles.find(name);
    if (it == mFiles.end())
    {
        Logger::printf("Kestovar", Logger::Error, "openFile(%s) ERROR! File not found in archive!\n", name.c_str());
        return false;
    }
    closeCurrent();
    mHasCurrent = false;
    if (unzGoToFilePos64(mArchive, &it->second.position) != UNZ_OK || unzOpenCurrentFile(mArchive) != UNZ_OK)
    {
        Logger::printf("Kestovar", Logger::Error, "ZipArchiveReader - cannot open member '%s' of '%s'\n", name.c_str(),
                       mArchivePath.c_str());
        return false;
    }
    mCurrentFileInfo = it->second.info;
    // Unlike mCurrentOpen, this stays set after the read, so the size can still be asked for when
    // the data is gone.
    mHasCurrent = true;
    mCurrentOpen = true;
    return true;
}

unsigned long ZipArchiveReader::getCurrentFileSize() const
{
    return mHasCurrent ? static_cast<unsigned long>(mCurrentFileInfo.uncompressed_size) : 0;
}

bool ZipArchiveReader::currentFileFits() const
{
    if (!mHasCurrent)
        return false;
    const ZPOS64_T size = mCurrentFileInfo.uncompressed_size;
    // readCurrentFile counts its bytes in an int, so INT_MAX is a limit even when mMaxMemberSize
    // is set higher.
    if (size <= static_cast<ZPOS64_T>(mMaxMemberSize) && size <= static_cast<ZPOS64_T>(INT_MAX))
        return true;
    Logger::printf("Kestovar", Logger::Error,
                   "ZipArchiveReader - a member of '%s' is %llu bytes, more than the %lu read into memory; refused\n",
                   mArchivePath.c_str(), static_cast<unsigned long long>(size), mMaxMemberSize);
    return false;
}

// Returns the number of bytes read or a negative minizip error; 0 is success for an empty member.
// The destination must hold the full uncompressed size. The member is closed on success and
// failure alike, so a second read needs a new openFile.
int ZipArchiveReader::readCurrentFile(void* destination)
{
    if (!mArchive || !mCurrentOpen)
        return UNZ_PARAMERROR;
    const ZPOS64_T size = mCurrentFileInfo.uncompressed_size;
    if (!currentFileFits())
    {
        closeCurrent();
        return UNZ_PARAMERROR;
    }
    int read = 0;
    if (size > 0)
    {
        // minizip hands back at most what it inflated; keep asking until the
        // member is complete or the data stops.
        while (static_cast<ZPOS64_T>(read) < size)
        {
            // With a size of 100 and a first result of 60, the second call asks for 40 bytes at
            // offset 60.
            int got = unzReadCurrentFile(mArchive, static_cast<char*>(destination) + read,
                                         static_cast<unsigned>(size - static_cast<ZPOS64_T>(read)));
            if (got < 0)
            {
                closeCurrent();
                return got;
            }
            if (got == 0)
                break;
            read += got;
        }
    }
    // Closing after the whole member has been read checks its CRC.
    int closed = unzCloseCurrentFile(mArchive);
    mCurrentOpen = false;
    // Tested before the close result, because minizip checks the CRC only of a member that was
    // read to its end.
    if (static_cast<ZPOS64_T>(read) != size)
        return UNZ_ERRNO;
    if (closed != UNZ_OK)
        return closed;
    return read;
}

} // namespace Kestovar
