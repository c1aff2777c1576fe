/*
 * Makes a uniquely named folder for a test and deletes it with its contents when the object goes.
 * The constructor settles the path that the other methods build on, and write() resolves its
 * target through file() before creating parent folders.
 */
#include "support/host/TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace Kestovar::Testing
{

TempFolder::TempFolder()
{
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "kestovar-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs a writable, null-terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("cannot create a temporary folder under " + base.string() + ": " +
                                 std::strerror(errno));
    mPath = buffer.data();
}

TempFolder::~TempFolder()
{
    // The error_code overload reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
}

std::string TempFolder::file(const std::string& relative) const
{
    return mPath + "/" + (!relative.empty() && relative[0] == '/' ? relative.substr(1) : relative);
}

std::string TempFolder::write(const std::string& relative, const std::string& bytes) const
{
    std::string full = file(relative);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open is caught here too, since writing to an unopened stream sets its failure
    // state.
    if (!out)
        throw std::runtime_error("cannot write " + full);
    return full;
}

} // namespace Kestovar::Testing
