/*
 * Replaces a file in one step by writing and syncing a uniquely named sibling and then renaming it
 * over the target.
 */
#include "Screens/EditorFileWriter.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace Ondrel
{

namespace fs = std::filesystem;

bool writeEditorFile(const std::string& path, const std::string& bytes, std::string& error)
{
    static std::atomic<unsigned> counter{0};
    const fs::path target(path);
    std::error_code ec;
    if (target.has_parent_path())
    {
        fs::create_directories(target.parent_path(), ec);
        if (ec)
        {
            error = "cannot make " + target.parent_path().string() + ": " + ec.message();
            return false;
        }
    }
    // The process id separates running programs and the counter separates calls within one, so two
    // writers never share a temporary file.
    const fs::path temporary = target.string() + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
    {
        error = "cannot open " + temporary.string();
        return false;
    }
    // The flush hands the buffered bytes to the system and fsync pushes them to storage, both
    // before the rename makes them the target.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0 &&
                         ::fsync(::fileno(file)) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
    {
        error = "cannot write " + temporary.string();
        fs::remove(temporary, ec);
        return false;
    }
    fs::rename(temporary, target, ec);
    if (ec)
    {
        // The message is built before the removal, which reuses ec and would overwrite the
        // rename's reason.
        error = "cannot replace " + target.string() + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace Ondrel
