/*
 * Plays a comic as a row of panels that a camera pans and zooms across, with sounds, shakes and
 * transitions. addPanel fills the list; update then steps the camera and its controller, and once
 * the shown panel's movement and waits are done it starts that panel's transition or goes straight
 * to the next. advancePanel is the one place where the panel changes. mCurrentPanel counts the
 * panels started so far, so it is 0 before the first update and the shown panel is one below it.
 */
#include "Graphics/ComicStrip.h"

#include "Graphics/Camera.h"
#include "Graphics/CameraController.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/Texture.h"
#include "Screens/Transition.h"
#include "Screens/TransitionLoader.h"
#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"

#include <string>

namespace Kestovar
{

namespace
{

const Property* find(const PropertyList& list, const std::string& key)
{
    return list.getValueForKey(key);
}

} // namespace

ComicStrip::ComicStrip()
    : mCamera(new Camera(ScreenCoord::toScreen(ScreenCoord(Vector2(0.5f, 0.5f), Vector2())), ScreenCoord::sScreenSize)),
      mController(new CameraController())
{
    mController->initCamera(mCamera.get());
}

ComicStrip::~ComicStrip() = default;

void ComicStrip::addPanel(SharedPtr<Texture> texture, const PropertyList& settings)
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    const Rect wholeScreen(0.0f, 0.0f, screen.x, screen.y);

    Panel panel;
    panel.texture = texture;
    panel.position =
        ScreenCoord::toScreen(ScreenCoord(Vector2(static_cast<float>(mPanelCount) + 0.5f, 0.0f), Vector2()));
    const Property* p = nullptr;
    panel.size = (p = find(settings, "Size")) ? p->asVector2() : screen;
    panel.startView = (p = find(settings, "StartRect")) ? p->asRect() : wholeScreen;
    panel.endView = (p = find(settings, "EndRect")) ? p->asRect() : wholeScreen;
    panel.pauseBefore = (p = find(settings, "PrePause")) ? p->asFloat() : 0.0f;
    panel.duration = (p = find(settings, "Duration")) ? p->asFloat() : 5.0f;
    panel.pauseAfter = (p = find(settings, "PostPause")) ? p->asFloat() : 0.0f;
    panel.transition = (p = find(settings, "Transition")) ? p->asInt() : -1;
    panel.transitionLength = (p = find(settings, "TransitionLength")) ? p->asFloat() : 1.0f;
    panel.cameraShake = (p = find(settings, "CameraShake")) ? p->asInt() : 0;
    panel.cameraShakeDelay = (p = find(settings, "CameraShakeDelay")) ? p->asFloat() : 0.0f;

    // Numbering must run on from 0 without gaps: with SoundIndex0 and SoundIndex2 only the first
    // is read.
    for (int n = 0;; ++n)
    {
        const Property* id = find(settings, "SoundIndex" + std::to_string(n));
        if (id == nullptr)
        {
            break;
        }
        const Property* delay = find(settings, "SoundDelay" + std::to_string(n));
        if (delay == nullptr)
        {
            Logger::printf("Kestovar", Logger::Error,
                           "Comic panel %d: SoundIndex%d has no SoundDelay%d; it plays when the panel starts\n",
                           mPanelCount, n, n);
        }
        mSoundIds.push_back(id->asInt());
        // A delay is stored even when none was given, because both lists are read with the same
        // index.
        mSoundDelays.push_back(delay != nullptr ? delay->asFloat() : 0.0f);
        ++panel.soundCount;
    }

    mPanels.push_back(panel);
    ++mPanelCount;
}

ComicStrip::Panel* ComicStrip::shownPanel()
{
    const int k = mCurrentPanel - 1;
    return k >= 0 && k < mPanelCount ? &mPanels[static_cast<size_t>(k)] : nullptr;
}

bool ComicStrip::advancePanel()
{
    if (mCurrentPanel >= mPanelCount)
    {
        return false;
    }
    const Panel& panel = mPanels[static_cast<size_t>(mCurrentPanel)];
    // The sounds of all panels lie in one flat list. With counts 2, 3 and 1, the third panel's
    // sounds start at index 5.
    mFirstSound = 0;
    for (int i = 0; i < mCurrentPanel; ++i)
    {
        mFirstSound += mPanels[static_cast<size_t>(i)].soundCount;
    }
    mSoundsPlayed = 0;

    // Clearing comes first, since a run still listed, such as a shake, would make the camera
    // refuse the new start view.
    mController->clearQueue();
    mController->setMovement(panel.position + panel.startView.position, panel.startView.size);
    mController->queueMovement(panel.position + panel.endView.position, panel.endView.size, panel.duration,
                               panel.pauseBefore, panel.pauseAfter, false);
    ++mCurrentPanel;
    mPanelTime = 0.0f;
    return true;
}

bool ComicStrip::startTransition()
{
    const Panel* panel = shownPanel();
    // The last panel has nothing to hand over to: a transition there would
    // only repeat.
    if (panel == nullptr || panel->transition < 0 || mCurrentPanel >= mPanelCount)
    {
        return false;
    }
    Transition* transition = TransitionLoader::createTransition(static_cast<unsigned int>(panel->transition));
    if (transition == nullptr)
    {
        Logger::printf("Kestovar", Logger::Error, "Comic panel %d: no transition number %d; moving on without\n",
                       mCurrentPanel - 1, panel->transition);
        return false;
    }
    transition->setup(panel->transitionLength);
    mTransition.reset(transition);
    return true;
}

bool ComicStrip::update(float dt)
{
    mPanelTime += dt;
    mCamera->update(dt);
    mController->update(dt);

    // The first update also comes through here: no panel is shown yet, so startTransition returns
    // false and advancePanel brings up panel 0. After the last panel both calls return false and
    // nothing changes.
    if (!mController->isAnimating() && !mTransition && !startTransition())
    {
        advancePanel();
    }

    if (mTransition)
    {
        const unsigned int phase = mTransition->update(dt);
        if (phase == TP_Finished)
        {
            mTransition.reset();
        }
        else if (phase == TP_Covered)
        {
            // The panel is swapped while the transition hides the screen; until then the old one
            // stays in view.
            advancePanel();
        }
    }

    // Looked up only now, so a panel that has just begun can play a sound without delay in the
    // same update.
    if (Panel* panel = shownPanel())
    {
        if (mSoundsPlayed < panel->soundCount)
        {
            const size_t next = static_cast<size_t>(mFirstSound + mSoundsPlayed);
            // At most one sound starts per update, in list order, so an early entry holds back
            // later ones: with delays 2 and 1 the second waits until after the first has played at
            // 2 seconds.
            if (mPanelTime >= mSoundDelays[next])
            {
                SoundManager::getInstancePtr()->playSoundFromGroup(mSoundIds[next], 1.0f, 1.0f);
                ++mSoundsPlayed;
            }
        }
        if (panel->cameraShake != 0 && mPanelTime >= panel->cameraShakeDelay)
        {
            if (panel->cameraShake == 1 || panel->cameraShake == 2)
            {
                mCamera->halfShake(1.5f, 4.0f, 0.5f);
            }
            // Cleared so the shake happens once; values other than 1 and 2 end here without a
            // shake.
            panel->cameraShake = 0;
        }
    }

    // True once the last panel has been started and its movement and closing wait are over; a
    // strip without panels reports true at once.
    return !mController->isAnimating() && mCurrentPanel >= mPanelCount;
}

void ComicStrip::draw(SpriteBatch& batch)
{
    mCamera->updateViewport();
    const int first = mCurrentPanel > 0 ? mCurrentPanel - 1 : 0;
    // The shown panel and up to two after it are drawn, or the first two before any has started.
    const int last = mCurrentPanel > 0 ? first + 2 : 1;
    for (int k = first; k <= last && k < mPanelCount; ++k)
    {
        const Panel& panel = mPanels[static_cast<size_t>(k)];
        batch.drawQuad(1, panel.texture, Vector2(panel.position.x, -panel.position.y), 0.0f,
                       Vector2(panel.size.x, -panel.size.y), Color::White, VertexColorBlendMultiply);
    }
    if (mTransition)
    {
        // The panels must be flushed before restoreViewport replaces the camera's projection,
        // under which they were placed.
        batch.flush();
        batch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        Camera::restoreViewport();
        mTransition->draw();
    }
}

// A tap during a transition is ignored. While a panel is moving, a tap starts its transition, and
// the movement goes on until the transition covers the screen; without a transition the next panel
// begins at once.
bool ComicStrip::handleTouch()
{
    if (mTransition)
    {
        return false;
    }
    if (!mController->isAnimating())
    {
        return advancePanel();
    }
    if (!startTransition())
    {
        advancePanel();
    }
    return true;
}

} // namespace Kestovar
