#pragma once

// Reads whole members of one zip archive.

#include <map>
#include <string>
#include <vector>

#include <minizip/unzip.h>

namespace Kestovar
{

class ZipArchiveReader
{
public:
    // Opens the archive and records every member. Members whose names are absolute,
    // contain a ".." component or are longer than 255 bytes are left out (logged).
    explicit ZipArchiveReader(const std::string& archivePath);
    ~ZipArchiveReader();

    ZipArchiveReader(const ZipArchiveReader&) = delete;
    ZipArchiveReader& operator=(const ZipArchiveReader&) = delete;

    bool isOpen() const { return mArchive != nullptr; }

    // Member names in ascending byte order.
    std::vector<std::string> getFilenames() const;
    bool hasFile(const std::string& name) const { return mFiles.count(name) != 0; }

    // Makes the member current and opens it for reading. Returns false when no
    // archive is open, the member is unknown (logged) or cannot be opened.
    bool openFile(const std::string& name);

    // Uncompressed size of the current member; 0 when none is current.
    unsigned long getCurrentFileSize() const;

    // Reads the current member whole into `destination` (getCurrentFileSize()
    // bytes). Returns the number of bytes read, or a negative minizip error; a
    // short read or a checksum mismatch is reported as an error, and a member
    // larger than mMaxMemberSize is refused (logged) before anything is read.
    // Never more than the recorded size is inflated, whatever the data holds.
    int readCurrentFile(void* destination);

    // The largest member read into memory, in bytes (a setting).
    static constexpr unsigned long DEFAULT_MAX_MEMBER_SIZE = 64ul * 1024 * 1024;
    static unsigned long mMaxMemberSize;
    // True when the current member may be read into memory; logs when not.
    bool currentFileFits() const;

private:
    struct Member
    {
        unz_file_info64 info;
        unz64_file_pos position;
    };

    void closeCurrent();

    unzFile mArchive = nullptr;
    std::map<std::string, Member> mFiles;
    unz_file_info64 mCurrentFileInfo{};
    bool mHasCurrent = false;
    bool mCurrentOpen = false;
    std::string mArchivePath;
};

} // namespace Kestovar
