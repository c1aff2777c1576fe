#pragma once

// What both games' cut-scene screens do alike around the show player: the
// soundtrack (a sound group) and the title caption read from the incoming
// properties ("SoundtrackID", "TitleText", "TitleDuration", 3 s by default
// and read only with a title), the check that the show file exists, the
// layout with the caption shown, the caption's fade over the show, the skip
// hint's countdown, pausing while another screen is stacked over it, and
// stopping and freeing the soundtrack on the way out.
//
// `Base` is the game's own screen base (a GameKit::WidgetScreen). Each game's
// screen names its layout and music volume, says what happens when the show
// file is missing, and decides when the show ends, skips or goes on.
//
// Widgets of the layout: 2 the caption, 3 the hint that the next gesture
// skips (both hidden by the layout).

#include "GameKit/ModalKit.h"
#include "GameKit/ParallaxPuppetShow.h"

#include "Containers/SharedPtr.h"
#include "Graphics/GUI/Widget_Label.h"
#include "IO/FileManager.h"
#include "Sound/SoundEffectInstance.h"
#include "Sound/SoundManager.h"
#include "Utilities/PropertyList.h"

#include <string>

namespace GameKit
{

template <class Base>
class PuppetShowScreen : public Base
{
public:
    static constexpr float DEFAULT_TITLE_SECONDS = 3.0f;
    static constexpr float SKIP_HINT_SECONDS = 2.0f;
    static constexpr int W_TITLE = 2;
    static constexpr int W_SKIP_HINT = 3;

    // Builds the layout, starts the show and sets the music: stopped, at
    // `musicVolume` when the player has music on.
    void enter() override
    {
        Kestovar::WidgetHelper::loadWidgetsXML(mLayout, this->mWidgetMgr, Kestovar::SharedPtr<Kestovar::Callback>());
        if (mTitleDuration > 0.0f)
        {
            if (auto* title = this->template widgetAs<Kestovar::Widget_Label>(W_TITLE))
            {
                title->setText(mTitleText);
                title->mVisible = true;
            }
        }
        mShow.start();
        Kestovar::SoundManager* sound = Kestovar::SoundManager::getInstancePtr();
        sound->stopMusic();
        if (mMusicOn)
        {
            sound->setMusicVolume(mMusicVolume);
        }
    }

    void exit() override
    {
        if (mSoundtrack.isNull())
        {
            return;
        }
        mSoundtrack->stop();
        mSoundtrack = Kestovar::SharedPtr<Kestovar::SoundEffectInstance>();
        mShow.mSoundtrack = Kestovar::SharedPtr<Kestovar::SoundEffectInstance>();
        Kestovar::SoundManager::getInstancePtr()->freeGroup(mSoundtrackGroup, true);
    }

    void beingStacked() override
    {
        Base::beingStacked();
        mShow.pause();
    }

    void regainedTop() override { mShow.resume(); }

    // Read access for tests.
    ParallaxPuppetShow& getShow() { return mShow; }
    float getShowTime() const { return mShow.getShowTime(); }
    float getSkipHintTime() const { return mSkipHintTime; }
    float getTitleDuration() const { return mTitleDuration; }

protected:
    // `musicOn` is the player's music setting, read when the screen enters.
    PuppetShowScreen(unsigned int screenId, const char* layout, float musicVolume, const bool& musicOn)
        : Base(screenId), mLayout(layout), mMusicVolume(musicVolume), mMusicOn(musicOn)
    {
    }

    // Reads the soundtrack and title keys, asks for the soundtrack, and asks
    // whether the show at `path` exists: it loads when it does, and
    // `showMissing` runs when it does not.
    void readShowProperties(const Kestovar::PropertyList& properties, const std::string& path)
    {
        if (const Kestovar::Property* soundtrack = properties.getValueForKey("SoundtrackID"))
        {
            mSoundtrackGroup = soundtrack->asInt();
            Kestovar::SoundManager::getInstancePtr()->newSoundFromGroup(
                mSoundtrackGroup, this->guarded(&PuppetShowScreen::_gotSoundtrack), Kestovar::PropertyList());
        }
        if (const Kestovar::Property* title = properties.getValueForKey("TitleText"))
        {
            mTitleText = title->asString();
            mTitleDuration = DEFAULT_TITLE_SECONDS;
            if (const Kestovar::Property* duration = properties.getValueForKey("TitleDuration"))
            {
                mTitleDuration = duration->asFloat();
            }
        }
        Kestovar::FileManager::getInstancePtr()->fileExists(path, this->guarded(&PuppetShowScreen::_fileExists),
                                                            properties, Kestovar::FileManager::PLATFORM_TAGGED);
    }

    // There is no show file at `path`.
    virtual void showMissing(const std::string& path) = 0;

    // Fades the caption over the show's time (hidden once its time is over)
    // and counts the skip hint down, hiding it when its time runs out.
    void updateTitleAndHint(float elapsedSeconds)
    {
        if (mTitleDuration > 0.0f)
        {
            if (auto* title = this->template widgetAs<Kestovar::Widget_Label>(W_TITLE))
            {
                const float v = titleFade(mShow.getShowTime(), mTitleDuration);
                if (v < 0.0f)
                {
                    title->mVisible = false;
                }
                else
                {
                    title->mTextColor = fadeTint(v);
                }
            }
        }
        if (mSkipHintTime > 0.0f)
        {
            mSkipHintTime -= elapsedSeconds;
            if (mSkipHintTime <= 0.0f)
            {
                _showSkipHint(false);
            }
        }
    }

    // Shows the skip hint when it is not up and answers true; false when it
    // was up (the gesture then skips).
    bool armSkip()
    {
        if (mSkipHintTime >= 0.0f)
        {
            return false;
        }
        mSkipHintTime = SKIP_HINT_SECONDS;
        _showSkipHint(true);
        return true;
    }

    ParallaxPuppetShow mShow;

private:
    void _fileExists(void* data)
    {
        auto* params = static_cast<Kestovar::FileManager::FileExistsCallbackParameters*>(data);
        if (params == nullptr)
        {
            return;
        }
        if (params->exists)
        {
            mShow.init(params->path);
            return;
        }
        showMissing(params->path);
    }

    void _gotSoundtrack(void* data)
    {
        auto* params = static_cast<Kestovar::SoundManager::SoundInstanceLoadedParameters*>(data);
        if (params == nullptr)
        {
            return;
        }
        mSoundtrack = params->mInstance;
        mShow.mSoundtrack = params->mInstance;
    }

    void _showSkipHint(bool visible)
    {
        if (Kestovar::Widget* hint = this->widget(W_SKIP_HINT))
        {
            hint->mVisible = visible;
        }
    }

    const char* mLayout;
    float mMusicVolume;
    const bool& mMusicOn;
    float mSkipHintTime = -1.0f;
    int mSoundtrackGroup = -1;
    Kestovar::SharedPtr<Kestovar::SoundEffectInstance> mSoundtrack;
    std::string mTitleText;
    float mTitleDuration = 0.0f;
};

} // namespace GameKit
