// Label and widget utilities of the sibling screens: wrapping, a common text
// scale over a row of widgets, and positioned copies of template widgets.

#include "Screens/ScreenSettings.h"

#include "World/ZC.h"

#include "GameKit/WidgetCopies.h"

#include "Graphics/BitmapFont.h"
#include "Graphics/FontManager.h"
#include "Graphics/GUI/WidgetManager.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Text/TextManager.h"

#include <algorithm>
#include <limits>

namespace Zorrit
{

using namespace Kestovar;

namespace
{

// Prefixed to the names given to the copy methods, so callers pass bare file names without a
// folder.
constexpr const char* TEXTURE_FOLDER = "/Zorrit/Textures/";

SharedPtr<Texture> texture(const std::string& name)
{
    return TextureManager::getManager()->getTexture(TEXTURE_FOLDER + name, SharedPtr<Callback>(),
                                                    FileManager::PLATFORM_TAGGED, false);
}

// Tells whether a widget counts for the kind asked for. The type tag and the dynamic cast must
// agree, so a widget whose tag does not fit its class is passed over. A null widget, as for a gap
// in an id range, and an unknown kind both give false.
bool takesKind(const Widget* widget, int kind)
{
    if (widget == nullptr)
    {
        return false;
    }
    const bool label = widget->mWidgetType == WT_LABEL && dynamic_cast<const Widget_Label*>(widget) != nullptr;
    const bool button =
        widget->mWidgetType == WT_PUSH_BUTTON && dynamic_cast<const Widget_PushButton*>(widget) != nullptr;
    switch (kind)
    {
        case -1: return label || button;
        case WT_LABEL: return label;
        case WT_PUSH_BUTTON: return button;
        default: return false;
    }
}

// Index 0 stays on the template's place; index 3 with a step of (100, 0) gives (300, 0).
Vector2 offsetFor(int index, const Vector2& step)
{
    return Vector2(static_cast<float>(index) * step.x, static_cast<float>(index) * step.y);
}

} // namespace

void ScreenSettings::wrapTextInLabel(Widget_Label* label, float sizeFactor)
{
    BitmapFont* font = FontManager::getInstancePtr()->getFont("normal");
    if (label == nullptr || font == nullptr || font->getLineHeight() <= 0.0f)
    {
        return;
    }
    const Vector2 size = label->getSize();
    // The text may fill only what the paddings leave: a label 200 wide with 10 on the left and 10
    // on the right wraps at 180.
    const Vector2 box(size.x - label->mPaddingLeft - label->mPaddingRight,
                      size.y - label->mPaddingTop - label->mPaddingBottom);
    // A scale, not a size in points: the wanted line height divided by the font's own. If the
    // wanted height were 20 and the font's 40, a factor of 1 on a device factor of 2 would give 20
    // / 40 * 2 = 1. The line height check above keeps this from dividing by zero.
    const float start = ZC::DESIRED_TEXT_LINE_HEIGHT * sizeFactor / font->getLineHeight() * deviceFactor();
    float scale = start;
    // The label takes the value scale holds after this call, not start.
    const std::string wrapped = font->wrapStringInSize(scale, label->getText(), start, box);
    label->setText(wrapped);
    // Both scales are set together, because setTextToSmallestScale compares mCurrentTextScale; the
    // text's corner is worked out last, once text and scale are final.
    label->mTextScale = scale;
    label->mCurrentTextScale = scale;
    label->_setTextTopLeft();
}

// Works in two passes over firstId to lastId, both included: the first finds the smallest scale,
// the second writes it. Scales of 0.8, 0.5 and 1.0 all become 0.5.
void ScreenSettings::setTextToSmallestScale(WidgetManager* manager, int firstId, int lastId, int kind)
{
    if (manager == nullptr)
    {
        return;
    }
    float smallest = std::numeric_limits<float>::max();
    // Without this flag a range with no text would have the float maximum written as its scale.
    bool offered = false;
    for (int id = firstId; id <= lastId; ++id)
    {
        Widget* widget = manager->getWidget(id);
        if (!takesKind(widget, kind))
        {
            continue;
        }
        if (auto* label = dynamic_cast<Widget_Label*>(widget); label != nullptr && !label->getText().empty())
        {
            smallest = std::min(smallest, label->mCurrentTextScale);
            offered = true;
        }
        else if (auto* button = dynamic_cast<Widget_PushButton*>(widget); button != nullptr && !button->mText.empty())
        {
            smallest = std::min(smallest, button->mTextScale);
            offered = true;
        }
    }
    if (!offered)
    {
        return;
    }
    for (int id = firstId; id <= lastId; ++id)
    {
        Widget* widget = manager->getWidget(id);
        if (!takesKind(widget, kind))
        {
            continue;
        }
        // Text is not asked for here, so an empty label or button takes the common scale too and
        // matches the row if it is filled later.
        if (auto* label = dynamic_cast<Widget_Label*>(widget))
        {
            label->mTextScale = smallest;
            label->mCurrentTextScale = smallest;
            label->_setTextTopLeft();
        }
        else if (auto* button = dynamic_cast<Widget_PushButton*>(widget))
        {
            button->mTextScale = smallest;
        }
    }
}

Widget_Label* ScreenSettings::copyAndFormatLabel(Widget_Label* templ, int newId, int index, const Vector2& step,
                                                 const std::string& text, const std::string& textureName,
                                                 bool needsText, bool needsTexture, bool localise)
{
    // Checked before the copy is made, so the null return leaves nothing to free. A text or
    // texture that is empty but not needed does not refuse the copy; that part stays as copyLabel
    // made it.
    if (templ == nullptr || (needsText && text.empty()) || (needsTexture && textureName.empty()))
    {
        return nullptr;
    }
    Widget_Label* label = GameKit::copyLabel(*templ, newId);
    label->applyPositionOffset(offsetFor(index, step));
    if (!textureName.empty())
    {
        label->setBGTexture(texture(textureName));
    }
    if (!text.empty())
    {
        // With localise the text is a key for the text manager, otherwise it is shown as given.
        label->setText(localise ? TextManager::getString(text) : text);
    }
    return label;
}

// Works like copyAndFormatLabel, but an empty texture name does not refuse the copy: only a
// missing template or a needed text does.
Widget_PushButton* ScreenSettings::copyAndFormatButton(Widget_PushButton* templ, int newId, int index,
                                                       const Vector2& step, const std::string& text,
                                                       const std::string& textureName,
                                                       const std::string& highlightTexture, bool needsText,
                                                       bool localise)
{
    if (templ == nullptr || (needsText && text.empty()))
    {
        return nullptr;
    }
    Widget_PushButton* button = GameKit::copyButton(*templ, newId);
    button->applyPositionOffset(offsetFor(index, step));
    if (!textureName.empty())
    {
        button->setNormalTexture(texture(textureName));
        button->_applyTile();
    }
    if (!highlightTexture.empty())
    {
        button->setHilightTexture(texture(highlightTexture));
        button->_applyTile();
    }
    if (!text.empty())
    {
        // The text is written straight into the field, so the font has to be fitted by the call
        // that follows.
        button->mText = localise ? TextManager::getString(text) : text;
        button->_resizeFont();
    }
    return button;
}

} // namespace Zorrit
