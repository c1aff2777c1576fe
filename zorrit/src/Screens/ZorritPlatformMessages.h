#pragma once

// The sibling game's platform messages (category 16): every id its screens,
// its settings and the engine's achievement manager send to the shell that
// hosts it, and the replies the shells broadcast back. Two shells serve them:
// the sibling game's own program and the demo launcher that runs the sibling
// game inside the main game. The table below says, for each id, its reply
// and what each shell reports: the one place where the numbering is fixed.

#include <cstddef>

namespace Zorrit
{

constexpr int PLATFORM_MESSAGE_CATEGORY = 16;

enum PlatformMessageId : int
{
    MID_AchievementUnlocked = 0,
    MID_ShowAchievements = 1,
    MID_AchievementsUnavailable = 2,
    MID_AppWillResignActive = 511,
    MID_AppDidBecomeActive = 512,
    MID_ListDevFiles = 503,
    MID_DevFileList = 504,
    MID_UploadDevFile = 505,
    MID_InvalidateDevCache = 506,
    MID_QueryDevLogin = 507,
    MID_DevLoginStatus = 508,
    MID_DevLogout = 509,
    MID_MoreGames = 510,
    MID_AnalyticsEvent = 513,
    MID_DialogueYes = 514,
    MID_DialogueNo = 515,
    MID_DialogueClosed = 516,
    MID_QueryCompanionInstalled = 517,
    MID_CompanionInstalled = 518,
    MID_QueryVersion = 519,
    MID_Version = 520,
    MID_QueryBuildInfo = 521,
    MID_BuildInfo = 522,
    MID_AuthenticatePlayer = 523,
    MID_AuthenticationStarted = 524,
    MID_RegisterForPush = 525,
    MID_UnregisterForPush = 526,
    MID_PushRequested = 527,
    MID_ResetDatabase = 528,
    MID_OpenURL = 529,
    MID_QueryReachability = 530,
    MID_Reachability = 531,
    MID_ShowAds = 533,
    MID_HideAds = 534,
    MID_GameLoaded = 535,
    MID_OpenOndrelStorePage = 537,
    MID_LevelLoaded = 538,
    MID_CheckAssetsDue = 539,
    MID_QueryOndrelDemo = 546,
    MID_OndrelDemoStatus = 547,
    MID_DownloadAsset = 548,
    MID_DownloadProgress = 549,
    MID_StopDownloads = 550,
    MID_DownloadFailed = 551,
    MID_QueryMicroBlog = 553,
    MID_MicroBlogAvailability = 554,
    MID_QueryMicroBlogLogin = 555,
    MID_MicroBlogLoginStatus = 556,
    MID_MicroBlogLogout = 558,
    MID_PostMicroBlog = 559,
    MID_QuerySocial = 560,
    MID_SocialAvailability = 561,
    MID_QuerySocialLogin = 562,
    MID_SocialLoginStatus = 563,
    MID_SocialLogin = 564,
    MID_SocialLogout = 565,
    MID_PostSocialFeed = 567,
    MID_TestPercent = 568,
    MID_ReloadLocalisation = 569,
    MID_OpenInAppURL = 570,
    MID_SyncCloud = 583,
    MID_QueryCloud = 584,
    MID_CloudAvailability = 585,
    MID_FetchPackLikes = 589,
    MID_FetchLevelLikes = 590,
    MID_QueryLevelLikes = 591,
    MID_LevelLikes = 592,
    MID_LikeLevel = 593,
    MID_LikeResult = 594,
    MID_PublishFacebookAction = 595,
    MID_ActionPublished = 596,
    MID_StopZorritDemo = 598,
    MID_SoundConfig = 601,
    MID_SoundsLoaded = 602,
    MID_MusicReady = 603,
    MID_ClearCloud = 604,
    MID_HandOverDone = 605,
    MID_QueryBannerHeight = 606,
    MID_BannerHeight = 607,
    MID_DeviceModel = 613,
    MID_WifiReady = 614,
    MID_WifiReadyReply = 615,
    MID_MenuEntered = 616,
    MID_EnableInterstitial = 617,
};

// What a shell does with an id: it does not know it (the message goes on to
// the screens), acts and reports it handled, acts or answers and still passes
// it on, or (the dialogue answers) handles only the cloud prompt's answers.
enum class ShellHandling
{
    Unknown,
    Handled,
    PassedOn,
    HandledForCloudPrompt,
};

struct PlatformMessageRow
{
    int id;
    const char* name;
    // The reply sent from inside the request's delivery, or -1 for none (or
    // one that comes later, from a callback).
    int reply;
    ShellHandling standalone;
    ShellHandling launcher;
};

namespace PlatformMessageTable
{
using H = ShellHandling;
inline constexpr PlatformMessageRow kRows[] = {
    {MID_AchievementUnlocked, "MID_AchievementUnlocked", MID_AnalyticsEvent, H::Handled, H::Handled},
    {MID_ShowAchievements, "MID_ShowAchievements", -1, H::Handled, H::Handled},
    {MID_AchievementsUnavailable, "MID_AchievementsUnavailable", -1, H::Unknown, H::Unknown},
    {MID_ListDevFiles, "MID_ListDevFiles", -1, H::Handled, H::Unknown},
    {MID_DevFileList, "MID_DevFileList", -1, H::Unknown, H::Unknown},
    {MID_UploadDevFile, "MID_UploadDevFile", -1, H::Handled, H::Unknown},
    {MID_InvalidateDevCache, "MID_InvalidateDevCache", -1, H::PassedOn, H::Unknown},
    {MID_QueryDevLogin, "MID_QueryDevLogin", MID_DevLoginStatus, H::Handled, H::Unknown},
    {MID_DevLoginStatus, "MID_DevLoginStatus", -1, H::Unknown, H::Unknown},
    {MID_DevLogout, "MID_DevLogout", -1, H::Handled, H::Unknown},
    {MID_MoreGames, "MID_MoreGames", -1, H::Handled, H::Unknown},
    {MID_AppWillResignActive, "MID_AppWillResignActive", -1, H::Unknown, H::Unknown},
    {MID_AppDidBecomeActive, "MID_AppDidBecomeActive", -1, H::Unknown, H::Unknown},
    {MID_AnalyticsEvent, "MID_AnalyticsEvent", -1, H::Handled, H::Handled},
    {MID_DialogueYes, "MID_DialogueYes", -1, H::HandledForCloudPrompt, H::Unknown},
    {MID_DialogueNo, "MID_DialogueNo", -1, H::HandledForCloudPrompt, H::Unknown},
    {MID_DialogueClosed, "MID_DialogueClosed", -1, H::Unknown, H::Unknown},
    {MID_QueryCompanionInstalled, "MID_QueryCompanionInstalled", MID_CompanionInstalled, H::Handled, H::Unknown},
    {MID_CompanionInstalled, "MID_CompanionInstalled", -1, H::Unknown, H::Unknown},
    {MID_QueryVersion, "MID_QueryVersion", MID_Version, H::Handled, H::Handled},
    {MID_Version, "MID_Version", -1, H::Unknown, H::Unknown},
    {MID_QueryBuildInfo, "MID_QueryBuildInfo", MID_BuildInfo, H::Handled, H::Handled},
    {MID_BuildInfo, "MID_BuildInfo", -1, H::Unknown, H::Unknown},
    {MID_AuthenticatePlayer, "MID_AuthenticatePlayer", MID_AuthenticationStarted, H::Handled, H::Handled},
    {MID_AuthenticationStarted, "MID_AuthenticationStarted", -1, H::Unknown, H::Unknown},
    {MID_RegisterForPush, "MID_RegisterForPush", MID_PushRequested, H::Handled, H::Handled},
    {MID_UnregisterForPush, "MID_UnregisterForPush", -1, H::Unknown, H::Handled},
    {MID_PushRequested, "MID_PushRequested", -1, H::Unknown, H::Unknown},
    // Served by the launcher too, so the reset page's promise holds.
    {MID_ResetDatabase, "MID_ResetDatabase", -1, H::PassedOn, H::PassedOn},
    {MID_OpenURL, "MID_OpenURL", -1, H::Handled, H::Unknown},
    {MID_QueryReachability, "MID_QueryReachability", MID_Reachability, H::Handled, H::Handled},
    {MID_Reachability, "MID_Reachability", -1, H::Unknown, H::Unknown},
    {MID_ShowAds, "MID_ShowAds", -1, H::Handled, H::Handled},
    {MID_HideAds, "MID_HideAds", -1, H::Handled, H::Handled},
    {MID_GameLoaded, "MID_GameLoaded", -1, H::Handled, H::Unknown},
    {MID_OpenOndrelStorePage, "MID_OpenOndrelStorePage", -1, H::Handled, H::Unknown},
    {MID_LevelLoaded, "MID_LevelLoaded", -1, H::Handled, H::Unknown},
    {MID_CheckAssetsDue, "MID_CheckAssetsDue", -1, H::Handled, H::Unknown},
    {MID_QueryOndrelDemo, "MID_QueryOndrelDemo", MID_OndrelDemoStatus, H::Handled, H::Unknown},
    {MID_OndrelDemoStatus, "MID_OndrelDemoStatus", -1, H::Unknown, H::Unknown},
    {MID_DownloadAsset, "MID_DownloadAsset", -1, H::PassedOn, H::Unknown},
    {MID_DownloadProgress, "MID_DownloadProgress", -1, H::Unknown, H::Unknown},
    {MID_StopDownloads, "MID_StopDownloads", -1, H::Handled, H::Unknown},
    {MID_DownloadFailed, "MID_DownloadFailed", -1, H::Unknown, H::Unknown},
    {MID_QueryMicroBlog, "MID_QueryMicroBlog", MID_MicroBlogAvailability, H::PassedOn, H::PassedOn},
    {MID_MicroBlogAvailability, "MID_MicroBlogAvailability", -1, H::Unknown, H::Unknown},
    {MID_QueryMicroBlogLogin, "MID_QueryMicroBlogLogin", -1, H::Unknown, H::Unknown},
    {MID_MicroBlogLoginStatus, "MID_MicroBlogLoginStatus", -1, H::Unknown, H::Unknown},
    {MID_MicroBlogLogout, "MID_MicroBlogLogout", -1, H::Unknown, H::Unknown},
    {MID_PostMicroBlog, "MID_PostMicroBlog", -1, H::PassedOn, H::PassedOn},
    {MID_QuerySocial, "MID_QuerySocial", MID_SocialAvailability, H::PassedOn, H::PassedOn},
    {MID_SocialAvailability, "MID_SocialAvailability", -1, H::Unknown, H::Unknown},
    {MID_QuerySocialLogin, "MID_QuerySocialLogin", MID_SocialLoginStatus, H::Handled, H::Handled},
    {MID_SocialLoginStatus, "MID_SocialLoginStatus", -1, H::Unknown, H::Unknown},
    // 563 at once only when already logged in.
    {MID_SocialLogin, "MID_SocialLogin", MID_SocialLoginStatus, H::Handled, H::Handled},
    {MID_SocialLogout, "MID_SocialLogout", -1, H::Handled, H::Handled},
    {MID_PostSocialFeed, "MID_PostSocialFeed", -1, H::PassedOn, H::PassedOn},
    {MID_TestPercent, "MID_TestPercent", -1, H::Unknown, H::Unknown},
    // Served by the launcher too, so a language changed in the sibling game
    // shows its texts.
    {MID_ReloadLocalisation, "MID_ReloadLocalisation", -1, H::Handled, H::Handled},
    {MID_OpenInAppURL, "MID_OpenInAppURL", -1, H::Handled, H::Unknown},
    {MID_SyncCloud, "MID_SyncCloud", -1, H::PassedOn, H::Unknown},
    {MID_QueryCloud, "MID_QueryCloud", MID_CloudAvailability, H::Handled, H::Unknown},
    {MID_CloudAvailability, "MID_CloudAvailability", -1, H::Unknown, H::Unknown},
    {MID_FetchPackLikes, "MID_FetchPackLikes", -1, H::Handled, H::Handled},
    {MID_FetchLevelLikes, "MID_FetchLevelLikes", -1, H::Handled, H::Handled},
    // 592 only when the level is in the local likes store.
    {MID_QueryLevelLikes, "MID_QueryLevelLikes", MID_LevelLikes, H::Handled, H::Handled},
    {MID_LevelLikes, "MID_LevelLikes", -1, H::Unknown, H::Unknown},
    {MID_LikeLevel, "MID_LikeLevel", -1, H::Handled, H::Handled},
    {MID_LikeResult, "MID_LikeResult", -1, H::Unknown, H::Unknown},
    {MID_PublishFacebookAction, "MID_PublishFacebookAction", -1, H::Handled, H::Handled},
    {MID_ActionPublished, "MID_ActionPublished", -1, H::Unknown, H::Unknown},
    // Served by the standalone shell too, so back from the level select
    // leads to the main menu (and the main menu's quit question ends the
    // program).
    {MID_StopZorritDemo, "MID_StopZorritDemo", -1, H::Handled, H::Handled},
    {599, "599", -1, H::Handled, H::Unknown},
    {600, "600", -1, H::Handled, H::Unknown},
    {MID_SoundConfig, "MID_SoundConfig", -1, H::Unknown, H::Handled},
    {MID_SoundsLoaded, "MID_SoundsLoaded", -1, H::Handled, H::Unknown},
    {MID_MusicReady, "MID_MusicReady", -1, H::Unknown, H::Handled},
    {MID_ClearCloud, "MID_ClearCloud", -1, H::PassedOn, H::Unknown},
    {MID_HandOverDone, "MID_HandOverDone", -1, H::Unknown, H::Handled},
    {MID_QueryBannerHeight, "MID_QueryBannerHeight", MID_BannerHeight, H::Handled, H::Handled},
    {MID_BannerHeight, "MID_BannerHeight", -1, H::Unknown, H::Unknown},
    {MID_DeviceModel, "MID_DeviceModel", -1, H::Unknown, H::Unknown},
    {MID_WifiReady, "MID_WifiReady", MID_WifiReadyReply, H::Handled, H::Unknown},
    {MID_WifiReadyReply, "MID_WifiReadyReply", -1, H::Handled, H::Unknown},
    {MID_MenuEntered, "MID_MenuEntered", -1, H::Handled, H::Unknown},
    {MID_EnableInterstitial, "MID_EnableInterstitial", -1, H::Handled, H::Handled},
};
inline constexpr std::size_t kCount = sizeof(kRows) / sizeof(kRows[0]);

// The row of an id, or null for an id no shell knows.
constexpr const PlatformMessageRow* find(int id)
{
    for (const PlatformMessageRow& row : kRows)
        if (row.id == id)
            return &row;
    return nullptr;
}
} // namespace PlatformMessageTable

} // namespace Zorrit
