#include "OndrelViewController.h"

#include "EAGLView.h"
#include "FacebookManager.h"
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

#include <GLES/gl.h>

#include <algorithm>
#include <cstring>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

constexpr const char* kChannel = "Shell";

// Screens over which no ad appears when the game comes back.
bool screenTakesNoAd(unsigned int id)
{
    return id == 1 || id == 15 || id == 16 || id == 35;
}

} // namespace

// ---------------------------------------------------------------- frame loop

void OndrelViewController::startAnimation()
{
    if (mAnimating || mBootingUp || !mContext.runLoop)
        return;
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
    if (previous == 0)
        return kMaxFrameSeconds;
    const uint64_t ticks = now - previous;
    const float seconds = static_cast<float>(static_cast<double>(ticks) * 1e-9);
    return std::min(seconds, kMaxFrameSeconds);
}

void OndrelViewController::firstFrame()
{
    glDisable(GL_DITHER);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

void OndrelViewController::drawFrame()
{
    if (!mInitialized)
    {
        firstFrame();
        mInitialized = true;
    }
    if (mView)
        mView->setFramebuffer();

    const uint64_t now = mContext.clock ? mContext.clock->now() : 0;
    const float seconds = frameSeconds(now, mPrevTime);
    mPrevTime = now;
    mLastFrameSeconds = seconds;

    if (beforeFrame)
        beforeFrame(mFramesDrawn);
    pushStartScreenWhenReady();
    finishHandOver();
    // The cloud store's news from other devices.
    if (mCloudSync)
        mCloudSync->poll();
    ScreenManager::update(seconds);

    if (mWantsToShowAd && (!notificationOverlayIdle || notificationOverlayIdle()))
    {
        showAds(mCurrentScreenName);
        mWantsToShowAd = false;
    }

    // Nothing else sets the scissor test, so it is off again afterwards.
    const bool fill = !fillsFrame || fillsFrame(mFramesDrawn);
    if (!fill)
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 0, 0);
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ScreenManager::draw(DM_All);
    if (!fill)
        glDisable(GL_SCISSOR_TEST);
    if (soundUpdate)
        soundUpdate(seconds);

    if (beforePresent)
        beforePresent(mFramesDrawn);
    if (mView)
        mView->presentFramebuffer();
    ++mFramesDrawn;
}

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
    Logger::printf(kChannel, Logger::Info, "Pushing screen %u from the command line\n", mContext.startScreen);
    ScreenManager::pushScreen(mContext.startScreen, properties);
    ScreenManager::commitScreenChanges();
}

// ---------------------------------------------------------------- input and system events

void OndrelViewController::accelerometerDidAccelerate(double x, double y, double z)
{
    float tiltX = static_cast<float>(x);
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
    if (mFacebookManager)
        mFacebookManager->authenticateSession();
    if (mGameCenterManager)
        mGameCenterManager->authenticateLocalPlayer();
    SoundManager::getInstancePtr()->updateMusicMuteStatus();
}

void OndrelViewController::regainedForeground()
{
    if (isRootViewController() && mMusicWasPlaying)
    {
        mMusicWasPlaying = false;
        SoundManager::getInstancePtr()->resumeMusic();
    }
    GameScreen* top = ScreenManager::peekTop();
    if (top && !screenTakesNoAd(top->mName))
        showAds(static_cast<int>(top->mName));
    SoundManager::getInstancePtr()->updateMusicMuteStatus();
}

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
        if (equals != std::string::npos && query.size() - equals - 1 >= 2)
        {
            const std::string address = query.substr(equals + 1);
            Logger::printf(kChannel, Logger::Info, "image URL: %s\n", address.c_str());
            downloadImageToPhotoRoll(address);
        }
    }
    // Only the social-network client's own callbacks reach it.
    if (mFacebookManager && socialCallbackUrl(url))
        return mFacebookManager->handleURL(url);
    return false;
}

// ---------------------------------------------------------------- capture

ScreenImage OndrelViewController::getUIImageFromScreen()
{
    const float scale = mView ? mView->contentScale() : 1.0f;
    ScreenImage image;
    image.width = static_cast<int>(ScreenCoord::sScreenSize.x * scale);
    image.height = static_cast<int>(ScreenCoord::sScreenSize.y * scale);
    // A window shrunk to fit the display has fewer pixels than the device.
    if (mView && mView->hasFramebuffer())
    {
        image.width = std::min(image.width, mView->framebufferWidth());
        image.height = std::min(image.height, mView->framebufferHeight());
    }
    if (image.width <= 0 || image.height <= 0)
    {
        image.width = image.height = 0;
        return image;
    }
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    image.rgba.resize(rowBytes * static_cast<size_t>(image.height));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL rows run bottom-up, images top-down.
    std::vector<uint8_t> row(rowBytes);
    for (int i = 0; i < image.height / 2; ++i)
    {
        uint8_t* top = image.rgba.data() + static_cast<size_t>(i) * rowBytes;
        uint8_t* bottom = image.rgba.data() + static_cast<size_t>(image.height - 1 - i) * rowBytes;
        std::memcpy(row.data(), top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, row.data(), rowBytes);
    }
    // The image carries no alpha: the screen is opaque.
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255;
    return image;
}

void OndrelViewController::captureScreenShot()
{
    mScreenShot = std::make_unique<ScreenImage>(getUIImageFromScreen());
}

// ---------------------------------------------------------------- ads

std::string OndrelViewController::zoneFor(int screenOrPlacement) const
{
    const std::string fallback = "screen-" + std::to_string(screenOrPlacement);
    return mContext.services
               ? mContext.services->settings.text("ad_zone_" + std::to_string(screenOrPlacement), fallback)
               : fallback;
}

void OndrelViewController::showAds(int screenOrPlacement)
{
    if (!mContext.services || mReachabilityStatus == Host::Reachability::NotReachable)
        return;
    const std::string zone = zoneFor(screenOrPlacement);
    if (mShowInterstitial)
    {
        mShowInterstitial = false;
        mContext.services->ads.showInterstitial(zone);
    }
    else
    {
        mContext.services->ads.showBanner(zone);
    }
    mHasAd = true;
}

void OndrelViewController::hideAds()
{
    if (mContext.services)
        mContext.services->ads.hide();
    mHasAd = false;
}

void OndrelViewController::handleShowAdMsg(int screenName)
{
    mWantsAd = true;
    mWantsToShowAd = true;
    mCurrentScreenName = screenName;
}

void OndrelViewController::handleHideAdMsg()
{
    mWantsAd = false;
    mWantsToShowAd = false;
    hideAds();
}

} // namespace Ondrel
