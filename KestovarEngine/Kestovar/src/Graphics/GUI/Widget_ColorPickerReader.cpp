// Reads the layout attributes of Widget_ColorPicker (the layout loader calls it).

#include "Graphics/GUI/Widget_ColorPicker.h"

#include "Graphics/GUI/WidgetLayoutReader.h"
#include "Graphics/Textures/Texture.h"

namespace Kestovar
{

// Each rebuild works on the values read so far, so the grid can be empty or out of date until the
// last one. A count of -1 leaves the picker without a grid.
void Widget_ColorPicker::_updateFromLayout(WidgetLayoutReader& layout, Widget* parent)
{
    (void)parent;
    mColumnCount = layout._parseInt("columnCount", -1);
    _setupColorSwatches();
    mRowCount = layout._parseInt("rowCount", -1);
    _setupColorSwatches();
    mEdgeAmount = layout._parseFloat("edgeAmount");
    _setupColorSwatches();
    mEdgePadding = WidgetLayoutReader::clampToInt(layout._parseFloat("edgePadding"));
    // This rebuild has to follow all four values, since the padding sets the swatch size.
    _setupColorSwatches();
    setBGTexture(layout._getTextureAttribute("texBGName"));
    setSwatchTexture(layout._getTextureAttribute("texSwatchName"));
    setSwatchHilightTexture(layout._getTextureAttribute("texSwatchHilightName"));
    mFireOnUp = layout._parseBool("fireOnUp");
}

} // namespace Kestovar
