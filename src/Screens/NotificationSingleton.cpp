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

long NotificationSingleton::sLastConsecutiveDayCheck = 0;

namespace
{

constexpr float PI = 3.14159265358979f;
// Seconds after which a busy indicator nobody switched off goes by itself.
constexpr float BUSY_GIVE_UP = 60.0f;

// The characters re-created after a content download, in this order.
struct ReloadedCharacter
{
    int id;
    const char* name;
    const char* skeleton;
    const char* animations;
};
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
const unsigned int kRecreatedScreens[] = {ST_LevelSelect, ST_TitleMenu, ST_MainMenu, ST_WorldSelect, ST_Achievements};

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

NotificationSingleton::NotificationSingleton()
    : MessageReceiver(PLATFORM_MESSAGE_CATEGORY), mClock(&DateTime::getCurrentUnixLocalTime)
{
    const float width = ScreenCoord::sScreenSize.x;
    const float size = 0.05f * width;
    const float corner = size / 2.0f + 5.0f;
    mBusyShownPos = Vector2(width - corner, corner);
    mBusyHiddenPos = Vector2(width - corner + 2.0f * size, corner);
    mBusyPos = mBusyHiddenPos;
    mBusySize = Vector2(size, size);
    setBusyTexture("/Textures/BUSY_INDICATOR.png");
}

void NotificationSingleton::installCallbacks()
{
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
    const char* const layouts[] = {"/Data/Notifications/Standard_Notification.xml",
                                   "/Data/Notifications/HD_Assets_notification.xml"};
    for (std::size_t i = 0; i < 2; ++i)
    {
        Notification* notification = kinds[i].second;
        notification->buildUI(layouts[i]);
        Notification::NotificationTransitionBehavior& enter = notification->mEnterBehavior;
        CurveManager::getManager()->getCurve(&enter.posYCurve, "/Curves/Notifications/SlideInBottomPosY.xml",
                                             SharedPtr<Callback>());
        const AABB box = notification->mWidgetManager.getBoundingArea();
        const float height = box.mValid != 0 ? box.mMax.y - box.mMin.y : 0.0f;
        const Vector2 screen = ScreenCoord::sScreenSize;
        enter.startPos = Vector2(screen.x / 2.0f, screen.y + height / 2.0f);
        enter.baseScale = Vector2(0.0f, 0.0f);
        enter.calcTransitionLength();
        addNotification(kinds[i].first, notification);
    }
}

void NotificationSingleton::notify(const std::string& text, const std::string& kind, float duration, int priority)
{
    if (mCurrentPriority > priority && mCurrentNotification != nullptr &&
        mCurrentNotification->mState != Notification::NS_IDLE)
    {
        Notification* current = mCurrentNotification;
        current->mState = Notification::NS_EXITING;
        current->mElapsed =
            current->mExitBehavior.transitionLength != 0.0f ? 0.0f : current->mEnterBehavior.transitionLength;
    }
    mQueue.push(NotificationData{text, duration, priority, kind});
    std::printf("[NotificationSingleton] Notification added: %s\n", text.c_str());
}

void NotificationSingleton::notifyAchievement(void* params)
{
    const auto* achievement = static_cast<const AchievementNotificationParameters*>(params);
    if (achievement != nullptr)
    {
        notify(achievement->text, "standard", achievement->displayTime, PRIORITY_ACHIEVEMENT);
    }
}

bool NotificationSingleton::addNotification(const std::string& kind, Notification* notification)
{
    if (notification == nullptr || mNotifications.count(kind) != 0)
    {
        return false;
    }
    mNotifications[kind] = notification;
    return true;
}

Notification* NotificationSingleton::getNotification(const std::string& kind) const
{
    auto it = mNotifications.find(kind);
    return it == mNotifications.end() ? nullptr : it->second;
}

void NotificationSingleton::clearNotifications()
{
    std::map<std::string, Notification*> registered;
    registered.swap(mNotifications);
    mCurrentNotification = nullptr;
    for (auto& entry : registered)
    {
        delete entry.second;
    }
    while (!mQueue.empty())
    {
        mQueue.pop();
    }
}

void NotificationSingleton::reloadFont()
{
    for (auto& entry : mNotifications)
    {
        entry.second->reloadFonts();
    }
}

void NotificationSingleton::setBusyTexture(const std::string& path)
{
    mBusyTexture =
        TextureManager::getManager()->getTexture(path, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false);
}

void NotificationSingleton::update(void* elapsedRecord)
{
    const float elapsed = elapsedRecord != nullptr ? *static_cast<float*>(elapsedRecord) : 0.0f;
    if (mCurrentNotification != nullptr && mCurrentNotification->update(elapsed) == Notification::NS_IDLE)
    {
        mCurrentNotification = nullptr;
        mCurrentPriority = NO_PRIORITY;
        mCurrentKind.clear();
    }
    if (mCurrentNotification == nullptr)
    {
        _startNextNotification();
    }
    _updateBusyIndicator(elapsed);
    _handle10DaysAchievement();
}

void NotificationSingleton::_startNextNotification()
{
    while (mCurrentNotification == nullptr && !mQueue.empty())
    {
        const NotificationData entry = mQueue.top();
        mQueue.pop();
        Notification* notification = getNotification(entry.kind);
        if (notification == nullptr)
        {
            // Nothing can show it: dropped, so the queue does not stall.
            Logger::printf("QJX", Logger::Error, "Notification of unregistered kind '%s' dropped: %s\n",
                           entry.kind.c_str(), entry.text.c_str());
            continue;
        }
        mCurrentNotification = notification;
        mCurrentKind = entry.kind;
        mCurrentPriority = entry.priority;
        notification->goNotify(entry.text, entry.duration);
    }
}

void NotificationSingleton::_updateBusyIndicator(float elapsed)
{
    if (elapsed > 0.0f)
    {
        mBusyTimer += std::min(elapsed, 0.05f);
    }
    if (mShowBusy)
    {
        mBusyPos += (mBusyShownPos - mBusyPos) * 0.2f;
        mBusyAngle += elapsed * 2.0f * PI;
        while (mBusyAngle > PI)
        {
            mBusyAngle -= 2.0f * PI;
        }
        while (mBusyAngle <= -PI)
        {
            mBusyAngle += 2.0f * PI;
        }
        if (mBusyTimer > BUSY_GIVE_UP)
        {
            mShowBusy = false;
            mBusyTimer = 0.0f;
        }
    }
    else if (mBusyTimer > 0.5f)
    {
        mBusyPos += (mBusyHiddenPos - mBusyPos) * 0.2f;
    }
}

void NotificationSingleton::draw(void* unused)
{
    (void)unused;
    if (!GameSettings::mAllowNotifications)
    {
        return;
    }
    OndrelScreen::loadScreenMatrices();
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    if (mCurrentNotification != nullptr)
    {
        mCurrentNotification->draw(mSpriteBatch);
    }
    if (mShowBusy || mBusyTimer < 2.0f)
    {
        mSpriteBatch.drawQuad(99, mBusyTexture, mBusyPos, mBusyAngle, mBusySize, Color::White,
                              VertexColorBlendMultiply);
    }
    mSpriteBatch.flush();
    if (mReloadGraphics)
    {
        _reloadGraphics();
    }
}

void NotificationSingleton::touchFirstResponder(void* touchRecord)
{
    auto* touch = static_cast<TouchEventDetails*>(touchRecord);
    if (touch == nullptr || mCurrentNotification == nullptr)
    {
        return;
    }
    switch (touch->type)
    {
        case Kestovar::TOUCH_DOWN:
            if (mCurrentNotification->mWidgetManager.getBoundingArea().contains(touch->position))
            {
                mCurrentNotification->touchDown(touch->touchId, touch->position);
                touch->handled = true;
            }
            break;
        case Kestovar::TOUCH_MOVED:
            mCurrentNotification->touchMoved(touch->touchId, touch->position, touch->lastPosition);
            break;
        case Kestovar::TOUCH_UP: mCurrentNotification->touchUp(touch->touchId, touch->position); break;
        default: break;
    }
}

bool NotificationSingleton::messageRx(const Message& message)
{
    if (message.getId() != MID_DownloadAvailable)
    {
        return false;
    }
    if (message.mProperties["isDownloadAvailable"].asInt() != 0 && mCurrentKind != "hd_assets")
    {
        notify(TextManager::getString("HD_ASSETS"), "hd_assets", -1.0f, PRIORITY_HD_ASSETS);
    }
    return true;
}

void NotificationSingleton::_reloadGraphics()
{
    GameScreen* top = ScreenManager::peekTop();
    if (top == nullptr || !listed(kReloadingScreens, top->mName))
    {
        return;
    }
    const unsigned int id = top->mName;
    CharacterManager* characters = CharacterManager::getInstancePtr();
    for (const ReloadedCharacter& character : kReloadedCharacters)
    {
        if (characters->getSkeletonActorWithID(character.id) == nullptr)
        {
            continue;
        }
        characters->removeSkeletonActorWithID(character.id);
        SkeletonActor* actor = characters->createSkeletonActorWithID(character.id);
        if (actor != nullptr)
        {
            actor->loadSkeletonWithAnimationDescriptions(character.name, character.skeleton, character.animations);
            actor->update(0.0f);
        }
    }
    if (listed(kRecreatedScreens, id))
    {
        ScreenManager::beginScreenChanges(SCM_Immediate);
        ScreenManager::popAllScreens();
        ScreenManager::pushScreen(id, PropertyList());
        ScreenManager::commitScreenChanges();
    }
    mReloadGraphics = false;
}

} // namespace Ondrel
