#pragma once

// Ids of the platform messages (category 16): the vocabulary in which the
// main game's code asks the application shell for platform services and the
// shell answers. An answer is, as a rule, the request's id plus one. Ids 0 to
// 127 belong to the main game; the shell answers every id above 127 with
// "not handled". Never renumber: screens, the shell and the sibling game's
// launcher all rely on these values.
namespace Ondrel
{

// Every game message travels in this category.
constexpr int PLATFORM_MESSAGE_CATEGORY = 16;

enum PlatformMessageId : int
{
    MID_AchievementUnlocked = 0,
    MID_ShowAchievements = 1,
    MID_AchievementsUnavailable = 2,
    MID_DevListFiles = 3,
    MID_DevFileList = 4,
    MID_DevUploadFile = 5,
    MID_DevInvalidateCache = 6,
    MID_DevLoginStatusQuery = 7,
    MID_DevLoginStatus = 8,
    MID_DevLogout = 9,
    MID_ShowMoreGames = 10,
    MID_AnalyticsEvent = 11,
    // The answers of the modal dialogue, by button (first, second, third).
    MID_DialogueButtonA = 12,
    MID_DialogueButtonB = 13,
    MID_DialogueButtonC = 14,
    MID_OtherAppInstalledQuery = 15,
    MID_OtherAppInstalled = 16,
    MID_VersionQuery = 17,
    MID_Version = 18,
    MID_BuildInfoQuery = 19,
    MID_BuildInfo = 20,
    MID_AuthenticatePlayer = 21,
    MID_AuthenticationRequested = 22,
    MID_RegisterForPush = 23,
    MID_UnregisterForPush = 24,
    MID_PushRegistrationRequested = 25,
    MID_DatabaseStepsQuery = 26,
    MID_DatabaseSteps = 27,
    MID_UpdateDatabases = 28,
    MID_OpenDatabases = 29,
    MID_ResetDatabases = 30,
    MID_OpenLink = 31,
    MID_ConnectionQuery = 32,
    MID_ConnectionStatus = 33,
    // A moment before which an interstitial may show ("ScreenName"); the
    // shell takes it and does nothing.
    MID_InterstitialMoment = 35,
    MID_ShowInterstitial1 = 36,
    MID_ShowInterstitial2 = 37,
    MID_ShowInterstitial3 = 38,
    MID_ShowAd = 39,
    MID_HideAd = 40,
    MID_GameLoaded = 41,
    // The play screen's level is ready; the shell takes it and does nothing.
    MID_LevelReady = 44,
    MID_SetUpDownloads = 45,
    MID_CheckForDownloads = 46,
    MID_DownloadAvailableQuery = 47,
    MID_DownloadAvailable = 48,
    MID_PromptDownload = 49,
    MID_DownloadPromptAnswer = 50,
    MID_DownloadProgress = 51,
    MID_DownloadsFinished = 52,
    MID_ZorritContentQuery = 53,
    MID_ZorritContentStatus = 54,
    MID_ZorritVersionCheck = 55,
    MID_ZorritVersionResult = 56,
    MID_ZorritDownloadStart = 57,
    MID_ZorritDownloadProgress = 58,
    MID_ZorritDownloadStop = 59,
    MID_ZorritDownloadFailed = 60,
    MID_MicroBlogAvailableQuery = 62,
    MID_MicroBlogAvailable = 63,
    MID_MicroBlogLoginQuery = 64,
    MID_MicroBlogLogin = 65,
    // The micro-blog's log-out; the shell takes it and does nothing more.
    MID_MicroBlogLogout = 67,
    // The dialogue's micro-blog button.
    MID_MicroBlogPost = 68,
    MID_SocialAvailableQuery = 69,
    MID_SocialAvailable = 70,
    MID_SocialLoginQuery = 71,
    MID_SocialLoginStatus = 72,
    // The like button may be used again.
    MID_LikeButtonEnabled = 73,
    MID_SocialLogin = 74,
    MID_SocialLogout = 75,
    MID_SocialFeedPost = 76,
    // A share of something set by a settings change or the frame-rate
    // probe ("percent"); the shell takes no action on it.
    MID_PercentSetting = 77,
    MID_ReloadLocalisation = 78,
    MID_OpenInAppLink = 79,
    MID_CloudFetch = 92,
    MID_CloudAvailableQuery = 93,
    MID_CloudAvailable = 94,
    MID_SetIdleTimer = 97,
    MID_LikesPreparePack = 99,
    MID_LikesRefresh = 100,
    MID_LikesQuery = 101,
    MID_LikesCount = 102,
    MID_LikeLevel = 103,
    MID_LikeResult = 104,
    MID_CloudClear = 105,
    MID_PublishSocialAction = 106,
    MID_SocialActionPublished = 107,
    MID_DownloadSizeCheck = 114,
    MID_DownloadSizeResult = 115,
    MID_MainGameUnloaded = 117,
    MID_OpenVideoLink = 123,
    MID_ArmInterstitial = 124,
    MID_RequestZorritGame = 125,
    MID_TerminateZorritGame = 126,
};

// The highest id the main game's shell serves.
constexpr int MID_LastMainGameId = 127;

// Above the shell's range: the age gate has stored an age ("Event" and the
// other analytics keys ride along); the title screen shows its age-gated
// buttons again.
constexpr int MID_AgeChosen = 130;

} // namespace Ondrel
