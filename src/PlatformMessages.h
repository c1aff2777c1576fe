#pragma once

// Ids of the platform messages (category 16) that the main game's screens
// send to the application shell and receive from it. The shell's receiver
// answers a request, where it answers at all, with the next id as a rule.
namespace Ondrel
{

// Every game message travels in this category.
constexpr int PLATFORM_MESSAGE_CATEGORY = 16;

enum PlatformMessageId : int
{
    MID_AchievementUnlocked = 0,
    MID_AnalyticsEvent = 11,
    // The answers of the modal dialogue, by button (first, second, third).
    MID_DialogueButtonA = 12,
    MID_DialogueButtonB = 13,
    MID_DialogueButtonC = 14,
    MID_ConnectionQuery = 32,
    MID_ConnectionStatus = 33,
    MID_ShowAd = 39,
    MID_HideAd = 40,
    MID_LevelReady = 44,
    MID_DownloadAvailableQuery = 47,
    MID_DownloadAvailable = 48,
    MID_PromptDownload = 49,
    MID_DownloadPromptAnswer = 50,
    MID_DownloadProgress = 51,
    MID_DownloadsFinished = 52,
    // The dialogue's micro-blog button.
    MID_MicroBlogPost = 68,
    MID_SocialLoginStatus = 72,
    MID_SocialLogin = 74,
    MID_ReloadLocalisation = 78,
    MID_SetIdleTimer = 97,
    MID_LikesCount = 102,
    MID_LikeLevel = 103,
    MID_LikeResult = 104,
    MID_PublishSocialAction = 106,
    MID_SocialActionPublished = 107,
    MID_MainGameUnloaded = 117,
    MID_ArmInterstitial = 124,
    MID_RequestZorritGame = 125,
};

} // namespace Ondrel
