/*
 * Stores one property per key and looks it up again. The getValueForKey forms give null for a
 * missing key, while operator[] gives an empty property, so its result can be read without a
 * check.
 */
#include "Utilities/PropertyList.h"

namespace Kestovar
{

void PropertyList::setValueForKey(const std::string& key, const Property& value)
{
    mEntries[key] = value;
}

Property* PropertyList::getValueForKey(const std::string& key)
{
    auto it = mEntries.find(key);
    return it != mEntries.end() ? &it->second : nullptr;
}

const Property* PropertyList::getValueForKey(const std::string& key) const
{
    auto it = mEntries.find(key);
    return it != mEntries.end() ? &it->second : nullptr;
}

const Property& PropertyList::operator[](const std::string& key) const
{
    // Static, because the returned reference must outlive the call.
    static const Property empty;
    auto it = mEntries.find(key);
    return it != mEntries.end() ? it->second : empty;
}

bool PropertyList::keyExists(const std::string& key) const
{
    return mEntries.find(key) != mEntries.end();
}

void PropertyList::removeValueForKey(const std::string& key)
{
    mEntries.erase(key);
}

void PropertyList::append(const PropertyList& other)
{
    if (&other == this)
    {
        return;
    }
    for (const auto& [key, value] : other.mEntries)
    {
        // For a key in both lists the other list's value wins; keys found only here stay.
        mEntries[key] = value;
    }
}

} // namespace Kestovar
