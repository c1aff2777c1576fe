// Reads a run of arrays of several element sizes from arbitrary bytes, as the
// binary curve collections do, and writes each back.
#include "Containers/DynamicArray.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

// Consumes the input as back-to-back arrays whose elements cycle through 1, 4 and 24 bytes, with
// one offset carried from each array to the next. An array that reads must write back exactly the
// bytes it took, and a failed read must leave the offset unmoved; otherwise it traps.
struct Word6
{
    uint32_t w[6];
};

template <typename T>
bool readOne(const uint8_t* data, size_t size, size_t& offset)
{
    Kestovar::DynamicArray<T> array;
    const size_t before = offset;
    if (!array.readFromBytes(data, size, offset))
    {
        if (offset != before)
        {
            __builtin_trap();
        }
        return false;
    }
    std::vector<uint8_t> out;
    array.writeToBytes(out);
    // Sizes are compared first, so memcmp stays within the bytes just consumed.
    if (out.size() != offset - before || std::memcmp(out.data(), data + before, out.size()) != 0)
    {
        __builtin_trap();
    }
    // Grows the array after a read has filled it.
    array.append(T{});
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t offset = 0;
    for (int i = 0; offset < size; ++i)
    {
        bool ok = false;
        switch (i % 3)
        {
            case 0: ok = readOne<uint8_t>(data, size, offset); break;
            case 1: ok = readOne<uint32_t>(data, size, offset); break;
            default: ok = readOne<Word6>(data, size, offset); break;
        }
        if (!ok)
        {
            break;
        }
    }
    return 0;
}
