#pragma once

#include "Utilities/Property.h"

#include <map>
#include <string>

namespace Kestovar
{

// Map from key text to Property, ordered by byte-wise comparison of the keys
// ("Level" before "level", "A" before "AB"). Keys are case-sensitive.
class PropertyList
{
public:
    using Map = std::map<std::string, Property>;
    using const_iterator = Map::const_iterator;
    using iterator = Map::iterator;

    PropertyList() = default;

    // Inserts the key, or overwrites the stored entry's tag and text.
    void setValueForKey(const std::string& key, const Property& value);
    // The stored property, or null when the key is absent.
    Property* getValueForKey(const std::string& key);
    const Property* getValueForKey(const std::string& key) const;
    // The stored property, or a shared empty string property when the key is
    // absent. Never inserts.
    const Property& operator[](const std::string& key) const;
    bool keyExists(const std::string& key) const;
    void removeValueForKey(const std::string& key);
    // Copies every entry of `other` into this list, overwriting entries with
    // the same key and keeping the rest.
    void append(const PropertyList& other);

    size_t size() const { return mEntries.size(); }
    bool empty() const { return mEntries.empty(); }

    // Entries in ascending key order.
    const_iterator begin() const { return mEntries.begin(); }
    const_iterator end() const { return mEntries.end(); }
    iterator begin() { return mEntries.begin(); }
    iterator end() { return mEntries.end(); }

private:
    Map mEntries;
};

} // namespace Kestovar
