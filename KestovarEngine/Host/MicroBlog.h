#pragma once

// The micro-blog's compose sheet. This platform has no micro-blog: a post
// goes to an outbox folder in the user folder instead, as "post-NNNN.txt"
// (the text, UTF-8) and, when the post carries a picture, "post-NNNN.png"
// beside it, numbered on from the highest number already there, so no post
// replaces another. The sheet then reports itself closed on a later frame.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Kestovar::Host
{

struct MicroBlogImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // top row first
};

class MicroBlog
{
public:
    using Post = std::function<void(std::function<void()>)>;

    // No outbox folder: no compose sheet.
    explicit MicroBlog(std::filesystem::path outbox = {}) : mOutbox(std::move(outbox)) {}

    bool available() const { return !mOutbox.empty(); }
    const std::filesystem::path& outbox() const { return mOutbox; }

    // Writes the post to the outbox (the picture only when it has pixels);
    // `closed` runs through `post` afterwards, also when writing failed.
    // False when the sheet is not available or the post could not be written.
    bool compose(const std::string& text, const MicroBlogImage* image, std::function<void()> closed);

    Post post;

private:
    std::filesystem::path mOutbox;
};

} // namespace Kestovar::Host
