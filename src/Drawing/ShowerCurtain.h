#pragma once

#include "Containers/SharedPtr.h"
#include "Graphics/Particles/ParticleSet.h"
#include "Graphics/PositionTextureColorVert.h"
#include "Utilities/Color.h"
#include "Utilities/Vector2.h"

namespace Kestovar
{
class SpriteBatch;
class Texture;
} // namespace Kestovar

namespace Ondrel
{

// A decorative cloth for the menus: a grid of point masses hung from a pinned
// top row, pulled down by gravity, held together by links that resist only
// stretching, lit by how far each cell is stretched, and pushed by a finger.
// Point (c, r) is particle c + r x mPointColumns, row 0 at the top; y grows
// downward (screen coordinates). It draws itself at once, outside the sprite
// batch, so the owner flushes its batch before draw.
class ShowerCurtain
{
public:
    ShowerCurtain();
    ~ShowerCurtain();
    ShowerCurtain(const ShowerCurtain&) = delete;
    ShowerCurtain& operator=(const ShowerCurtain&) = delete;

    // Builds the cloth: columns x rows cells of width / columns by
    // height / rows, its top-left point at topLeft, the top row spaced by
    // xSpacing times the cell width; every point below the top row has
    // `mass`. Called once, before anything else.
    void init(float width, float height, int columns, int rows, const Kestovar::Vector2& topLeft, float mass,
              float xSpacing);
    void setTexture(Kestovar::SharedPtr<Kestovar::Texture> texture);
    // Moves the pinned row without giving it speed.
    void setTopLeftPosition(const Kestovar::Vector2& position, float xSpacing);
    void update(float dt);
    // One triangle strip through GL; blending and depth are the caller's. The
    // batch is not used. Nothing is drawn before init or without a texture.
    void draw(Kestovar::SpriteBatch* batch);
    // Pushes the points near the finger along its motion.
    void handleTouchMoved(const Kestovar::Vector2& position, const Kestovar::Vector2& previousPosition);

    void _applySpringForces();
    Kestovar::Color _getLightingForVert(int column, int row) const;

    Kestovar::Vector2& pointPosition(int column, int row)
    {
        return mParticles.mParticles[size_t(column + row * mPointColumns)].position;
    }

    float mWidth = 0.0f;
    float mHeight = 0.0f;
    float mCellWidth = 0.0f;
    float mCellHeight = 0.0f;
    float mTextureRepeat = 10.0f;
    int mPointColumns = 5;
    int mPointRows = 7;
    Kestovar::ParticleSet mParticles;
    float mGravity = 1200.0f;
    float mGravityXFactor = 0.0f;
    float mDamping = 0.9f;
    Kestovar::SharedPtr<Kestovar::Texture> mTexture;
    int mConstraintIterations = 3;
    int mIterations = 6;
    int mVertexCount = 0;
    Kestovar::PositionTextureColorVert* mVertices = nullptr;
};

} // namespace Ondrel
