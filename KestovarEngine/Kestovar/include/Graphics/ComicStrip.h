#pragma once

#include "Containers/SharedPtr.h"
#include "Utilities/PropertyList.h"
#include "Utilities/Rect.h"
#include "Utilities/Vector2.h"

#include <memory>
#include <vector>

namespace Kestovar
{

class Camera;
class CameraController;
class SpriteBatch;
class Texture;
class Transition;

// A story told in full-screen comic panels laid side by side in world space
// and viewed through the strip's own camera. For each panel the camera jumps
// to a start view, glides to an end view with pauses before and after, the
// panel's sounds play at their delays and the camera may shake once; then the
// next panel follows, directly or through a screen transition. A tap moves
// on at once. The owner starts the first panel (advancePanel or handleTouch)
// before the first update.
class ComicStrip
{
public:
    ComicStrip();
    ~ComicStrip();
    ComicStrip(const ComicStrip&) = delete;
    ComicStrip& operator=(const ComicStrip&) = delete;

    // Settings (all optional): "Size", "StartRect", "EndRect" (corner = the
    // view centre's offset from the panel, size = the view size),
    // "PrePause", "Duration", "PostPause", "Transition", "TransitionLength",
    // "SoundIndex<n>" with "SoundDelay<n>", "CameraShake", "CameraShakeDelay".
    void addPanel(SharedPtr<Texture> texture, const PropertyList& settings);
    // Starts the next panel; false when there is none.
    bool advancePanel();
    // True once the last panel has started and its camera work is over.
    bool update(float dt);
    void draw(SpriteBatch& batch);
    // A tap: moves on (or starts the panel's transition); ignored while a
    // transition runs.
    bool handleTouch();

    int getCurrentPanel() const { return mCurrentPanel; }
    int getPanelCount() const { return mPanelCount; }
    float getPanelTime() const { return mPanelTime; }
    const Camera& getCamera() const { return *mCamera; }
    bool isTransitionRunning() const { return mTransition != nullptr; }

private:
    struct Panel
    {
        Vector2 position;
        Vector2 size;
        SharedPtr<Texture> texture;
        Rect startView;
        Rect endView;
        float pauseBefore = 0.0f;
        float duration = 5.0f;
        float pauseAfter = 0.0f;
        int transition = -1;
        float transitionLength = 1.0f;
        int cameraShake = 0;
        float cameraShakeDelay = 0.0f;
        int soundCount = 0;
    };

    // Creates and sets up the shown panel's transition; false when it has
    // none, when no loader knows its number, or when no panel follows.
    bool startTransition();
    Panel* shownPanel();

    int mCurrentPanel = 0;
    int mPanelCount = 0;
    float mPanelTime = 0.0f;
    std::vector<Panel> mPanels;
    std::vector<int> mSoundIds;
    std::vector<float> mSoundDelays;
    int mSoundsPlayed = 0;
    int mFirstSound = 0;
    std::unique_ptr<Camera> mCamera;
    std::unique_ptr<CameraController> mController;
    std::unique_ptr<Transition> mTransition;
};

} // namespace Kestovar
