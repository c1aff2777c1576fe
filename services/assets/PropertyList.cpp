#include "PropertyList.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace Ondrel::Assets
{

namespace
{

constexpr int kDeepest = 64;
constexpr double kPlistEpoch = 978307200.0;

struct PlistDeleter
{
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};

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
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, iter, &key, &value);
                if (!key)
                    break;
                nlohmann::json item;
                if (ok && toJson(value, item, depth + 1))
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
            out = bytes ? std::string(bytes, length) : std::string();
            return true;
        }
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            out = kPlistEpoch + sec + usec / 1e6;
            return true;
        }
        default: return false;
    }
}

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

} // namespace

std::optional<nlohmann::json> readPropertyList(std::string_view bytes)
{
    if (bytes.empty() || bytes.size() > UINT32_MAX)
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    std::unique_ptr<void, PlistDeleter> owner(root);
    nlohmann::json value;
    if (!root || !toJson(root, value, 0))
        return std::nullopt;
    return value;
}

std::string writeXmlPropertyList(const nlohmann::json& value)
{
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

} // namespace Ondrel::Assets
