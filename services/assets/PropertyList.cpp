/*
 * Converts property lists to JSON values and back through the plist library. Reading first scans
 * the raw bytes of a binary list for texts with a NUL, then parses them and copies the node tree
 * recursively into JSON, giving up as a whole at the first node it cannot represent. Writing
 * builds a node tree from the JSON, has the library serialise it and copies the result into a
 * string. Library nodes and buffers are released before each public function returns.
 */
#include "PropertyList.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Ondrel::Assets
{

namespace
{

// The root has depth 0, so a node at depth 64 is still read and one at 65 refuses the list. This
// bounds the recursion of toJson.
constexpr int kDeepest = 64;
// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates
// or values past U+10FFFF).
bool isUtf8(const char* text, uint64_t length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    uint64_t i = 0;
    while (i < length)
    {
        const unsigned char c = bytes[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        int more = 0;
        uint32_t value = 0, least = 0;
        if ((c & 0xe0) == 0xc0)
            more = 1, value = c & 0x1f, least = 0x80;
        else if ((c & 0xf0) == 0xe0)
            more = 2, value = c & 0x0f, least = 0x800;
        else if ((c & 0xf8) == 0xf0)
            more = 3, value = c & 0x07, least = 0x10000;
        else
            return false;
        // A sequence needs more + 1 bytes: a three-byte lead with two bytes left gives 2 <= 2 and
        // is refused. As i < length, the subtraction cannot wrap.
        if (length - i <= static_cast<uint64_t>(more))
            return false;
        for (int k = 1; k <= more; ++k)
        {
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;
            value = (value << 6) | (bytes[i + k] & 0x3f);
        }
        // E2 82 AC gives 2, then 0x82, then 0x20AC, which passes. C0 80 gives 0, below the least
        // value of 0x80 for two bytes, and is refused as overlong.
        if (value < least || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;
        i += static_cast<uint64_t>(more) + 1;
    }
    return true;
}

// Fills `out` from the node and its children. After false, `out` may be partly filled and must be
// dropped, as readPropertyList does.
bool toJson(plist_t node, nlohmann::json& out, int depth)
{
    if (!node || depth > kDeepest)
        return false;
    switch (plist_get_node_type(node))
    {
        case PLIST_DICT: {
            out = nlohmann::json::object();
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            bool ok = true;
            for (;;)
            {
                // The key is a copy that must be freed here, while the value still belongs to the
                // dictionary. After a failure the loop runs on without converting, so that the
                // remaining keys and the iterator are freed too.
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, iter, &key, &value);
                if (!key)
                    break;
                nlohmann::json item;
                if (ok && isUtf8(key, std::strlen(key)) && toJson(value, item, depth + 1))
                    out[key] = std::move(item);
                else
                    ok = false;
                std::free(key);
            }
            std::free(iter);
            return ok;
        }
        case PLIST_ARRAY: {
            out = nlohmann::json::array();
            const uint32_t size = plist_array_get_size(node);
            for (uint32_t i = 0; i < size; ++i)
            {
                nlohmann::json item;
                if (!toJson(plist_array_get_item(node, i), item, depth + 1))
                    return false;
                out.push_back(std::move(item));
            }
            return true;
        }
        case PLIST_STRING: {
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            // A NUL cannot be written back: such a list is not ours.
            if (text && (!isUtf8(text, length) || std::memchr(text, 0, length)))
                return false;
            out = text ? std::string(text, length) : std::string();
            return true;
        }
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            out = value != 0;
            return true;
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            out = value;
            return true;
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            out = value;
            return true;
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            // Data may hold NULs and bytes that are not UTF-8, so it skips the check that strings
            // go through.
            out = bytes ? std::string(bytes, length) : std::string();
            return true;
        }
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            // A date becomes a floating-point number: 86400 s and 500000 us give 978393600.5.
            out = kPlistEpoch + sec + usec / 1e6;
            return true;
        }
        default: return false;
    }
}

// Returns a node the caller owns, or null for a JSON null. Adding a child hands it to its parent,
// so freeing the root frees the tree. Leaving out a null in an array moves later items up: [1,
// null, 3] is written as [1, 3].
plist_t fromJson(const nlohmann::json& value)
{
    switch (value.type())
    {
        case nlohmann::json::value_t::object: {
            plist_t dict = plist_new_dict();
            for (const auto& [key, item] : value.items())
                if (plist_t node = fromJson(item))
                    plist_dict_set_item(dict, key.c_str(), node);
            return dict;
        }
        case nlohmann::json::value_t::array: {
            plist_t array = plist_new_array();
            for (const auto& item : value)
                if (plist_t node = fromJson(item))
                    plist_array_append_item(array, node);
            return array;
        }
        case nlohmann::json::value_t::string: return plist_new_string(value.get_ref<const std::string&>().c_str());
        case nlohmann::json::value_t::boolean: return plist_new_bool(value.get<bool>() ? 1 : 0);
        case nlohmann::json::value_t::number_unsigned: return plist_new_uint(value.get<uint64_t>());
        case nlohmann::json::value_t::number_integer:
            return plist_new_uint(static_cast<uint64_t>(value.get<int64_t>()));
        case nlohmann::json::value_t::number_float: return plist_new_real(value.get<double>());
        default: return nullptr;
    }
}

// The bytes 01 2C give 300. A size above 8 would push the leading bytes out of the value.
uint64_t bigEndian(const unsigned char* bytes, size_t size)
{
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

} // namespace

void PlistDeleter::operator()(void* node) const
{
    plist_free(static_cast<plist_t>(node));
}

bool isPropertyListText(std::string_view text)
{
    return isUtf8(text.data(), text.size()) && text.find('\0') == std::string_view::npos;
}

// Goes through the offset table in the trailer and looks at each object it points to, without
// building a tree. True means "refuse": it also covers offsets or lengths that lead outside the
// bytes.
bool binaryPropertyListHasNulInText(std::string_view text)
{
    constexpr size_t kHeader = 8, kTrailer = 32;
    if (text.size() < kHeader + kTrailer || text.substr(0, 6) != "bplist")
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    const unsigned char* trailer = bytes + size - kTrailer;
    const size_t offsetSize = trailer[6];
    const uint64_t count = bigEndian(trailer + 8, 8);
    const uint64_t table = bigEndian(trailer + 24, 8);
    // Dividing avoids an overflow of count * offsetSize. With size 100, table 60 and two-byte
    // offsets, at most 20 entries fit, which keeps the reads in the loop within the bytes.
    if (offsetSize < 1 || offsetSize > 8 || table >= size || count > (size - table) / offsetSize)
        return true; // not readable as a whole: refused as well
    for (uint64_t n = 0; n < count; ++n)
    {
        const uint64_t at = bigEndian(bytes + table + n * offsetSize, offsetSize);
        if (at >= size)
            return true;
        const unsigned char marker = bytes[at];
        const unsigned kind = marker >> 4;
        if (kind != 0x5 && kind != 0x6 && kind != 0x7)
            continue;
        uint64_t length = marker & 0x0f;
        uint64_t start = at + 1;
        // A low nibble of 15 says that the length follows as an integer object. For 5F 11 01 2C,
        // intSize is 2, the length 300, and the text starts at at + 4.
        if (length == 0x0f)
        {
            if (start >= size || (bytes[start] >> 4) != 0x1)
                return true;
            const size_t intSize = size_t(1) << (bytes[start] & 0x0f);
            if (intSize > 8 || start + 1 + intSize > size)
                return true;
            length = bigEndian(bytes + start + 1, intSize);
            start += 1 + intSize;
        }
        const uint64_t unit = kind == 0x6 ? 2 : 1;
        if (start > size || length > (size - start) / unit)
            return true;
        for (uint64_t i = 0; i < length; ++i)
        {
            const unsigned char* c = bytes + start + i * unit;
            // In two-byte text a single zero byte is normal ("A" is 00 41), so only a pair of
            // zeros counts as NUL.
            if (unit == 1 ? c[0] == 0 : (c[0] == 0 && c[1] == 0))
                return true;
        }
    }
    return false;
}

std::optional<nlohmann::json> readPropertyList(std::string_view bytes)
{
    // The library takes a 32-bit length, so larger input is refused before the cast could cut it.
    // The NUL scan must come before plist_from_memory.
    if (bytes.empty() || bytes.size() > UINT32_MAX || binaryPropertyListHasNulInText(bytes))
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    // Takes the root before any check, so each return below frees it; a null root is never passed
    // to the deleter.
    std::unique_ptr<void, PlistDeleter> owner(root);
    nlohmann::json value;
    if (!root || !toJson(root, value, 0))
        return std::nullopt;
    return value;
}

std::string writeXmlPropertyList(const nlohmann::json& value)
{
    // A JSON null at the top gives no node, and the result is an empty string.
    std::unique_ptr<void, PlistDeleter> root(fromJson(value));
    if (!root)
        return {};
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(static_cast<plist_t>(root.get()), &xml, &length);
    std::string text = xml ? std::string(xml, length) : std::string();
    if (xml)
        plist_to_xml_free(xml);
    return text;
}

std::string writeBinaryPropertyList(const nlohmann::json& value)
{
    std::unique_ptr<void, PlistDeleter> root(fromJson(value));
    if (!root)
        return {};
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(static_cast<plist_t>(root.get()), &bytes, &length);
    // Binary output contains zero bytes, so the copy goes by length; it is made before the
    // library's buffer is freed.
    std::string out = bytes ? std::string(bytes, length) : std::string();
    if (bytes)
        plist_to_bin_free(bytes);
    return out;
}

} // namespace Ondrel::Assets
