#pragma once

// The "Key" element shared by the linear and Bezier curve kinds.

#include "IO/ContentReader.h"
#include "Math/CurveKey.h"
#include "Utilities/Logger.h"

namespace Kestovar::CurveXml
{

// A "Key" element's "position" and "value" (each 0 when missing or refused)
// as a key, noted in the debug log.
inline CurveKey loggedKey(ContentReader& key)
{
    const float position = key.number("position", 0.0f);
    const float value = key.number("value", 0.0f);
    Logger::printf("Kestovar", Logger::Debug, "Keys -> got content! position: [%f] value: [%f]\n",
                   static_cast<double>(position), static_cast<double>(value));
    return CurveKey(position, value);
}

} // namespace Kestovar::CurveXml
