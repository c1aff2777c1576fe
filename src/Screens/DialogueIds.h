#pragma once

// The "ID"s the main game's screens and its shell give the modal dialogue.
// The answer repeats the ID beside the asker's request token; the token, not
// the ID, decides who acts on it. Ids are never reused for another question.
namespace Ondrel::DialogueIds
{

constexpr int RESET_CONFIRM = 0;
constexpr int RESET_DONE = 1;
constexpr int THANKS = 2;
constexpr int SECRET_LEVEL = 3;
constexpr int RATE_PROMPT = 4;
constexpr int BONUS_FAILURE = 6; // the play screen: yes replays the bonus level
constexpr int QUIT = 7;
constexpr int COLLECTIBLE = 8;
constexpr int FOOD = 9;
constexpr int CHALLENGE_OFFER = 12;
// The more-games button without a connection.
constexpr int MORE_GAMES_NO_NETWORK = 15;
constexpr int CLOUD_SYNC = 16; // the shell's cloud-sync question
constexpr int ERROR_OCCURRED = 17;
constexpr int WHATS_NEW = 18;
// "No network": the popup's and the download offer's notices, which nobody
// answers; they once shared BONUS_FAILURE.
constexpr int NETWORK_ERROR = 19;
constexpr int SOCIAL_PUBLISHING = 20;
constexpr int SHOW_LINK = 21;
// The profile page asks before it wipes all progress.
constexpr int PROFILE_RESET_CONFIRM = 22;
// The shell asks before it downloads a large set of pictures.
constexpr int HD_DOWNLOAD = 23;

} // namespace Ondrel::DialogueIds
