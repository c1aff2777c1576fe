/*
 * Drives the game's frames and reacts to the system events that interrupt them. A display link
 * calls drawFrame, which hands the clock's time to mFrame; connectFrameHooks gives mFrame the work
 * done around each update, such as hand-over, cloud polling and ads. Suspension stops the link and
 * pauses the music, and the return to the foreground resumes the music but does not restart the
 * link, so startAnimation has to be called separately. The remaining code takes incoming links and
 * captures the screen.
 */
#include "OndrelViewController.h"

#include "EAGLView.h"
#include "FacebookManager.h"
#include "FrameDriver.h"
#include "GameCenterManager.h"
#include "OndrelAppDelegate.h"
#include "Progress/CloudProgressSync.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/Textures/TextureManager.h"
#include "Screens/GameScreen.h"
#include "Screens/ScreenManager.h"
#include "Screens/ScreenTypes.h"
#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// Screens over which no ad appears when the game comes back.
bool screenTakesNoAd(unsigned int id)
{
    return id == 1 || id == 15 || id == 16 || id == 35;
}

} // namespace

// ---------------------------------------------------------------- frame loop

void OndrelViewController::startAnimation()
{
    // A second call is harmless, because a running link is kept. A call while booting is dropped
    // rather than remembered, so it must be repeated once the boot is over.
    if (mAnimating || mBootingUp || !mContext.runLoop)
        return;
    // The callback holds a bare this, so the link must be invalidated through stopAnimation before
    // the controller is destroyed.
    mDisplayLink = mContext.runLoop->addDisplayLink([this] { drawFrame(); }, mAnimationFrameInterval);
    mAnimating = true;
}

void OndrelViewController::stopAnimation()
{
    if (!mAnimating)
        return;
    if (mContext.runLoop)
        mContext.runLoop->invalidate(mDisplayLink);
    mDisplayLink = 0;
    mAnimating = false;
}

// A running link keeps the interval it was added with, so it is replaced to apply the new one.
// While stopped, the value just waits for the next startAnimation. Values below 1 are ignored and
// the old interval stays.
void OndrelViewController::setAnimationFrameInterval(int interval)
{
    if (interval < 1)
        return;
    mAnimationFrameInterval = interval;
    if (mAnimating)
    {
        stopAnimation();
        startAnimation();
    }
}

void OndrelViewController::startAnimationIfOnTop()
{
    if (isRootViewController())
        startAnimation();
}

float OndrelViewController::frameSeconds(uint64_t now, uint64_t previous)
{
    return FrameDriver::frameSeconds(now, previous);
}

void OndrelViewController::firstFrame()
{
    FrameDriver::firstFrame();
}

void OndrelViewController::drawFrame()
{
    // Without a clock each frame is given time 0.
    mFrame.drawFrame(mContext.clock ? mContext.clock->now() : 0);
}

// The public callbacks are tested when a frame runs, not here, so they may be set or cleared after
// the hooks are connected. The hooks capture this and must not run after the controller is gone.
void OndrelViewController::connectFrameHooks()
{
    mFrame.setView(mView);
    mFrame.beforeFrame = [this](uint64_t frame) {
        if (beforeFrame)
            beforeFrame(frame);
    };
    mFrame.beforeUpdate = [this](float seconds) {
        pushStartScreenWhenReady();
        finishHandOver();
        // The cloud store's news from other devices.
        if (mCloudSync)
            mCloudSync->poll();
        // The development folder's pump and polls.
        mDevClock += seconds;
        // The resource is given the sum of the update seconds, not the wall clock, so its time
        // stands still while no frames run.
        if (mDropboxResource)
            mDropboxResource->update(mDevClock);
    };
    mFrame.afterUpdate = [this](float seconds) {
        // The request stays set while the notification overlay is busy, which delays the ad
        // instead of losing it. With no overlay callback the overlay counts as idle.
        if (mWantsToShowAd && (!notificationOverlayIdle || notificationOverlayIdle()))
        {
            showAds();
            mWantsToShowAd = false;
        }
        // The ad container's slide.
        mAdContainer.update(seconds);
    };
    // A missing callback means that the frame is filled.
    mFrame.fillsFrame = [this](uint64_t frame) { return !fillsFrame || fillsFrame(frame); };
    mFrame.soundUpdate = [this](float seconds) {
        if (soundUpdate)
            soundUpdate(seconds);
    };
    mFrame.beforePresent = [this](uint64_t frame) {
        if (beforePresent)
            beforePresent(frame);
    };
}

// Runs before each update and gives up quietly until the conditions hold: the game has loaded, the
// title is on top, and no screen change is running or prepared. The flag then limits it to a
// single push.
void OndrelViewController::pushStartScreenWhenReady()
{
    if (mContext.startScreen == 0 || mStartScreenPushed || !mGameHasLoaded)
        return;
    GameScreen* top = ScreenManager::peekTop();
    if (!top || top->mName != ST_TitleMenu || ScreenManager::isTransitioning() || !ScreenManager::mPrepList.empty())
        return;
    mStartScreenPushed = true;
    PropertyList properties;
    for (const auto& [key, value] : mContext.startScreenProperties)
        properties.setValueForKey(key, Property(value));
    Logger::printf(kShellChannel, Logger::Info, "Pushing screen %u from the command line\n", mContext.startScreen);
    ScreenManager::pushScreen(mContext.startScreen, properties);
    ScreenManager::commitScreenChanges();
}

// ---------------------------------------------------------------- input and system events

void OndrelViewController::accelerometerDidAccelerate(double x, double y, double z)
{
    float tiltX = static_cast<float>(x);
    // Upside down, the sideways axis is mirrored: 0.5 becomes -0.5. The other two axes pass
    // unchanged.
    if (mInterfaceOrientation == UIInterfaceOrientationPortraitUpsideDown)
        tiltX = -tiltX;
    ScreenManager::accelerometerChanged(tiltX, static_cast<float>(y), static_cast<float>(z));
}

void OndrelViewController::didReceiveMemoryWarning()
{
    TextureManager::getManager()->memoryWarning(true);
    SoundManager::getInstancePtr()->optimize(true);
    mScreenShot.reset();
}

void OndrelViewController::suspended()
{
    stopAnimation();
    if (isRootViewController())
    {
        SoundManager* sound = SoundManager::getInstancePtr();
        // The state is recorded before pausing, because regainedForeground resumes the music just
        // when it was playing here. Music the player had already stopped stays stopped.
        mMusicWasPlaying = sound->isMusicPlaying();
        if (mMusicWasPlaying)
            sound->pauseMusic();
    }
    GameScreen* top = ScreenManager::peekTop();
    if (top && top->mName == 1)
    {
        ScreenManager::pushScreen(6);
        ScreenManager::commitScreenChanges();
    }
    if (mZorritGameManager)
        mZorritGameManager->suspended();
}

void OndrelViewController::backFromSuspension()
{
    if (FacebookManager* facebook = mSocial->manager())
        facebook->authenticateSession();
    if (mGameCenterManager)
        mGameCenterManager->authenticateLocalPlayer();
    SoundManager::getInstancePtr()->updateMusicMuteStatus();
}

void OndrelViewController::regainedForeground()
{
    if (isRootViewController() && mMusicWasPlaying)
    {
        // Clearing the flag keeps a second return without a suspension in between from resuming
        // the music again.
        mMusicWasPlaying = false;
        SoundManager::getInstancePtr()->resumeMusic();
    }
    GameScreen* top = ScreenManager::peekTop();
    if (top && !screenTakesNoAd(top->mName))
        showAds(static_cast<int>(top->mName));
    SoundManager::getInstancePtr()->updateMusicMuteStatus();
}

// Splits the link by hand. For "saveimage?src=abc" there is no scheme, so the host starts at 0 and
// ends at 9, the query is "src=abc", and the address is "abc". A saveimage link is also passed on
// to mSocial, whose answer is the result.
bool OndrelViewController::handleURL(const std::string& url)
{
    const size_t scheme = url.find("://");
    const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t hostEnd = url.find_first_of("/?#", hostStart);
    const std::string host =
        url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    if (host == "saveimage")
    {
        const size_t queryStart = url.find('?', hostStart);
        const std::string query = queryStart == std::string::npos ? std::string() : url.substr(queryStart + 1);
        const size_t equals = query.find('=');
        // The value needs at least two characters. It is everything after the first equals sign,
        // undecoded, so "a=bc&d=e" gives "bc&d=e".
        if (equals != std::string::npos && query.size() - equals - 1 >= 2)
        {
            const std::string address = query.substr(equals + 1);
            Logger::printf(kShellChannel, Logger::Info, "image URL: %s\n", address.c_str());
            downloadImageToPhotoRoll(address);
        }
    }
    // Only the social-network client's own callbacks reach it.
    return mSocial->takeURL(url);
}

// ---------------------------------------------------------------- capture

ScreenImage OndrelViewController::getUIImageFromScreen()
{
    return readScreen(mView, ScreenCoord::sScreenSize.x, ScreenCoord::sScreenSize.y);
}

void OndrelViewController::captureScreenShot()
{
    // A new capture replaces and frees the previous one; a memory warning drops it, so a reader
    // must expect null.
    mScreenShot = std::make_unique<ScreenImage>(getUIImageFromScreen());
}

} // namespace Ondrel
