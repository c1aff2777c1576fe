#pragma once

#include "Containers/SharedPtr.h"
#include "Graphics/GUI/Widget.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/Color.h"
#include "Utilities/Rect.h"

#include <cstdint>
#include <vector>

namespace Kestovar
{

// A grid of colour swatches: one column per hue (the last a grey ramp), rows
// from pale through pure to dark. A touch or drag selects a swatch; update
// reports valInt1 = column + columns x row and valBool = whether it is the
// choice (with mFireOnUp, only the lift is).
class Widget_ColorPicker : public Widget
{
public:
    Widget_ColorPicker(int id, Vector2 position, Vector2 size);
    void _updateFromLayout(WidgetLayoutReader& layout, Widget* parent) override;
    Widget_ColorPicker& operator=(const Widget_ColorPicker& other) = default;
    ~Widget_ColorPicker() override;

    // Recomputes the swatch size and colours; counts of 0 or less give none.
    void _setupColorSwatches();
    void _updateFinger(FingerInfo* finger);
    void setBGTexture(SharedPtr<Texture> texture);
    void setSwatchTexture(SharedPtr<Texture> texture);
    void setSwatchHilightTexture(SharedPtr<Texture> texture);
    // The swatch colour, or white outside the grid.
    Color getColor(int column, int row) const;
    Color getSelectedColor() const { return getColor(mSelectedColumn, mSelectedRow); }

    void draw(SpriteBatch* batch) override;
    bool update(float elapsedSeconds, WidgetActionRet& result) override;
    bool acceptNewFingerDown(int touchId, FingerInfo* finger) override;
    bool acceptNewFingerEntered(int touchId, FingerInfo* finger) override;
    bool releaseFingerMoved(int touchId, FingerInfo* finger) override;
    bool releaseFingerStayed(int touchId, FingerInfo* finger) override;
    void releaseFingerUp(int touchId, FingerInfo* finger) override;
    bool releaseFingerLeft(int touchId, FingerInfo* finger) override;
    void notifyFingerLost(int touchId, FingerInfo* finger) override;

    int32_t mRowCount = 0;
    int32_t mColumnCount = 0;
    std::vector<Color> mColors;
    int32_t mEdgePadding = 0;
    float mEdgeAmount = 0.0f;
    Vector2 mSwatchSize;
    bool mChanged = false;
    int32_t mSelectedColumn = 0;
    int32_t mSelectedRow = 0;
    bool mFireOnUp = false;
    bool mFire = false;
    SharedPtr<Texture> mBGTexture;
    SharedPtr<Texture> mSwatchTexture;
    SharedPtr<Texture> mSwatchHilightTexture;
    Rect mBGTexRect;
    Rect mSwatchTexRect;
    Rect mSwatchHilightTexRect;

private:
    bool _hasGrid() const;
};

} // namespace Kestovar
