#include "JpegDecoder.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

#include <new>

namespace Kestovar
{

namespace
{

struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings (a file cut short is one: libjpeg fills the missing rows grey) are
// not printed; the image is still used.
void onMessage(j_common_ptr, int) {}

// libjpeg reports errors by jumping back to the setjmp of the function that
// called it, so the two steps that call libjpeg hold no C++ objects.
bool readHeader(jpeg_decompress_struct& info, ErrorManager& errors, const uint8_t* bytes, size_t length)
{
    if (setjmp(errors.jump))
    {
        return false;
    }
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(length));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    return true;
}

bool readRows(jpeg_decompress_struct& info, ErrorManager& errors, uint8_t* pixels)
{
    if (setjmp(errors.jump))
    {
        return false;
    }
    const size_t stride = size_t(info.output_width) * 4;
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = pixels + size_t(info.output_scanline) * stride;
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
        {
            // The memory source never suspends; a row that does not come is
            // a damaged file.
            std::snprintf(errors.message, sizeof errors.message, "the file ends early");
            return false;
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

} // namespace

bool decodeJPEG(const uint8_t* bytes, size_t length, uint32_t& width, uint32_t& height, std::vector<uint8_t>& rgba,
                std::string& error)
{
    rgba.clear();
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    jpeg_create_decompress(&info);

    bool ok = readHeader(info, errors, bytes, length);
    if (ok && (info.output_components != 4 || info.output_width == 0 || info.output_height == 0))
    {
        std::snprintf(errors.message, sizeof errors.message, "unexpected pixel layout");
        ok = false;
    }
    if (ok)
    {
        try
        {
            rgba.assign(size_t(info.output_width) * size_t(info.output_height) * 4, 0);
            ok = readRows(info, errors, rgba.data());
        }
        catch (const std::bad_alloc&)
        {
            std::snprintf(errors.message, sizeof errors.message, "no memory for the image");
            ok = false;
        }
    }
    const uint32_t w = info.output_width;
    const uint32_t h = info.output_height;
    jpeg_destroy_decompress(&info);
    if (!ok)
    {
        rgba.clear();
        error = errors.message;
        return false;
    }
    width = w;
    height = h;
    return true;
}

} // namespace Kestovar
