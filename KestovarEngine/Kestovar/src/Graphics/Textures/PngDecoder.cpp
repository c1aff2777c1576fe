/*
 * Turns a PNG held in memory into tightly packed 8-bit RGBA rows through libpng. decodePNG checks
 * the signature, creates the read structs, lets readHeader choose the conversions that lead to
 * four bytes a pixel, then sizes the output and lets readRows fill it. One ReadState on
 * decodePNG's stack serves the callbacks: readData moves its offset forward and onError leaves its
 * message there. An error makes the running step return false, so decodePNG frees the structs in
 * one place and passes the message on.
 */
#include "PngDecoder.h"

#include <png.h>

#include <cstring>
#include <new>

namespace Kestovar
{

namespace
{

constexpr size_t kMessageSize = 128;

struct ReadState
{
    const uint8_t* data;
    size_t length;
    size_t offset;
    char message[kMessageSize];
};

void readData(png_structp png, png_bytep out, png_size_t count)
{
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    // Subtracting keeps the test from wrapping, as offset stays at or below length. With length
    // 100 and offset 96, a request for 8 bytes exceeds the 4 left and ends in png_error, which
    // does not return.
    if (count > state->length - state->offset)
    {
        png_error(png, "file is truncated");
    }
    std::memcpy(out, state->data + state->offset, count);
    state->offset += count;
}

void onError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    std::strncpy(state->message, message ? message : "damaged file", kMessageSize - 1);
    // strncpy adds no terminator when the text fills the limit.
    state->message[kMessageSize - 1] = '\0';
    // libpng does not allow an error handler to return, so it has to leave by the jump.
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// libpng reports errors by jumping back to the setjmp of the function that
// called it, so the two steps that call libpng hold no C++ objects.
bool readHeader(png_structp png, png_infop info, png_uint_32& width, png_uint_32& height)
{
    if (setjmp(png_jmpbuf(png)))
    {
        return false;
    }
    png_read_info(png, info);
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    if (bitDepth == 16)
    {
        png_set_strip_16(png);
    }
    if (colorType == PNG_COLOR_TYPE_PALETTE)
    {
        png_set_palette_to_rgb(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
    {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    const bool transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparentColour)
    {
        png_set_tRNS_to_alpha(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    {
        png_set_gray_to_rgb(png);
    }
    // The filler supplies the fourth byte only when neither an alpha channel nor a tRNS chunk
    // does.
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !transparentColour)
    {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    // Applies the conversions chosen above to info, so the row size tested next is that of the
    // converted rows: 40 bytes for a width of 10.
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
    {
        png_error(png, "unexpected row layout");
    }
    return true;
}

bool readRows(png_structp png, png_infop info, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
    {
        return false;
    }
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

} // namespace

bool isPNG(const uint8_t* bytes, size_t length)
{
    // The length is tested first because png_sig_cmp reads eight bytes.
    return length >= 8 && png_sig_cmp(bytes, 0, 8) == 0;
}

bool decodePNG(const uint8_t* bytes, size_t length, uint32_t& width, uint32_t& height, std::vector<uint8_t>& rgba,
               std::string& error)
{
    if (!isPNG(bytes, length))
    {
        error = "not a PNG file";
        return false;
    }
    ReadState state{bytes, length, 0, "damaged file"};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        png_destroy_read_struct(png ? &png : nullptr, nullptr, nullptr);
        error = "no memory for the PNG decoder";
        return false;
    }
    png_set_read_fn(png, &state, readData);

    png_uint_32 w = 0, h = 0;
    bool ok = readHeader(png, info, w, h);
    if (ok)
    {
        try
        {
            rgba.assign(size_t(w) * size_t(h) * 4, 0);
            std::vector<png_bytep> rows(h);
            for (png_uint_32 y = 0; y < h; ++y)
            {
                // The row pointers lead into rgba, which must not be resized until readRows is
                // done.
                rows[y] = rgba.data() + size_t(y) * size_t(w) * 4;
            }
            ok = readRows(png, info, rows.data());
        }
        catch (const std::bad_alloc&)
        {
            std::strncpy(state.message, "no memory for the image", kMessageSize - 1);
            ok = false;
        }
    }
    // Runs on success and failure alike; state.message lies outside the structs and can still be
    // read below.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok)
    {
        rgba.clear();
        error = state.message;
        return false;
    }
    width = w;
    height = h;
    return true;
}

} // namespace Kestovar
