#pragma once

#include <string>

namespace Ondrel
{

// The port of a Y-switch that a spout link arrives at; every spout link
// carries one (plain spouts ignore it).
enum YSwitchPort
{
    YSWITCH_TOP = 0,
    YSWITCH_LEFT = 1,
    YSWITCH_RIGHT = 2
};

// "left" and "right" in any case; any other text is the top port.
YSwitchPort strToYSwitchPort(const std::string& text);
// "top", "left" or "right".
std::string ySwitchPortToStr(YSwitchPort port);

} // namespace Ondrel
