/*
 * Writes a post into an outbox folder as a text file with an optional picture beside it. compose()
 * numbers the post one above the highest number found there, writes the picture, then the text,
 * and hands `closed` to `post` or calls it directly, whether or not the writing worked.
 */
#include "MicroBlog.h"

#include "AtomicFile.h"
#include "HostLog.h"
#include "PngFile.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace Kestovar::Host
{

namespace
{

// The number of an outbox file "post-NNNN.txt" or ".png"; 0 for any other name.
long postNumber(const std::filesystem::path& file)
{
    // "post-0012.txt" has the stem "post-0012" and gives 12: base 10 keeps the leading zeros from
    // meaning octal. "post-12a" gives 0 because the digits must reach the end.
    const std::string stem = file.stem().string();
    if (stem.rfind("post-", 0) != 0 || stem.size() == 5)
        return 0;
    char* end = nullptr;
    const long number = std::strtol(stem.c_str() + 5, &end, 10);
    return end && *end == '\0' && number > 0 ? number : 0;
}

} // namespace

bool MicroBlog::compose(const std::string& text, const MicroBlogImage* image, std::function<void()> closed)
{
    bool written = false;
    if (available())
    {
        std::error_code ec;
        std::filesystem::create_directories(mOutbox, ec);
        long last = 0;
        // Pictures count too, so a picture left without its text keeps its number. With 7 as the
        // highest, the next name is "post-0008".
        for (std::filesystem::directory_iterator it(mOutbox, ec), end; !ec && it != end; it.increment(ec))
            last = std::max(last, postNumber(it->path()));
        char name[32];
        std::snprintf(name, sizeof name, "post-%04ld", last + 1);
        const std::filesystem::path base = mOutbox / name;
        std::string error;
        // The picture first: a text file in the outbox is a complete post.
        bool pictureWritten = true;
        if (image && image->width > 0 && image->height > 0)
            pictureWritten = writePng(std::filesystem::path(base).replace_extension(".png"), image->rgba, image->width,
                                      image->height, error);
        written = pictureWritten &&
                  writeFileAtomically(std::filesystem::path(base).replace_extension(".txt"), text, error, 0600);
        if (written)
            hostLog(LogLevel::Info, "micro-blog: post written to '" + base.string() + ".txt'");
        else
            hostLog(LogLevel::Error, "micro-blog: the post could not be written: " + error);
    }
    if (closed)
    {
        if (post)
            post(std::move(closed));
        else
            closed();
    }
    return written;
}

} // namespace Kestovar::Host
