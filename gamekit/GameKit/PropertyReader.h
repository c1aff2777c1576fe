#pragma once

#include "IO/ContentText.h"
#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <string>
#include <utility>

namespace GameKit
{

// Checked reads of an object's property list (the defaults of its
// definition file, or what the level file gives it). Values arrive as text;
// each read takes the whole text as the value, which must be a finite number
// within the range asked for (or an integer, or two numbers). A read writes
// `out` only when the key is there and its value is accepted, and says so; a
// refused value leaves `out` alone and is logged once, naming `where` (the
// file), the key, the reason and the text. A value stored by code with
// another type tag than the read's (an int read as a float) reads as 0.
class PropertyReader
{
public:
    PropertyReader(const Kestovar::PropertyList& list, std::string where) : mList(list), mWhere(std::move(where)) {}

    bool has(const std::string& key) const { return mList.keyExists(key); }

    bool read(const std::string& key, float& out, const Kestovar::FloatRange& range = Kestovar::FloatRange::any());
    bool read(const std::string& key, int& out, const Kestovar::IntRange& range = Kestovar::IntRange::any());
    bool read(const std::string& key, Kestovar::Vector2& out,
              const Kestovar::FloatRange& range = Kestovar::FloatRange::any());
    bool read(const std::string& key, std::string& out) const;
    // An angle given in degrees, stored in radians.
    bool readDegrees(const std::string& key, float& out,
                     const Kestovar::FloatRange& range = Kestovar::FloatRange::any());
    // An integer flag: true when not 0.
    bool readFlag(const std::string& key, bool& out);
    // An integer flag that is true only for 1.
    bool readFlagOne(const std::string& key, bool& out);

    int refusals() const { return mRefusals; }

private:
    void refuse(const std::string& key, const std::string& reason, const std::string& text);

    const Kestovar::PropertyList& mList;
    std::string mWhere;
    int mRefusals = 0;
};

} // namespace GameKit
