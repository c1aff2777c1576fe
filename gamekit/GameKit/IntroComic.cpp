/*
 * Turns a fixed table of panels into settings and pictures for a comic strip. addIntroComicPanels
 * walks the table in order, and for each panel introComicPicture builds the texture path while
 * introComicSettings scales the view fractions to screen units. Table fields holding a "left out"
 * value produce no key, so the strip's own default applies.
 */
#include "GameKit/IntroComic.h"

#include "Graphics/ComicStrip.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Utilities/Rect.h"

namespace GameKit
{

using namespace Kestovar;

namespace
{

// One panel's settings; a key left out takes the strip's default.
struct PanelSpec
{
    int picture;
    bool doubleHeight;
    // Fractions of the screen's width and height; all zero: left out.
    Rect start;
    Rect end;
    float prePause; // 0: left out
    float duration;
    float postPause; // 0: left out
    // Zero is a real transition here (panel 1 uses it), so -1 has to mark the missing one.
    int transition;  // -1: left out, with its length
    float transitionLength;
    int cameraShake; // 0: left out, with its delay
};

// A rectangle with any non-zero part counts as given, so a panel cannot ask for an all-zero view
// explicitly.
bool given(const Rect& rect)
{
    return rect.position.x != 0.0f || rect.position.y != 0.0f || rect.size.x != 0.0f || rect.size.y != 0.0f;
}

// Has to stay above kPanels, whose rows copy it while they are initialised in order.
const Rect kNone(0, 0, 0, 0);
// The row index is the panel number, and panels 5 to 7 share picture 5. A row missing at the end
// would compile and be zero-filled, showing picture 0 with transition 0.
const PanelSpec kPanels[INTRO_COMIC_PANELS] = {
    {0, true, Rect(0, 0.5f, 1, 1), Rect(0, -0.5f, 1, 1), 4.0f, 5.0f, 3.0f, 1, 1.5f, 0},
    {1, false, Rect(0, 0.1f, 0.7f, 0.7f), Rect(0, 0, 1, 1), 0.0f, 4.0f, 2.0f, 0, 0.5f, 0},
    {2, false, kNone, kNone, 0.0f, 3.0f, 0.0f, -1, 0.0f, 0},
    {3, false, kNone, kNone, 0.0f, 2.0f, 0.0f, -1, 0.0f, 0},
    {4, false, kNone, kNone, 0.0f, 3.0f, 0.0f, 1, 1.5f, 2},
    {5, false, Rect(-0.3f, -0.1f, 0.3f, 0.3f), Rect(-0.3f, -0.1f, 0.3f, 0.3f), 0.0f, 2.0f, 0.0f, -1, 0.0f, 0},
    {5, false, Rect(-0.2f, 0.3f, 0.3f, 0.3f), Rect(-0.2f, 0.3f, 0.3f, 0.3f), 0.0f, 2.0f, 0.0f, -1, 0.0f, 0},
    {5, false, Rect(0, 0, 0.9f, 0.9f), kNone, 0.0f, 4.0f, 0.0f, -1, 0.0f, 0},
};

} // namespace

std::string introComicPicture(const std::string& folder, int panel)
{
    if (panel < 0 || panel >= INTRO_COMIC_PANELS)
    {
        return std::string();
    }
    // The folder is joined as it is and must end in a slash: "/Textures/" and panel 7 give
    // "/Textures/Cutscene-5.png".
    return folder + "Cutscene-" + std::to_string(kPanels[panel].picture) + ".png";
}

PropertyList introComicSettings(int panel, const Vector2& screen)
{
    PropertyList settings;
    if (panel < 0 || panel >= INTRO_COMIC_PANELS)
    {
        return settings;
    }
    const PanelSpec& spec = kPanels[panel];
    const float w = screen.x;
    const float h = screen.y;
    // On a 1024 by 768 screen, panel 0's start (0, 0.5, 1, 1) becomes (0, 384, 1024, 768) and its
    // end y becomes -384.
    auto scaled = [w, h](const Rect& r) {
        return Rect(r.position.x * w, r.position.y * h, r.size.x * w, r.size.y * h);
    };
    if (spec.doubleHeight)
    {
        settings.setValueForKey("Size", Property(Vector2(w, 2.0f * h)));
    }
    if (given(spec.start))
    {
        settings.setValueForKey("StartRect", Property(scaled(spec.start)));
    }
    if (given(spec.end))
    {
        settings.setValueForKey("EndRect", Property(scaled(spec.end)));
    }
    if (spec.prePause > 0.0f)
    {
        settings.setValueForKey("PrePause", Property(spec.prePause));
    }
    // Set for every panel, unlike the pauses around it, which are skipped at 0.
    settings.setValueForKey("Duration", Property(spec.duration));
    if (spec.postPause > 0.0f)
    {
        settings.setValueForKey("PostPause", Property(spec.postPause));
    }
    if (spec.transition >= 0)
    {
        settings.setValueForKey("Transition", Property(spec.transition));
        settings.setValueForKey("TransitionLength", Property(spec.transitionLength));
    }
    if (spec.cameraShake != 0)
    {
        settings.setValueForKey("CameraShake", Property(spec.cameraShake));
        settings.setValueForKey("CameraShakeDelay", Property(0.0f));
    }
    return settings;
}

void addIntroComicPanels(ComicStrip& strip, const std::string& folder, const Vector2& screen)
{
    for (int panel = 0; panel < INTRO_COMIC_PANELS; ++panel)
    {
        SharedPtr<Texture> texture = TextureManager::getManager()->getTexture(
            introComicPicture(folder, panel), SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false);
        strip.addPanel(texture, introComicSettings(panel, screen));
    }
}

} // namespace GameKit
