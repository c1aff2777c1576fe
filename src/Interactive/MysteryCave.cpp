// The mystery cave: its snap to the grid, the shared rock picture, the
// reveal fade and puffs, the spawner's sparkles, and its drawing.

#include "Interactive/MysteryCave.h"

#include "Interactive/PropertyReader.h"
#include "World/World.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/SpriteBatch.h"
#include "Graphics/Textures/RenderTexture2D.h"
#include "Utilities/PlatformManager.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using Kestovar::Color;
using Kestovar::Rect;
using Kestovar::SpriteBatch;
using Kestovar::Vector2;
using namespace OndrelConstants;

namespace
{

// Hides a cave under a picture of the surrounding terrain and fades that cover out once mRevealed
// is set. Each cover cave snaps to the grid in _initFinished and widens the shared rectangle
// sRockTexCoords. The first successful update then renders that rectangle into one texture, and
// draw cuts each cave's own piece out of it. So all caves must be initialised before any is
// updated, because a rectangle that grew later would no longer fit the picture. Events leave
// through _report; a spawner uses only that path and the editor outline.
constexpr float SPAWN_PERIOD = 0.15f;
// Equals the starting value of mPuffsLeft in the header. The two must change together, or the
// puffs no longer spread evenly over the fade.
constexpr int PUFF_COUNT = 8;
const Color kCaveFloorColour(47, 43, 136, 255);
const Color kSpawnerOutline(192, 192, 0, 255);
const Color kNoMaterialOutline(192, 192, 192, 255);
const Color kSoilOutline(229, 141, 78, 255);
const Color kOtherOutline(170, 160, 219, 255);

// Gives 8 for 5, 8 for 8, and 1 for zero or less. The limit of 1 << 30 stops the shift before it
// overflows an int.
int powerOfTwoAtLeast(int n)
{
    int p = 1;
    while (p < n && p < (1 << 30))
    {
        p <<= 1;
    }
    return p;
}

} // namespace

Kestovar::SharedPtr<Kestovar::RenderTexture2D> MysteryCave::sRockTex;
Rect MysteryCave::sRockTexCoords;
Rect MysteryCave::sRockTexUVs;
bool MysteryCave::sRockTexInit = false;

MysteryCave::MysteryCave(const Vector2& position, float angle, const Vector2& scale)
    : InteractiveObject(position, angle, scale, true, false)
{
    mType = IOT_MYSTERY_CAVE;
}

MysteryCave::~MysteryCave()
{
    sRockTex = Kestovar::SharedPtr<Kestovar::RenderTexture2D>();
    // The empty rectangle matters as much as the released texture: _initFinished takes a zero size
    // to mean that no cave has registered yet, and would otherwise extend the old level's area.
    sRockTexCoords = Rect();
    sRockTexUVs = Rect();
    sRockTexInit = false;
}

void MysteryCave::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    PropertyReader in(properties, mFileName + " (object \"" + getName() + "\")");
    in.read("MaterialType", mMaterialType, Kestovar::IntRange::between(-1, MT_ROOM));
    int spawner = 0;
    if (in.read("ParticleSpawner", spawner))
    {
        // Only the value 1 makes a spawner; any other number makes a cover cave, and a missing
        // property leaves the setting alone.
        mParticleSpawner = spawner == 1;
    }
}

bool MysteryCave::_editorMode() const
{
    return mWorld != nullptr && mWorld->mEditorMode;
}

void MysteryCave::_initFinished()
{
    // A spawner has no cover to align, so it keeps the exact position it was placed at.
    if (mParticleSpawner || mWorld == nullptr || !mWorld->mGrid)
    {
        return;
    }
    const Grid& grid = *mWorld->mGrid;
    const Vector2 s(grid.mCellWidth, grid.mCellHeight);
    const Vector2 a(grid.mCellWidthAbs, grid.mCellHeightAbs);
    // The half cell added for the lookup is taken off again afterwards, so the cave ends up half a
    // cell away from the position the grid reports for that cell.
    const GridCell cell = grid.getCellForPos(getLocalPosition() + s * 0.5f);
    setLocalPosition(grid.getCellPos(cell) - s * 0.5f);
    // A cave never runs the base update, so its shape would stay where it was
    // placed: the world paints the hole under the shape and fluid finds the
    // cave by it, and both must match the cover drawn at the snapped place.
    _updateGlobalShape(true);

    // The rock square lies under the cover, around the snapped position;
    // taken around the placed one, half a cell of the hole showed beside it.
    const Vector2 p = getLocalPosition();
    // Two cells to each side give four by four cells, the size of the quad in draw. Both must stay
    // equal, or the cover would sample outside its share of the picture.
    const Vector2 low = p - a * 2.0f;
    const Vector2 high = p + a * 2.0f;
    if (sRockTexCoords.size.x == 0.0f && sRockTexCoords.size.y == 0.0f)
    {
        sRockTexCoords = Rect(low, high - low);
    }
    else
    {
        // Grows the rectangle to hold both areas. With cells of size 1, caves at (0, 0) and (10,
        // 0) cover (-2, -2) to (2, 2) and (8, -2) to (12, 2), which gives position (-2, -2) and
        // size (14, 4).
        const Vector2 oldLow = sRockTexCoords.position;
        const Vector2 oldHigh = sRockTexCoords.position + sRockTexCoords.size;
        const Vector2 newLow(std::min(oldLow.x, low.x), std::min(oldLow.y, low.y));
        const Vector2 newHigh(std::max(oldHigh.x, high.x), std::max(oldHigh.y, high.y));
        sRockTexCoords = Rect(newLow, newHigh - newLow);
    }
}

void MysteryCave::particleHasCollided(Fluids*, const ParticleDescription&, int, bool&)
{
    // Fluid flows through caves; the consume flag stays as the caller set it.
    if (!mParticleSpawner && !mRevealed && mStateChangeCallback)
    {
        _report(MysteryCaveCallbackParameters::FIRST_REACHED, nullptr, 0.0f);
    }
}

void MysteryCave::_report(int state, MysteryCave* object, float angle)
{
    if (!mStateChangeCallback)
    {
        return;
    }
    MysteryCaveCallbackParameters record;
    record.mState = state;
    record.mPosition = getWorldPosition();
    record.mObject = object;
    record.mAngle = angle;
    mStateChangeCallback->invoke(&record);
}

bool MysteryCave::_renderRockPicture()
{
    // The picture needs a graphics context and a level to draw.
    if (mWorld == nullptr || !mWorld->mGrid || glGetString(GL_VERSION) == nullptr)
    {
        return false;
    }
    const Kestovar::AABB& level = mWorld->mLevelBounds;
    const float levelWidth = level.mMax.x - level.mMin.x;
    const float levelHeight = level.mMax.y - level.mMin.y;
    // Written as a negated comparison so that a NaN size is refused along with zero, before the
    // divisions below.
    if (!(std::fabs(levelWidth) > 0.0f) || !(std::fabs(levelHeight) > 0.0f))
    {
        return false;
    }
    const Vector2 screen = Kestovar::ScreenCoord::sScreenSize;
    const float scale = Kestovar::PlatformManager::getInstancePtr()->getScreenScale();
    // Gives the picture the resolution at which the whole level would fill the screen. A screen
    // 960 wide at scale 2 has 1920 pixels; a rock area 10 wide in a level 40 wide gets 480 of
    // them. The texture is then 512 wide and the used part ends at u = 0.9375.
    const int w = std::max(0, int(float(int(screen.x * scale)) * sRockTexCoords.size.x / std::fabs(levelWidth)));
    const int h = std::max(0, int(float(int(screen.y * scale)) * sRockTexCoords.size.y / std::fabs(levelHeight)));
    const int textureWidth = powerOfTwoAtLeast(w);
    const int textureHeight = powerOfTwoAtLeast(h);
    sRockTexUVs = Rect(0.0f, 0.0f, float(w) / float(textureWidth), float(h) / float(textureHeight));
    sRockTex = Kestovar::SharedPtr<Kestovar::RenderTexture2D>(new Kestovar::RenderTexture2D(
        unsigned(textureWidth), unsigned(textureHeight), Kestovar::RenderTexture2D::BufferFormatRGBA8888));
    sRockTex->bind();
    Kestovar::GraphicsGL::setViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const Rect& r = sRockTexCoords;
    // The projection spans exactly the rock rectangle and the viewport exactly the used pixels,
    // which is what lets draw convert world positions to texture coordinates linearly.
    glOrthof(r.position.x, r.position.x + r.size.x, r.position.y, r.position.y + r.size.y, 0.05f, 5.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    {
        SpriteBatch batch;
        batch.start();
        mWorld->draw(&batch, r.position + r.size * 0.5f, r.size, World::DRAW_TERRAIN);
        // The batch has to be flushed while the texture is still bound, or its quads would miss
        // the picture.
        batch.flush();
    }
    sRockTex->unbind();
    glMatrixMode(GL_MODELVIEW);
    return true;
}

void MysteryCave::update(float dt)
{
    // A cave never moves: the base update is not used.
    if (mParticleSpawner)
    {
        if (mRevealed)
        {
            return;
        }
        mSpawnTimer += dt;
        if (mSpawnTimer >= SPAWN_PERIOD)
        {
            // Subtracting the period keeps the remainder, so the average rate holds. With steps of
            // 0.1 the second update reaches 0.2, sends a sparkle and carries 0.05 over. One update
            // sends at most one sparkle.
            mSpawnTimer -= SPAWN_PERIOD;
            _report(MysteryCaveCallbackParameters::SPARKLE, this, getLocalAngle());
        }
        return;
    }

    // The flag is shared, so one cave's success serves all of them, and a failed attempt is
    // repeated at the next update.
    if (!sRockTexInit)
    {
        sRockTexInit = _renderRockPicture();
    }
    // The callback is tested here as well as in _report, so that mAnnounced is not used up while
    // nobody listens.
    if (!mAnnounced && mStateChangeCallback)
    {
        mAnnounced = true;
        _report(MysteryCaveCallbackParameters::ANNOUNCED, this, 0.0f);
    }
    if (mRevealed)
    {
        mFade = std::min(1.0f, mFade + dt);
        // Puffs are released in step with the fade: the first as soon as it rises above 0, the
        // second once it passes 0.125. At most one goes out per update; any still left at full
        // fade follow one by one until the count is 0.
        if (float(mPuffsLeft) > float(PUFF_COUNT) * (1.0f - mFade))
        {
            mPuffsLeft -= 1;
            _report(MysteryCaveCallbackParameters::PUFF, nullptr, 0.0f);
        }
    }
}

void MysteryCave::draw(SpriteBatch* batch, bool, float)
{
    if (_editorMode())
    {
        const Color* colour = &kOtherOutline;
        if (mParticleSpawner)
        {
            colour = &kSpawnerOutline;
        }
        else if (mMaterialType == -1)
        {
            colour = &kNoMaterialOutline;
        }
        else if (mMaterialType == MT_DIRT)
        {
            colour = &kSoilOutline;
        }
        debugDrawShapes(batch, *colour, 0.25f);
        return;
    }
    // Without a finished picture there is no cover to draw, so the cave is simply left out for
    // this frame.
    if (mParticleSpawner || !sRockTexInit || !sRockTex || mWorld == nullptr || !mWorld->mGrid)
    {
        return;
    }
    const Vector2 c = getWorldPosition();
    const float a = mWorld->mGrid->mCellWidthAbs;
    const float b = mWorld->mGrid->mCellHeightAbs;
    const Rect& r = sRockTexCoords;
    const Rect& u = sRockTexUVs;
    // Maps the cover's edges from world space into the used part of the texture. With a rock area
    // from 0 to 16, a used width of 0.5, cells of size 1 and a cave at x = 4, the edges 2 and 6
    // become 0.0625 and 0.1875.
    const float x0 = u.position.x + (c.x - 2.0f * a - r.position.x) / r.size.x * u.size.x;
    const float x1 = u.position.x + (c.x + 2.0f * a - r.position.x) / r.size.x * u.size.x;
    const float y0 = u.position.y + (c.y - 2.0f * b - r.position.y) / r.size.y * u.size.y;
    const float y1 = u.position.y + (c.y + 2.0f * b - r.position.y) / r.size.y * u.size.y;
    // The value goes into all four channels, so colour and opacity fade together: a fade of 0.5
    // gives 127.
    const int alpha = int((1.0f - mFade) * 255.0f);
    batch->drawQuad(Kestovar::static_pointer_cast<Kestovar::Texture>(sRockTex), c, 0.0f, Vector2(4.0f * a, 4.0f * b),
                    Rect(x0, y0, x1 - x0, y1 - y0), Color(alpha, alpha, alpha, alpha),
                    Kestovar::VertexColorBlendMultiply);
}

void MysteryCave::drawBackground(SpriteBatch* batch, bool, float)
{
    if (mParticleSpawner)
    {
        return;
    }
    if (!_editorMode())
    {
        batch->drawQuadColored(WORLD_LAYER_BG, getLocalPosition(), 0.0f, Vector2(3.2f, 3.2f), kCaveFloorColour);
    }
    // Ends the current batch so the floor is submitted before whatever is drawn next, then opens a
    // new one for the caller to go on with.
    batch->flush();
    batch->start();
}

} // namespace Ondrel
