/*
 * Fills a world view with object previews and passes a tapped one to the level editor. Entering
 * sends a stamped request for the file listing; messageRx takes the answer, and _gotFileList turns
 * each usable path into an object kept by path in mPreviews. Drawing and picking both read those
 * objects' boxes through the same camera position and size, so a tap lands on what is shown. A
 * drag sets only the scroll velocity. Once mLeaving is set, further taps are ignored.
 */
#include "Screens/Screen_EditorObjectSelect.h"

#include "Interactive/InteractiveObject.h"
#include "Screens/ScreenIds.h"
#include "Screens/Screen_Editor.h"
#include "Screens/ZorritPlatformMessages.h"

#include "GameKit/EditorKit.h"
#include "GameKit/PointTools.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/WidgetHelper.h"
#include "Graphics/GUI/Widget_Canvas.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Sprite.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Messages/BroadcastManager.h"
#include "Messages/Message.h"
#include "Screens/ScreenManager.h"

#include <GLES/gl.h>

namespace Zorrit
{

using namespace Kestovar;

namespace
{

// The previews with a picture of their own, spanning `span` units whatever
// the source's size.
struct PreviewSprite
{
    // Compared whole with the preview's path, so it has to be written exactly as
    // GameKit::paletteObjectPath returns it.
    const char* file;
    const char* name;
    // A sprite file, or else a texture shown as the animation "IDLE".
    bool spriteFile;
    const char* source;
    Vector2 span;
    bool tinted;
    // Read only when `tinted` is set; the untinted rows hold White merely to fill the field.
    Color tint;
    // The object is scaled up before the sprite goes on.
    float objectScale;
};

// The search stops at the first row whose file matches, so a second row for the same file would
// have no effect.
const PreviewSprite kPreviewSprites[] = {
    {"/Zorrit/Objects/balloon.hs", "balloon", true, "/Zorrit/Sprites/balloon.sprite", {3, 3}, false, Color::White, 3},
    {"/Zorrit/Objects/star_platinum.hs",
     "mask",
     true,
     "/Zorrit/Sprites/star_seed.sprite",
     {6, -6},
     true,
     Color(0, 0, 255, 255),
     1},
    {"/Zorrit/Objects/temp_ball_cold.hs",
     "balloon",
     true,
     "/Zorrit/Sprites/temp_ball_cold.sprite",
     {8, 8},
     false,
     Color::White,
     1},
    {"/Zorrit/Objects/temp_ball_hot.hs",
     "balloon",
     true,
     "/Zorrit/Sprites/temp_ball_hot.sprite",
     {8, 8},
     false,
     Color::White,
     1},
    {"/Zorrit/Objects/tube_new.hs",
     "editor_img",
     false,
     "/Zorrit/Textures/obj_tube_tile.png",
     {8, 8},
     false,
     Color::White,
     1},
    {"/Zorrit/Objects/puffkin_vacuum_tube.hs",
     "editor_img",
     false,
     "/Zorrit/Textures/Puffkin_tube_texture.png",
     {8, 8},
     false,
     Color::White,
     1},
};

// Maps a world rectangle onto the whole viewport: centre (0, 0) and size (64, 96) give x from -32
// to 32 and y from -48 to 48. The shift of -0.11 puts geometry at z = 0 just beyond the near plane
// at 0.1; without it that geometry would be clipped.
void viewProjection(const Vector2& centre, const Vector2& size)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(centre.x - size.x * 0.5f, centre.x + size.x * 0.5f, centre.y - size.y * 0.5f, centre.y + size.y * 0.5f,
             0.1f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -0.11f);
}

} // namespace

Screen_EditorObjectSelect::Screen_EditorObjectSelect()
    : EditorPaletteScreen(SID_EditorObjectSelect, PLATFORM_MESSAGE_CATEGORY)
{
    mWidgetMgr->mMultiTouch = true;
}

void Screen_EditorObjectSelect::enter()
{
    resetView();
    WidgetHelper::loadWidgetsXML(LAYOUT, mWidgetMgr, SharedPtr<Callback>());
    Message request(PLATFORM_MESSAGE_CATEGORY, MID_ListDevFiles);
    request.mProperties.setValueForKey("extension", Property("hs"));
    request.mProperties.setValueForKey("dir", Property("/Content/Zorrit/Objects"));
    // The stamp has to be on the properties before the message goes out, because messageRx tells
    // this palette's answer from another asker's by the token.
    mRequests.stamp(request.mProperties);
    BroadcastManager::getInstancePtr()->messageTx(request);
}

bool Screen_EditorObjectSelect::messageRx(const Message& message)
{
    if (message.getId() != MID_DevFileList)
    {
        return false;
    }
    // A listing that names another asker's request is theirs; the shell's
    // listings that carry no token are taken.
    if (GameKit::RequestTokens::tokenOf(message) != 0 && !claimAnswer(message))
    {
        return false;
    }
    _gotFileList(message.mProperties);
    return true;
}

// Entries are read from the keys "0" to count - 1. A missing key or a path that paletteObjectPath
// turns down gives an empty string and is skipped without taking a place in the rows; a listing
// without "count" adds nothing.
void Screen_EditorObjectSelect::_gotFileList(const PropertyList& listing)
{
    GameKit::PaletteRows rows(mCameraPos, mCameraSize);
    const int count = listing.keyExists("count") ? listing["count"].asInt() : 0;
    PropertyList levelProperties;
    levelProperties.setValueForKey("IgnoreVacuum", Property(1));
    for (int i = 0; i < count; ++i)
    {
        const std::string key = std::to_string(i);
        const std::string path =
            listing.keyExists(key) ? GameKit::paletteObjectPath(OBJECT_ROOT, listing[key].asString()) : std::string();
        if (path.empty())
        {
            continue;
        }
        auto* preview = new InteractiveObject(Vector2(0.0f, 0.0f), 0.0f, Vector2(1.0f, 1.0f), true, false);
        preview->init(path, levelProperties, SharedPtr<Callback>());
        // Tested after init, which is given the object file, and before the map or the rows know
        // of the preview, so a hidden object leaves no gap and is deleted here.
        if (preview->mIgnoreInEditorObjectSelect)
        {
            delete preview;
            continue;
        }
        // A path listed again replaces its preview, which goes at once.
        InteractiveObject*& slot = mPreviews[path];
        // For a path not seen before, operator[] has just made a null slot, and deleting null does
        // nothing.
        delete slot;
        slot = preview;
        addPreviewSprite(path, preview);

        // The box as the object file gave it: the extra picture does not
        // widen the slot.
        const AABB box = preview->mAABB;
        preview->setLocalPosition(rows.place(box.mMin, box.mMax));
        preview->_applyConstraints();
        // Comes after the move because draw and _pick test mAABB against world positions.
        preview->_updateGlobalShape(false);
    }
}

void Screen_EditorObjectSelect::addPreviewSprite(const std::string& path, InteractiveObject* preview)
{
    for (const PreviewSprite& special : kPreviewSprites)
    {
        if (path != special.file)
        {
            continue;
        }
        if (special.objectScale != 1.0f)
        {
            preview->setLocalScale(Vector2(special.objectScale, special.objectScale));
            // Refreshes the shape at the new scale before the caller reads mAABB to size the slot,
            // so a balloon gets room for three times its size.
            preview->_updateGlobalShape(false);
        }
        Sprite* sprite = nullptr;
        if (special.spriteFile)
        {
            sprite = new Sprite(special.name, Vector2(0.0f, 0.0f), 0.0f, Vector2(1.0f, 1.0f), 0);
            sprite->loadFromXML(special.source, SharedPtr<Callback>());
        }
        else
        {
            SharedPtr<Texture> texture = TextureManager::getManager()->getTexture(special.source, SharedPtr<Callback>(),
                                                                                  FileManager::PLATFORM_TAGGED, false);
            sprite = new Sprite(special.name, texture, Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f), 0.0f, "IDLE", 0);
        }
        if (special.tinted)
        {
            sprite->setColor(special.tint);
        }
        // The scale is worked out from the sprite's own size, so this has to follow the loading
        // above.
        preview->addSprite(sprite, Vector2(0.0f, 0.0f), 0.0f,
                           GameKit::previewSpanScale(special.span, sprite->getCurrentSize()), true, 0);
        return;
    }
}

// On the canvas valInt1 tells the gesture. For a tap the two floats are the screen point, for a
// drag they are the movement, of which only the vertical part is used.
void Screen_EditorObjectSelect::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget*)
{
    if (widgetId == W_BACK)
    {
        backKeyPressed();
        return;
    }
    if (widgetId != W_CANVAS)
    {
        return;
    }
    if (result.valInt1 == Widget_Canvas::CE_TAP)
    {
        _pick(Vector2(result.valFloat1, result.valFloat2));
    }
    else if (result.valInt1 == Widget_Canvas::CE_DRAG)
    {
        // The event brings the finger's movement since its last report.
        // Dragging down moves the view up: the previews follow the finger.
        const Vector2 screen = ScreenCoord::sScreenSize;
        if (screen.y > 0.0f)
        {
            // Turns screen points into world units: a movement of 10 on a screen 480 high with a
            // view 96 high gives 10 / 480 * 96 = 2. The value replaces the old velocity instead of
            // adding to it, so the latest report counts.
            mScrollVelocity.y = result.valFloat2 / screen.y * mCameraSize.y;
        }
    }
}

void Screen_EditorObjectSelect::_pick(const Vector2& point)
{
    // A tap that arrives while the palette is closing must not add a second object.
    if (mLeaving)
    {
        return;
    }
    const Vector2 world = GameKit::editorScreenToWorld(point, mCameraPos, mCameraSize, ScreenCoord::sScreenSize);
    for (const auto& [path, preview] : mPreviews)
    {
        if (!preview->mAABB.contains(world))
        {
            continue;
        }
        // The editor may replace the palette itself (a new pipe's path).
        const std::string picked = path;
        // With no editor screen to be found nothing is added, but the palette still closes below.
        if (auto* editor = dynamic_cast<Screen_Editor*>(ScreenManager::getScreenWithName(SID_Editor)))
        {
            editor->addObject(picked);
        }
        // Both flags are read after addObject because that call can change them. mLeaving is set
        // before closeScreen so that the close is asked for once.
        if (mCloseAfterPick && !mLeaving)
        {
            mLeaving = true;
            closeScreen();
        }
        return;
    }
}

// Layer 0 draws the world view and layer 1 the widgets. Any other layer starts and flushes a batch
// with nothing in it.
void Screen_EditorObjectSelect::draw(int layer)
{
    GameKit::beginEditorDrawing();
    if (layer == 1)
    {
        renderWidgets();
        return;
    }
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    if (layer == 0)
    {
        viewProjection(mCameraPos, mCameraSize);
        // The batch sorts what it holds: the backdrop goes first on its own.
        mSpriteBatch.drawQuadColored(mCameraPos, 0.0f, mCameraSize, Color(0, 0, 0, 200));
        mSpriteBatch.flush();
        mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        // Previews wholly outside the view are left out once here, and every pass below uses the
        // same short list.
        const AABB view(mCameraPos - mCameraSize * 0.5f, mCameraPos + mCameraSize * 0.5f);
        std::vector<InteractiveObject*> shown;
        for (const auto& entry : mPreviews)
        {
            if (entry.second->mAABB.intersects(view))
            {
                shown.push_back(entry.second);
            }
        }
        // Within a draw layer all backgrounds are handed over before any object. The flush after
        // each layer keeps the sorting batch from mixing two layers.
        for (int drawLayer = 0; drawLayer < InteractiveObject::NUM_DRAW_LAYERS; ++drawLayer)
        {
            for (InteractiveObject* preview : shown)
            {
                preview->drawBackground(&mSpriteBatch, drawLayer, false, 0.2f);
            }
            for (InteractiveObject* preview : shown)
            {
                preview->draw(&mSpriteBatch, drawLayer, false, 0.2f);
            }
            mSpriteBatch.flush();
            mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        }
        // The outlines go last so that they lie over the objects; they show the boxes that _pick
        // tests.
        for (InteractiveObject* preview : shown)
        {
            preview->debugDrawAABB(&mSpriteBatch, Color::Red, 0.2f);
        }
    }
    mSpriteBatch.flush();
}

} // namespace Zorrit
