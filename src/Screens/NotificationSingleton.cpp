/*
 * Runs the notification overlay from callbacks instead of as a screen. Each frame update advances
 * the notifications, the busy indicator and the day check, then draw paints them over whatever
 * screen is showing. Requests arrive from the achievement callback and from the platform message
 * about downloads, and both end in notify under a kind that registerStandardNotifications must
 * have registered. A finished download sets mReloadGraphics, which draw keeps acting on until a
 * suitable menu is on top and the characters have been reloaded.
 */
#include "Screens/NotificationSingleton.h"

#include "Achievements/AchievementManager.h"
#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Containers/MemberCallback.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/TextureManager.h"
#include "Math/CurveManager.h"
#include "Progress/GameSettings.h"
#include "Screens/GameScreen.h"
#include "Screens/HDAssetsNotification.h"
#include "Screens/Notification.h"
#include "Screens/OndrelScreen.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenManager.h"
#include "Screens/ScreenTypes.h"
#include "Text/TextManager.h"
#include "Utilities/DateTime.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Ondrel
{

using namespace Kestovar;

// Zero lets the first check after a launch through, since the clock is then far more than one day
// ahead of it. The value lives in memory only, so each launch looks at the database rows again.
long NotificationSingleton::sLastConsecutiveDayCheck = 0;

namespace
{

// The characters re-created after a content download, in this order.
struct ReloadedCharacter
{
    int id;
    const char* name;
    const char* skeleton;
    const char* animations;
};
// The ids have gaps, so a row is matched by its id field and never by its position.
const ReloadedCharacter kReloadedCharacters[] = {
    {0, "TOBBEL", "/Skeletons/Armature_51.skeleton", "/Animations/Tobbel.xml"},
    {1, "VEXLEY", "/Skeletons/vexleyNew.skeleton", "/Animations/VexleyNew.xml"},
    {4, "TOBBEL_MM", "/Skeletons/tobbel_MM.skeleton", "/Animations/tobbel_MM.xml"},
    {5, "ZORRIT_MM", "/Skeletons/zorrit_MM.skeleton", "/Animations/zorrit_MM.xml"},
};

// Screens on top of which the reload happens; the first five are also made
// again, so they load their files anew.
const unsigned int kReloadingScreens[] = {ST_LevelSelect, ST_TitleMenu,    ST_MainMenu,        ST_WorldSelect,
                                          ST_Settings,    ST_Achievements, ST_SettingsProfile, ST_SettingsReset};
// Settings, SettingsProfile and SettingsReset are absent here, so they stay on the stack and only
// the characters are reloaded beneath them.
const unsigned int kRecreatedScreens[] = {ST_LevelSelect, ST_TitleMenu, ST_MainMenu, ST_WorldSelect, ST_Achievements};

// The array length N is deduced, so the lists can grow without a count to keep in step.
template <std::size_t N>
bool listed(const unsigned int (&ids)[N], unsigned int id)
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

} // namespace

NotificationSingleton* NotificationSingleton::getInstancePtr()
{
    // Never destroyed: its notifications hold textures and widgets that must
    // not be released after the graphics context is gone at exit.
    static NotificationSingleton* instance = new NotificationSingleton();
    return instance;
}

// Joins the platform message category, which brings messageRx its messages. The clock gives local
// time, so the day check turns over at local midnight.
NotificationSingleton::NotificationSingleton()
    : MessageReceiver(PLATFORM_MESSAGE_CATEGORY), mClock(&DateTime::getCurrentUnixLocalTime)
{
    setBusyTexture("/Textures/BUSY_INDICATOR.png");
}

void NotificationSingleton::installCallbacks()
{
    // Each callback keeps a bare pointer to this object, which holds because getInstancePtr never
    // destroys the instance.
    ScreenManager::mPostUpdateCallback =
        SharedPtr<Callback>(new MemberCallback<NotificationSingleton>(this, &NotificationSingleton::update));
    ScreenManager::mPostDrawCallback =
        SharedPtr<Callback>(new MemberCallback<NotificationSingleton>(this, &NotificationSingleton::draw));
    ScreenManager::mTouchFirstResponderCallback = SharedPtr<Callback>(
        new MemberCallback<NotificationSingleton>(this, &NotificationSingleton::touchFirstResponder));
    AchievementManager::getInstancePtr()->mNotificationCallback =
        SharedPtr<Callback>(new MemberCallback<NotificationSingleton>(this, &NotificationSingleton::notifyAchievement));
}

void NotificationSingleton::registerStandardNotifications()
{
    clearNotifications();
    const std::pair<const char*, Notification*> kinds[] = {
        {"standard", new Notification()},
        {"hd_assets", new HDAssetsNotification()},
    };
    // Paired with kinds by index. A further kind needs its layout at the same position and a
    // higher loop bound below.
    const char* const layouts[] = {"/Data/Notifications/Standard_Notification.xml",
                                   "/Data/Notifications/HD_Assets_notification.xml"};
    for (std::size_t i = 0; i < 2; ++i)
    {
        Notification* notification = kinds[i].second;
        notification->buildUI(layouts[i]);
        // A reference, so the curve and the start values land in the notification itself and not
        // in a copy.
        Notification::NotificationTransitionBehavior& enter = notification->mEnterBehavior;
        CurveManager::getManager()->getCurve(&enter.posYCurve, "/Curves/Notifications/SlideInBottomPosY.xml",
                                             SharedPtr<Callback>());
        const AABB box = notification->mWidgetManager.getBoundingArea();
        // The layout must be built by now, because its bounding area gives the height. An invalid
        // box counts as height 0.
        const float height = box.mValid != 0 ? box.mMax.y - box.mMin.y : 0.0f;
        const Vector2 screen = ScreenCoord::sScreenSize;
        // Centred across and half a panel below the bottom edge: a panel 100 high on a 320 by 480
        // screen starts at (160, 530).
        enter.startPos = Vector2(screen.x / 2.0f, screen.y + height / 2.0f);
        enter.baseScale = Vector2(0.0f, 0.0f);
        enter.calcTransitionLength();
        addNotification(kinds[i].first, notification);
    }
}

// The cast is unchecked, so the caller must pass exactly this type. Null is ignored.
void NotificationSingleton::notifyAchievement(void* params)
{
    const auto* achievement = static_cast<const AchievementNotificationParameters*>(params);
    if (achievement != nullptr)
    {
        notify(achievement->text, "standard", achievement->displayTime, PRIORITY_ACHIEVEMENT);
    }
}

void NotificationSingleton::reloadFont()
{
    for (auto& entry : mNotifications)
    {
        entry.second->reloadFonts();
    }
}

void NotificationSingleton::update(void* elapsedRecord)
{
    // Without a record no time passes, and the frame's other work still runs.
    const float elapsed = elapsedRecord != nullptr ? *static_cast<float*>(elapsedRecord) : 0.0f;
    _updateNotifications(elapsed);
    _updateBusyIndicator(elapsed);
    // Cheap enough for every frame: until a day has passed since the stored day start, it returns
    // after reading the clock.
    _handle10DaysAchievement();
}

void NotificationSingleton::draw(void* unused)
{
    (void)unused;
    // Returning here also holds back a pending graphics reload, while update goes on advancing the
    // notifications unseen.
    if (!GameSettings::mAllowNotifications)
    {
        return;
    }
    OndrelScreen::loadScreenMatrices();
    // Source factor GL_ONE expects colours already multiplied by their alpha.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    _drawNotificationAndBusy();
    mSpriteBatch.flush();
    // Comes after the flush, once this frame's sprites are submitted, because the reload may pop
    // every screen.
    if (mReloadGraphics)
    {
        _reloadGraphics();
    }
}

bool NotificationSingleton::messageRx(const Message& message)
{
    if (message.getId() != MID_DownloadAvailable)
    {
        return false;
    }
    // No second offer is queued while one is the current notification.
    if (message.mProperties["isDownloadAvailable"].asInt() != 0 && mCurrentKind != "hd_assets")
    {
        notify(TextManager::getString("HD_ASSETS"), "hd_assets", -1.0f, PRIORITY_HD_ASSETS);
    }
    return true;
}

void NotificationSingleton::_reloadGraphics()
{
    GameScreen* top = ScreenManager::peekTop();
    // Leaves mReloadGraphics set, so a download that finishes on another screen is retried each
    // drawn frame until a listed menu is on top.
    if (top == nullptr || !listed(kReloadingScreens, top->mName))
    {
        return;
    }
    // Copied now because popAllScreens may destroy the screen that top points to.
    const unsigned int id = top->mName;
    CharacterManager* characters = CharacterManager::getInstancePtr();
    for (const ReloadedCharacter& character : kReloadedCharacters)
    {
        // Only characters that exist are replaced; one that was not loaded stays that way.
        if (characters->getSkeletonActorWithID(character.id) == nullptr)
        {
            continue;
        }
        characters->removeSkeletonActorWithID(character.id);
        SkeletonActor* actor = characters->createSkeletonActorWithID(character.id);
        if (actor != nullptr)
        {
            actor->loadSkeletonWithAnimationDescriptions(character.name, character.skeleton, character.animations);
            // A step of zero seconds puts the new actor through an update without advancing its
            // animation.
            actor->update(0.0f);
        }
    }
    if (listed(kRecreatedScreens, id))
    {
        // The whole stack goes, not just the top: with WorldSelect above MainMenu, only a new
        // WorldSelect remains. It starts with empty properties, so nothing passed to the old one
        // carries over.
        ScreenManager::beginScreenChanges(SCM_Immediate);
        ScreenManager::popAllScreens();
        ScreenManager::pushScreen(id, PropertyList());
        ScreenManager::commitScreenChanges();
    }
    mReloadGraphics = false;
}

} // namespace Ondrel
