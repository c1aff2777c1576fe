/*
 * Turns a memory buffer into named curves and back, in two layouts told apart by their first four
 * bytes. The readers walk one offset through header and records, let each curve parse its own
 * body, and demand that the last body ends exactly at the buffer's end. They append to the
 * caller's list only once the whole buffer has been accepted. The second layout can store
 * compressed keys, whose value and position ranges come from the header or from a record table;
 * its writer computes those ranges over the whole collection before writing the first curve.
 */
#include "Math/CurveCollectionFile.h"

#include "Math/TweenedLinearCurve.h"
#include "Utilities/Logger.h"

#include "CurveBytes.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace Kestovar
{

namespace
{

// Returns false in every case, so that a reader can log and leave in one statement.
bool fail(const std::string& path, size_t offset, const char* what)
{
    Logger::printf("Kestovar", Logger::Error, "CurveCollection [%s] at byte %zu: %s\n", path.c_str(), offset, what);
    return false;
}

// u32 field length, then that many bytes holding a NUL-terminated name.
bool readName(const uint8_t* buffer, size_t length, size_t& offset, std::string& name)
{
    uint32_t fieldLength = 0;
    // The field is checked against the bytes left before it is searched or copied, so a corrupt
    // length ends in a refusal and not in a read past the buffer.
    if (!CurveBytes::readU32(buffer, length, offset, fieldLength) || !CurveBytes::has(length, offset, fieldLength))
    {
        return false;
    }
    const char* start = reinterpret_cast<const char*>(buffer + offset);
    // The name ends at the first NUL, or fills the field when there is none; a field of length 0
    // gives an empty name. The offset still moves by the full field length, so padding after the
    // NUL is skipped.
    const void* nul = std::memchr(start, 0, fieldLength);
    name.assign(start, nul ? static_cast<const char*>(nul) - start : fieldLength);
    offset += fieldLength;
    return true;
}

void putName(std::vector<uint8_t>& out, const std::string& name)
{
    // The stored length counts the closing NUL: "ab" is written as length 3, then 'a', 'b', 0,
    // seven bytes in all.
    CurveBytes::putU32(out, static_cast<uint32_t>(name.size() + 1));
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
}

// The range of every key's position, and of every key's value (and, unless
// only values are stored, both tangents), over all curves.
void ranges(const std::vector<CurveCollectionFile::NamedCurve>& curves, bool valuesOnly, CompressionRecord& position,
            CompressionRecord& value)
{
    // Stays false until the first key, whose own position and value then start both ranges;
    // starting from zero would wrongly pull 0 into a range such as 5..9. With no keys at all, both
    // records keep what the caller passed in.
    bool any = false;
    for (const CurveCollectionFile::NamedCurve& c : curves)
    {
        for (const CurveKey& k : c.curve->getKeys())
        {
            if (!any)
            {
                position = {k.position, k.position};
                value = {k.value, k.value};
                any = true;
            }
            position.min = std::min(position.min, k.position);
            position.max = std::max(position.max, k.position);
            for (float v : {k.value, k.tangentIn, k.tangentOut})
            {
                value.min = std::min(value.min, v);
                value.max = std::max(value.max, v);
                // The value comes first in the list, so leaving after one round skips both
                // tangents. A key with value 2 and tangents -1 and 5 gives 2..2 here, but -1..5
                // when tangents are stored too.
                if (valuesOnly)
                {
                    break;
                }
            }
        }
    }
}

// Runs before either writer touches a curve, since both dereference c.curve without a further
// test. Flags of 0 mean uncompressed, which is why writeV1 passes 0 and Bezier curves are refused
// only for other flags.
bool checkCurves(const std::vector<CurveCollectionFile::NamedCurve>& curves, uint32_t flags)
{
    for (const CurveCollectionFile::NamedCurve& c : curves)
    {
        if (c.curve.isNull())
        {
            Logger::printf("Kestovar", Logger::Error, "CurveCollection writer: curve [%s] is null\n", c.name.c_str());
            return false;
        }
        if (flags != 0 && c.curve->getKindCode() == Curve::KIND_BEZIER)
        {
            Logger::printf("Kestovar", Logger::Error,
                           "CurveCollection writer: Bezier curve [%s] cannot be written compressed\n", c.name.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

bool CurveCollectionFile::read(const std::string& path, const uint8_t* buffer, size_t length,
                               std::vector<NamedCurve>& out)
{
    uint32_t magic = 0;
    size_t offset = 0;
    if (buffer == nullptr || !CurveBytes::readU32(buffer, length, offset, magic))
    {
        return fail(path, 0, "too short for a magic number");
    }
    if (magic == MAGIC_V1)
    {
        return readV1(path, buffer, length, out);
    }
    if (magic == MAGIC_V2)
    {
        return readV2(path, buffer, length, out);
    }
    return fail(path, 0, "not a curve collection (unknown magic number)");
}

bool CurveCollectionFile::readV1(const std::string& path, const uint8_t* buffer, size_t length,
                                 std::vector<NamedCurve>& out)
{
    // Starts behind the magic number, which the caller has to compare before choosing this
    // function.
    size_t offset = 4;
    uint32_t count = 0;
    if (!CurveBytes::readU32(buffer, length, offset, count))
    {
        return fail(path, offset, "header cut short");
    }
    std::vector<NamedCurve> curves;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Kept because the reads below move the offset; a record that is cut short is reported at
        // its start.
        const size_t recordStart = offset;
        NamedCurve named;
        uint32_t kind = 0;
        if (!readName(buffer, length, offset, named.name) || !CurveBytes::readU32(buffer, length, offset, kind))
        {
            return fail(path, recordStart, "curve record cut short");
        }
        Curve* curve = Curve::createForKind(static_cast<int>(kind));
        if (curve == nullptr)
        {
            // The kind code was a u32 just read, so it starts four bytes back.
            return fail(path, offset - 4, "unknown curve kind code");
        }
        named.curve = SharedPtr<Curve>(curve);
        const size_t bodyStart = offset;
        // Tweened linear curves have a separate body format in this layout, so they need their own
        // reader. The cast relies on createForKind returning that class for this kind code.
        const bool ok = kind == Curve::KIND_TWEENED_LINEAR
                            ? static_cast<TweenedLinearCurve*>(curve)->readV1FromBuffer(buffer, length, offset)
                            : curve->readFromBuffer(buffer, length, offset);
        if (!ok)
        {
            return fail(path, bodyStart, "curve body cut short or inconsistent");
        }
        curves.push_back(named);
    }
    // A remainder means that the count or a body size disagrees with the data, so the whole
    // collection is refused.
    if (offset != length)
    {
        return fail(path, offset, "bytes left after the last curve");
    }
    // Reached only after every check has passed; on failure the caller's list is as it was, and on
    // success its earlier entries stay in front.
    out.insert(out.end(), curves.begin(), curves.end());
    return true;
}

bool CurveCollectionFile::readV2(const std::string& path, const uint8_t* buffer, size_t length,
                                 std::vector<NamedCurve>& out)
{
    size_t offset = 4;
    uint32_t unused = 0;
    uint32_t count = 0;
    uint32_t flags = 0;
    if (!CurveBytes::readU32(buffer, length, offset, unused) || !CurveBytes::readU32(buffer, length, offset, count) ||
        !CurveBytes::readU32(buffer, length, offset, flags))
    {
        return fail(path, offset, "header cut short");
    }
    // Nonzero flags must name a layout with a known key size. The flags word sits at byte 12,
    // after the magic number, the unused word and the count.
    if (flags != 0 && Curve::compressedKeySize(flags) == 0)
    {
        return fail(path, 12, "flags select no key layout");
    }

    // Ranges come from one of two places: a table of records looked up by id when only values are
    // stored, or a single pair in the header for other nonzero flags. With flags 0 neither is
    // read.
    std::map<int, CompressionRecord> records;
    CompressionRecord headerValue;
    CompressionRecord headerPosition;
    const bool table = (flags & Curve::FLAG_VALUES_ONLY) != 0;
    if (table)
    {
        uint32_t recordCount = 0;
        // A record takes nine bytes: one for the id and four each for min and max. The size of the
        // whole table is checked here because the loop below uses the unchecked peek functions.
        if (!CurveBytes::readU32(buffer, length, offset, recordCount) ||
            !CurveBytes::has(length, offset, static_cast<size_t>(recordCount) * 9))
        {
            return fail(path, offset, "compression record table cut short");
        }
        for (uint32_t r = 0; r < recordCount; ++r)
        {
            const uint8_t* p = buffer + offset;
            const int id = p[0];
            if (records.count(id) != 0)
            {
                Logger::printf("Kestovar", Logger::Error, "ERROR: Two compression records have the same id: [%d]\n",
                               id);
                return fail(path, offset, "duplicate compression record id");
            }
            records[id] = {CurveBytes::peekF32(p + 1), CurveBytes::peekF32(p + 5)};
            offset += 9;
        }
    }
    else if (flags != 0)
    {
        // The value range comes before the position range, the order in which writeV2 puts them.
        if (!CurveBytes::readF32(buffer, length, offset, headerValue.min) ||
            !CurveBytes::readF32(buffer, length, offset, headerValue.max) ||
            !CurveBytes::readF32(buffer, length, offset, headerPosition.min) ||
            !CurveBytes::readF32(buffer, length, offset, headerPosition.max))
        {
            return fail(path, offset, "compression ranges cut short");
        }
    }
    // An id that the table lacks yields a default-constructed record and no error.
    auto record = [&](int id) {
        auto it = records.find(id);
        return it == records.end() ? CompressionRecord{} : it->second;
    };

    std::vector<NamedCurve> curves;
    for (uint32_t i = 0; i < count; ++i)
    {
        const size_t recordStart = offset;
        NamedCurve named;
        uint8_t kind = 0;
        uint8_t selector = 0;
        if (!readName(buffer, length, offset, named.name) || !CurveBytes::readU8(buffer, length, offset, kind) ||
            !CurveBytes::readU8(buffer, length, offset, selector))
        {
            return fail(path, recordStart, "curve record cut short");
        }
        Curve* curve = Curve::createForKind(kind);
        if (curve == nullptr)
        {
            // Kind and selector are one byte each and both have been read, so the kind lies two
            // bytes back.
            return fail(path, offset - 2, "unknown curve kind code");
        }
        named.curve = SharedPtr<Curve>(curve);
        CompressionRecord position = headerPosition;
        CompressionRecord value = headerValue;
        if (table)
        {
            // The selector is one more than the id of the value record: 1 picks record 0 and 3
            // picks record 2. Id 3 holds the positions, so a selector of 4 must not get through.
            // Without a table the selector is ignored.
            if (selector < 1 || selector > 3)
            {
                return fail(path, offset - 1, "value record selector outside 1..3");
            }
            position = record(3);
            value = record(selector - 1);
        }
        const size_t bodyStart = offset;
        if (!curve->readFromBuffer(buffer, length, offset, flags, position, value))
        {
            return fail(path, bodyStart, "curve body cut short or inconsistent");
        }
        curves.push_back(named);
    }
    if (offset != length)
    {
        return fail(path, offset, "bytes left after the last curve");
    }
    out.insert(out.end(), curves.begin(), curves.end());
    return true;
}

bool CurveCollectionFile::writeV1(const std::vector<NamedCurve>& curves, std::vector<uint8_t>& out)
{
    // All curves are checked before the first byte goes out, so a refusal here leaves the output
    // untouched.
    if (!checkCurves(curves, 0))
    {
        return false;
    }
    CurveBytes::putU32(out, MAGIC_V1);
    CurveBytes::putU32(out, static_cast<uint32_t>(curves.size()));
    for (const NamedCurve& c : curves)
    {
        putName(out, c.name);
        const int kind = c.curve->getKindCode();
        CurveBytes::putU32(out, static_cast<uint32_t>(kind));
        // Mirrors the branch in readV1; both sides must treat the same kind specially or the
        // bodies no longer match.
        if (kind == Curve::KIND_TWEENED_LINEAR)
        {
            static_cast<const TweenedLinearCurve*>(c.curve.get())->writeV1ToBuffer(out);
        }
        else
        {
            c.curve->writeToBuffer(out);
        }
    }
    return true;
}

bool CurveCollectionFile::writeV2(const std::vector<NamedCurve>& curves, uint32_t flags, std::vector<uint8_t>& out)
{
    if ((flags != 0 && Curve::compressedKeySize(flags) == 0) || !checkCurves(curves, flags))
    {
        return false;
    }
    const bool table = (flags & Curve::FLAG_VALUES_ONLY) != 0;
    CompressionRecord position;
    CompressionRecord value;
    ranges(curves, table, position, value);

    // Built apart from the output because a curve can still fail the size check below; the
    // caller's vector then gains nothing.
    std::vector<uint8_t> bytes;
    CurveBytes::putU32(bytes, MAGIC_V2);
    CurveBytes::putU32(bytes, 0);
    CurveBytes::putU32(bytes, static_cast<uint32_t>(curves.size()));
    CurveBytes::putU32(bytes, flags);
    // The table takes 4 + 2 * 9 = 22 bytes after the 16-byte header, so the first curve starts at
    // byte 38. The plain ranges take 16 bytes, which puts it at 32.
    if (table)
    {
        // One value record (id 0, selector 1) and the position record (id 3).
        CurveBytes::putU32(bytes, 2);
        CurveBytes::putU8(bytes, 0);
        CurveBytes::putF32(bytes, value.min);
        CurveBytes::putF32(bytes, value.max);
        CurveBytes::putU8(bytes, 3);
        CurveBytes::putF32(bytes, position.min);
        CurveBytes::putF32(bytes, position.max);
    }
    else if (flags != 0)
    {
        CurveBytes::putF32(bytes, value.min);
        CurveBytes::putF32(bytes, value.max);
        CurveBytes::putF32(bytes, position.min);
        CurveBytes::putF32(bytes, position.max);
    }
    for (const NamedCurve& c : curves)
    {
        putName(bytes, c.name);
        CurveBytes::putU8(bytes, static_cast<uint8_t>(c.curve->getKindCode()));
        // Selector 1 leads readV2 to record 0, the one value record written above.
        CurveBytes::putU8(bytes, table ? 1 : 0);
        const size_t before = bytes.size();
        // The size the curve reports, the bytes really appended and the size predicted by
        // getWriteSize must agree. The layout stores no body length, so a reader could not find
        // the next curve after a mismatch.
        const uint32_t written = c.curve->writeToBuffer(bytes, flags, position, value);
        if (written != bytes.size() - before || written != c.curve->getWriteSize(flags))
        {
            Logger::printf("Kestovar", Logger::Error, "CurveCollection writer: curve [%s] wrote %u bytes\n",
                           c.name.c_str(), written);
            return false;
        }
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
    return true;
}

} // namespace Kestovar
