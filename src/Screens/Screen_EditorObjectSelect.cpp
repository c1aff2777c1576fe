/*
 * Asks for the list of object files, builds a preview object for each usable name and lets the
 * user pick one by tapping. The enter method sends a stamped request, messageRx takes the answer
 * that carries the same token, and _gotFileList fills mPreviews, the map that draw and _pick both
 * walk. The camera position and size are shared as well: they lay out the rows, frame the drawing
 * and turn a tap into a world point, so what is seen and what is hit agree. Canvas events reach
 * handleEvent, where a tap goes to _pick and a drag sets the scroll velocity.
 */
#include "Screens/Screen_EditorObjectSelect.h"

#include "Interactive/InteractiveObject.h"
#include "Screens/PlatformMessages.h"
#include "Screens/RequestTokens.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_Editor.h"

#include "GameKit/EditorKit.h"
#include "GameKit/PointTools.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/WidgetHelper.h"
#include "Graphics/GUI/Widget_Canvas.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Sprite.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Messages/Message.h"
#include "Screens/ScreenManager.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <GLES/gl.h>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// The previews with a picture of their own.
struct SpecialPreview
{
    const char* file;
    bool loaded; // a sprite file; otherwise a texture
    const char* name;
    const char* source;
    // When false, colour is not applied and the picture keeps its own colours.
    bool tinted;
    Color colour;
    // The span of the picture in object units, which addSpecialSprite turns into a sprite scale by
    // way of the sprite's current size.
    Vector2 size;
};

const Color kCave(122, 108, 173, 255);
const Color kDirt(194, 120, 66, 255);

// Matched by exact path, first match wins. The dirt pieces reuse the cave textures and differ only
// in sprite name and tint, so a change to one of those pictures shows in both sets.
const SpecialPreview kSpecial[] = {
    {"/Objects/balloon.hs", true, "balloon", "/Sprites/balloon.sprite", false, Color::White, {3, 3}},
    {"/Objects/star_platinum.hs", true, "mask", "/Sprites/star_seed.sprite", true, Color(0, 0, 255, 255), {6, -6}},
    {"/Objects/mystery_cave_square.hs",
     false,
     "EditorCaveSquare",
     "/Textures/editor_cave_square.png",
     true,
     kCave,
     {4, -4}},
    {"/Objects/mystery_cave_slant_mid.hs",
     false,
     "EditorCaveSlantMid",
     "/Textures/editor_cave_slant_mid.png",
     true,
     kCave,
     {4, -4}},
    {"/Objects/mystery_cave_slant_high.hs",
     false,
     "EditorCaveSlantHigh",
     "/Textures/editor_cave_slant_high.png",
     true,
     kCave,
     {4, -4}},
    {"/Objects/mystery_cave_slant_low.hs",
     false,
     "EditorCaveSlantLow",
     "/Textures/editor_cave_slant_low.png",
     true,
     kCave,
     {4, -4}},
    {"/Objects/mystery_dirt_square.hs",
     false,
     "EditorDirtSquare",
     "/Textures/editor_cave_square.png",
     true,
     kDirt,
     {4, -4}},
    {"/Objects/mystery_dirt_slant_mid.hs",
     false,
     "EditorDirtSlantMid",
     "/Textures/editor_cave_slant_mid.png",
     true,
     kDirt,
     {4, -4}},
    {"/Objects/mystery_dirt_slant_high.hs",
     false,
     "EditorDirtSlantHigh",
     "/Textures/editor_cave_slant_high.png",
     true,
     kDirt,
     {4, -4}},
    {"/Objects/mystery_dirt_slant_low.hs",
     false,
     "EditorDirtSlantLow",
     "/Textures/editor_cave_slant_low.png",
     true,
     kDirt,
     {4, -4}},
    {"/Objects/mystery_cave_particle_spawner.hs",
     false,
     "EditorCaveParticleSpawner",
     "/Textures/editor_cave_particle_spawner.png",
     true,
     Color(192, 192, 0, 255),
     {4, -4}},
    {"/Objects/mystery_cave_empty.hs",
     false,
     "EditorCaveSquare",
     "/Textures/editor_cave_square.png",
     false,
     Color::White,
     {4, -4}},
};

// Box against rectangle, with touching edges counted as overlap: a box starting at x = 5 still
// overlaps a view ending at x = 5.
bool overlaps(const AABB& a, const Vector2& min, const Vector2& max)
{
    return a.mMin.x <= max.x && a.mMax.x >= min.x && a.mMin.y <= max.y && a.mMax.y >= min.y;
}

} // namespace

Screen_EditorObjectSelect::Screen_EditorObjectSelect()
    : EditorPaletteScreen(ST_EditorObjectSelect, PLATFORM_MESSAGE_CATEGORY)
{
}

void Screen_EditorObjectSelect::enter()
{
    // The camera has to be in its starting place before the answer arrives, because _gotFileList
    // lays the rows out from the camera's position and size.
    resetView();
    WidgetHelper::loadWidgetsXML("/Data/SN_EditorObjectSelect.xml", mWidgetMgr, SharedPtr<Callback>());
    PropertyList request;
    request.setValueForKey("extension", Property("hs"));
    request.setValueForKey("dir", Property("/Content/Objects"));
    // Only the answer to this request builds the palette.
    mFileListToken = mRequests.stamp(request);
    sendMessage(MID_DevListFiles, request);
}

bool Screen_EditorObjectSelect::messageRx(const Message& message)
{
    if (message.getId() != MID_DevFileList)
    {
        return false;
    }
    // A token of 0 means that no request is open. The claim comes last, so it is tried only on a
    // message whose token already matches.
    if (mFileListToken == 0 || RequestTokens::tokenOf(message) != mFileListToken || !claimAnswer(message))
    {
        return false;
    }
    // Cleared before the palette is built, so a repeated answer with the same token is turned away
    // and cannot build it twice.
    mFileListToken = 0;
    _gotFileList(message.mProperties);
    return true;
}

void Screen_EditorObjectSelect::_gotFileList(const PropertyList& listing)
{
    GameKit::PaletteRows rows(mCameraPos, mCameraSize);
    // Names are stored under the keys "0", "1" and so on up to count - 1. A listing without a
    // count builds nothing, and a missing key is passed over without ending the loop.
    const int count = listing.keyExists("count") ? listing["count"].asInt() : 0;
    PropertyList levelProperties;
    levelProperties.setValueForKey("IgnoreVacuum", Property(1));
    for (int i = 0; i < count; ++i)
    {
        const std::string key = std::to_string(i);
        if (!listing.keyExists(key))
        {
            continue;
        }
        // Only a plain file name becomes an object path.
        const std::string path = GameKit::paletteObjectPath("/Objects/", listing[key].asString());
        // A path already in the map is skipped, since storing a second preview under it would
        // overwrite the pointer to the first.
        if (path.empty() || mPreviews.count(path) != 0)
        {
            continue;
        }
        auto* preview = new InteractiveObject(Vector2(0.0f, 0.0f), 0.0f, Vector2(1.0f, 1.0f), true, false);
        preview->init(path, levelProperties, SharedPtr<Callback>());
        // Objects that opt out are deleted before they enter the map, so they take up no place in
        // the rows and cannot be drawn or picked.
        if (preview->mProperties.keyExists("IgnoreInEditorObjectSelect") &&
            preview->mProperties["IgnoreInEditorObjectSelect"].asInt() == 1)
        {
            delete preview;
            continue;
        }
        mPreviews[path] = preview;
        addSpecialSprite(path, preview);
        // The shape is updated after addSpecialSprite because that call may change the preview's
        // scale, and the bounds read next are what the row layout works from.
        preview->_updateGlobalShape(true);

        // A copy, taken while the preview still stands at the origin, so moving the preview does
        // not alter the box it was placed by.
        const AABB box = preview->mBounds;
        preview->setLocalPosition(rows.place(box.mMin, box.mMax));
        preview->_applyConstraints();
        // A second update after the move brings mBounds to the final place; draw culls by these
        // bounds and _pick tests taps against them.
        preview->_updateGlobalShape(false);
    }
}

void Screen_EditorObjectSelect::addSpecialSprite(const std::string& path, InteractiveObject* preview)
{
    // A path that is not in the table falls through the loop and leaves the preview as its object
    // file made it.
    for (const SpecialPreview& special : kSpecial)
    {
        if (path != special.file)
        {
            continue;
        }
        Sprite* sprite = nullptr;
        if (special.loaded)
        {
            sprite = new Sprite(special.name, Vector2(0.0f, 0.0f), 0.0f, Vector2::One, 0);
            sprite->loadFromXML(special.source, SharedPtr<Callback>());
        }
        else
        {
            // The texture route builds the sprite directly with a nominal size of 4 by -4; the
            // scale given to addSprite below then fits it to the table's size.
            SharedPtr<Texture> texture = TextureManager::getManager()->getTexture(special.source, SharedPtr<Callback>(),
                                                                                  FileManager::PLATFORM_TAGGED, false);
            sprite = new Sprite(special.name, texture, Vector2(0.0f, 0.0f), Vector2(4.0f, -4.0f), 0.0f, "IDLE", 0);
        }
        if (special.tinted)
        {
            sprite->setColor(special.colour);
        }
        // The picture spans its size in object units, whatever its source's.
        preview->addSprite(sprite, Vector2(0.0f, 0.0f), 0.0f,
                           GameKit::previewSpanScale(special.size, sprite->getCurrentSize()), true, "");
        // The balloon is the one preview whose whole object is enlarged, on top of the scale given
        // to its picture.
        if (path == "/Objects/balloon.hs")
        {
            preview->setLocalScale(Vector2(3.0f, 3.0f));
        }
        return;
    }
}

void Screen_EditorObjectSelect::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    switch (widgetId)
    {
        case W_CANVAS: {
            const Vector2 point(result.valFloat1, result.valFloat2);
            if (result.valInt1 == Widget_Canvas::CE_TAP)
            {
                _pick(point);
            }
            else if (result.valInt1 == Widget_Canvas::CE_DRAG)
            {
                auto* canvas = dynamic_cast<Widget_Canvas*>(widget);
                const Vector2 screen = ScreenCoord::sScreenSize;
                // A drag needs both a canvas with a finger on it and a screen height to divide by;
                // otherwise the velocity keeps its old value.
                if (canvas != nullptr && canvas->mFirstFinger != nullptr && screen.y > 0.0f)
                {
                    // The finger's step is converted from screen points to world units by the
                    // share of the screen it crossed: 32 points on a screen 320 high, with a
                    // camera 20 high, give 32 / 320 * 20 = 2.
                    const float dy = canvas->mFirstFinger->curPos.y - canvas->mFirstFinger->lastPos.y;
                    mScrollVelocity.y = dy / screen.y * mCameraSize.y;
                }
            }
            break;
        }
        case W_BACK: backKeyPressed(); break;
        default: break;
    }
}

void Screen_EditorObjectSelect::_pick(const Vector2& point)
{
    // Once a pick has been made, further taps are ignored; otherwise a second tap could add
    // another object and pop another screen.
    if (mLeaving)
    {
        return;
    }
    const Vector2 screen = ScreenCoord::sScreenSize;
    // A screen size of zero is replaced by 1 to keep the divisions below defined.
    const float w = screen.x > 0.0f ? screen.x : 1.0f;
    const float h = screen.y > 0.0f ? screen.y : 1.0f;
    // Screen y grows downwards and world y upwards, so y is subtracted from the camera's top edge.
    // With the camera at (0, 0), a size of 30 by 20 and a 480 by 320 screen, a tap at (120, 80)
    // becomes (-7.5, 5).
    const Vector2 world(mCameraPos.x - mCameraSize.x * 0.5f + mCameraSize.x * point.x / w,
                        mCameraPos.y + mCameraSize.y * 0.5f - mCameraSize.y * point.y / h);
    for (const auto& [path, preview] : mPreviews)
    {
        const AABB& box = preview->mBounds;
        if (world.x < box.mMin.x || world.x > box.mMax.x || world.y < box.mMin.y || world.y > box.mMax.y)
        {
            continue;
        }
        // Without an editor screen nothing is added, but the palette still closes.
        if (auto* editor = dynamic_cast<Screen_Editor*>(ScreenManager::getScreenWithName(ST_Editor)))
        {
            editor->addObject(path);
        }
        mLeaving = true;
        ScreenManager::popScreen(false);
        // The method returns straight after the commit and touches neither the map nor the path
        // again.
        ScreenManager::commitScreenChanges();
        return;
    }
}

// Layer 0 holds the previews and layer 1 the widgets; the batch is started and flushed once per
// call, whichever layer is asked for.
void Screen_EditorObjectSelect::draw(int layer)
{
    GameKit::beginEditorDrawing();
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    if (layer == 1)
    {
        drawWidgetsInScreenPoints();
    }
    else if (layer == 0)
    {
        const Vector2 min = mCameraPos - mCameraSize * 0.5f;
        const Vector2 max = mCameraPos + mCameraSize * 0.5f;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(min.x, max.x, min.y, max.y, 0.1f, 1.0f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Moves the z = 0 plane to a depth of 0.11, just inside the near plane at 0.1; without it
        // the previews would lie in front of the near plane and be clipped.
        glTranslatef(0.0f, 0.0f, -0.11f);
        mSpriteBatch.drawQuadColored(mCameraPos, 0.0f, mCameraSize, Color(0, 0, 0, 200));
        // The visible previews are gathered once and then walked three times, so that the
        // backgrounds of all of them are submitted before the first object, and the outlines last.
        std::vector<InteractiveObject*> shown;
        for (const auto& entry : mPreviews)
        {
            if (overlaps(entry.second->mBounds, min, max))
            {
                shown.push_back(entry.second);
            }
        }
        for (InteractiveObject* preview : shown)
        {
            preview->drawBackground(&mSpriteBatch, false, 0.2f);
        }
        for (InteractiveObject* preview : shown)
        {
            preview->draw(&mSpriteBatch);
        }
        for (InteractiveObject* preview : shown)
        {
            preview->debugDrawAABB(&mSpriteBatch, Color::Red, 0.2f);
        }
    }
    mSpriteBatch.flush();
}

} // namespace Ondrel
