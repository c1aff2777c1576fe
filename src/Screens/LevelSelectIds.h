#pragma once

// The widgets of the level select's layout ("SN_LevelSelect.xml") that its
// frame and its input both reach, and the values they compare with.

namespace Ondrel::LevelSelectIds
{

constexpr int W_BACK = 1;
constexpr int W_STAR_COUNTER = 2;
constexpr int W_BACKDROP = 100;
constexpr int W_SWAY_BACK = 102;
constexpr int W_SWAY_FRONT = 103;
constexpr int W_SHARE_MICROBLOG = 200;
constexpr int W_SHARE_SOCIAL = 201;
constexpr int W_ACHIEVEMENTS = 202;
constexpr int W_EDITOR_VIEW = 700;
constexpr int W_DECORATION_FIRST = 1100;
constexpr int W_CHEST_BODY = 3021;
constexpr int W_CHEST_LID = 3022;
constexpr int W_GIFT_PICTURE_FIRST = 3010;
constexpr int W_STRAND_BACK_FIRST = 3030;
constexpr int W_STRAND_FRONT_FIRST = 3040;
constexpr int W_LIGHTING = 4000;
constexpr int W_VIDEO = 6000;
constexpr int W_TEST_ONE_DATED = 99999;
constexpr int W_TEST_ALL_DATED = 999999;
constexpr int TYPE_DATED = 2;
constexpr int DIALOGUE_NO_CONNECTION = 6;
constexpr int TABLET = 0x4000;
constexpr int LANGUAGE_JAPANESE = 9;

} // namespace Ondrel::LevelSelectIds
