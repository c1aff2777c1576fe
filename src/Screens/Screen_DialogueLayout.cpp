// Building the dialogue once its layout has loaded: buttons and pictures by
// dialogue type, header, body text sizing, and the resting pose the opening
// and closing animations move between.

#include "GameKit/ModalKit.h"

#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Screens/Screen_Dialogue.h"
#include "Text/TextManager.h"
#include "Utilities/StringHelper.h"
#include "World/GameConstants.h"

#include <algorithm>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// Cuts the body before its first line break when that break is its last
// character.
std::string stripTrailingNewline(const std::string& body)
{
    // Only the first break is looked at: "Hi\n" has it at 2 with size 3 and becomes "Hi", while
    // "A\nB\n" has it at 1 with size 4 and comes back whole, last break included. A lone "\n"
    // gives an empty string.
    const std::size_t first = body.find('\n');
    if (first != std::string::npos && first + 1 == body.size())
    {
        return body.substr(0, first);
    }
    return body;
}

void showLabelText(Widget_Label* label, const std::string& text, float scale)
{
    label->mTextScale = scale;
    label->setText(text);
}

} // namespace

void Screen_Dialogue::_showButton(int id, const std::string& text)
{
    // A layout without this button is accepted: the call then does nothing, so the callers need no
    // check of their own.
    auto* button = widgetAs<Widget_PushButton>(id);
    if (button == nullptr)
    {
        return;
    }
    button->mVisible = true;
    // An empty text means the button keeps the caption it already has. DT_SHARE relies on this for
    // two of its buttons.
    if (!text.empty())
    {
        button->mText = text;
        button->_resizeFont();
    }
}

void Screen_Dialogue::_setUpButtonsAndPictures()
{
    // The cases only turn buttons on. A button that its type does not name keeps the visibility it
    // came with from the layout, and an unlisted type changes nothing.
    switch (mRequest.type)
    {
        case DT_MESSAGE:
            _showButton(W_BUTTON_THIRD, TextManager::getString("OK"));
            _pictureRule();
            break;
        case DT_QUESTION:
            _showButton(W_BUTTON_FIRST, GameKit::orLocalised(mRequest.yesText, "YES"));
            _showButton(W_BUTTON_SECOND, GameKit::orLocalised(mRequest.noText, "NO"));
            _slotRule();
            // This one question has its body moved by 5% of the screen height towards smaller y,
            // for example by 40 on a screen 800 high.
            if (mRequest.id == 21)
            {
                if (Widget* body = widget(W_BODY))
                {
                    body->applyPositionOffset(Vector2(0.0f, -0.05f * ScreenCoord::sScreenSize.y));
                }
            }
            break;
        case DT_THREE_CHOICES:
            _showButton(W_BUTTON_FIRST, GameKit::orLocalised(mRequest.yesText, "YES"));
            _showButton(W_BUTTON_SECOND, GameKit::orLocalised(mRequest.noText, "NO"));
            _showButton(W_BUTTON_THIRD, GameKit::orLocalised(mLaterText, "RATE_LATER"));
            _rowRule();
            break;
        case DT_SHARE:
            _showButton(W_BUTTON_THIRD, TextManager::getString("OK"));
            _showButton(W_BUTTON_FURTHER, std::string());
            // _centringRule tests the same flag, so a W_BUTTON_MICROBLOG that is not shown here
            // also leaves no gap in the row.
            if (mRequest.shareAllowed)
            {
                _showButton(W_BUTTON_MICROBLOG, std::string());
            }
            _centringRule();
            _pictureRule();
            break;
        case DT_SETTINGS:
            _showButton(W_BUTTON_FIRST, TextManager::getString("OK"));
            _showButton(W_BUTTON_SECOND, TextManager::getString("SETTINGS"));
            break;
        default: break;
    }
}

void Screen_Dialogue::_pictureRule()
{
    auto* picture = widgetAs<Widget_Label>(W_PICTURE_CENTRE);
    // Without a picture the body keeps its full width and its place.
    if (mPictures[SLOT_CENTRE].isNull() || picture == nullptr)
    {
        return;
    }
    picture->mVisible = true;
    picture->setBGTexture(mPictures[SLOT_CENTRE]);
    if (Widget* body = widget(W_BODY))
    {
        // Makes room for the picture. On a screen 1000 wide, a body 400 wide moves 100 towards
        // larger x and is narrowed to 290. _setUpBody wraps to the label's size, so this has to
        // happen before it.
        body->applyPositionOffset(Vector2(0.1f * ScreenCoord::sScreenSize.x, 0.0f));
        const Vector2 size = body->getSize();
        body->setBaseSize(Vector2(size.x * 0.725f, size.y));
    }
}

void Screen_Dialogue::_slotRule()
{
    // The position in this array is the slot number, so its order must match the order of
    // mPictures and mTemplateIds.
    const int slotWidgets[3] = {W_PICTURE_CENTRE, W_PICTURE_LEFT, W_PICTURE_RIGHT};
    for (int slot = 0; slot < 3; ++slot)
    {
        // A template id of 0 or more marks a keyword slot. A slot with neither a keyword nor a
        // picture is skipped and stays as the layout has it.
        const bool keyword = mTemplateIds[slot] >= 0;
        if (mPictures[slot].isNull() && !keyword)
        {
            continue;
        }
        auto* picture = widgetAs<Widget_Label>(slotWidgets[slot]);
        if (picture == nullptr)
        {
            continue;
        }
        picture->mVisible = true;
        if (keyword)
        {
            // The template holds the keyword's picture.
            if (auto* source = widgetAs<Widget_Label>(mTemplateIds[slot]))
            {
                // The template's texture replaces a picture already held for the slot. When the
                // template widget is not found, the old entry stays and is used below.
                mPictures[slot] = source->mBGTexture;
            }
            // The badge belongs to the centre slot alone, and mBadgeShown is set only when its
            // widget exists.
            if (slot == SLOT_CENTRE)
            {
                if (Widget* badge = widget(mBadgeId))
                {
                    badge->mVisible = true;
                    mBadgeShown = true;
                }
            }
        }
        // A keyword slot can still be without a picture here. It is then visible with its own
        // layout texture.
        if (!mPictures[slot].isNull())
        {
            picture->setBGTexture(mPictures[slot]);
        }
    }
}

void Screen_Dialogue::_rowRule()
{
    Widget* first = widget(W_BUTTON_FIRST);
    if (first == nullptr)
    {
        return;
    }
    // The height and the row's y are read before anything moves. With a button 40 high at y 300,
    // the row goes to 300 - 42 = 258.
    const float hb = first->getSize().y;
    const float rowY = first->getLocalPosition().y - 1.05f * hb;
    for (int id : {W_BUTTON_FIRST, W_BUTTON_SECOND})
    {
        if (Widget* button = widget(id))
        {
            button->setLocalPosition(Vector2(button->getLocalPosition().x, rowY));
        }
    }
    // The loop walks the ids by number, so each widget found from W_BUTTON_FIRST to
    // W_BUTTON_FURTHER gets the shift, hidden ones too. The first two therefore move twice: on a
    // screen 1000 high, from 258 on to 253.
    for (int id = W_BUTTON_FIRST; id <= W_BUTTON_FURTHER; ++id)
    {
        if (Widget* button = widget(id))
        {
            button->applyPositionOffset(Vector2(0.0f, -0.005f * ScreenCoord::sScreenSize.y));
        }
    }
    if (Widget* body = widget(W_BODY))
    {
        // The body gives up the height the row has taken. Moving it by half of the loss keeps its
        // smaller-y edge in place: for a button 40 high it moves by -21 and loses 42.
        body->applyPositionOffset(Vector2(0.0f, -0.525f * hb));
        const Vector2 size = body->getSize();
        body->setBaseSize(Vector2(size.x, size.y - 1.05f * hb));
    }
}

void Screen_Dialogue::_centringRule()
{
    Widget* third = widget(W_BUTTON_THIRD);
    Widget* microBlog = widget(W_BUTTON_MICROBLOG);
    Widget* further = widget(W_BUTTON_FURTHER);
    if (third == nullptr || further == nullptr)
    {
        return;
    }
    // W_BUTTON_MICROBLOG is not shown in this case, so the further button takes its position
    // before the row is measured.
    if (!mRequest.shareAllowed && microBlog != nullptr)
    {
        further->setLocalPosition(microBlog->getWorldPosition());
    }
    const float left = third->getWorldPosition().x - third->getSize().x / 2.0f;
    const float right = further->getWorldPosition().x + further->getSize().x / 2.0f;
    // Centres the row on the place where the third button stood alone. With that button at x 100
    // and 60 wide, and the further one at 300 and 40 wide, the row runs from 70 to 320. The offset
    // is 100 - 195 = -95, and the moved row runs from -25 to 225, with its middle at 100.
    const Vector2 offset(third->getWorldPosition().x - (left + right) / 2.0f, 0.0f);
    for (Widget* button : {third, microBlog, further})
    {
        if (button != nullptr)
        {
            button->applyPositionOffset(offset);
        }
    }
}

void Screen_Dialogue::_setUpBody()
{
    auto* label = widgetAs<Widget_Label>(W_BODY);
    if (label == nullptr)
    {
        return;
    }
    const float screenWidth = ScreenCoord::sScreenSize.x;
    const int language = static_cast<int>(TextManager::mCurrentLanguage);
    const float k = sizeFactor(screenWidth);
    BitmapFont* font = FontManager::getInstancePtr()->getFont("normal");
    // This is a reference into the request, so the branches that assign to body also replace the
    // request's own text with the wrapped one.
    std::string& body = mRequest.texts[1];
    label->mVisible = true;
    if (font == nullptr || font->getLineHeight() <= 0.0f)
    {
        // Without the font nothing can be measured: the body is shown as it is.
        label->setText(body);
        label->_setTextTopLeft();
        return;
    }
    // The scale that brings one line of this font to the desired height: a font line of 40 and a
    // desired 20 would give 0.5. The test above keeps the divisor from being zero.
    const float s0 = OndrelConstants::DESIRED_TEXT_LINE_HEIGHT / font->getLineHeight();
    const Vector2 size = label->getSize();
    // Only a plain message without a picture is fitted to its box in both directions. The other
    // dialogues get a fixed scale and are wrapped to the width alone.
    const bool fitMode = mRequest.type == DT_MESSAGE && !mHasPicture;
    if (fitMode)
    {
        const Vector2 box(size.x - (label->mPaddingLeft + label->mPaddingRight),
                          size.y - (label->mPaddingTop + label->mPaddingBottom));
        float fitted = s0 * k;
        std::string wrapped = font->wrapStringInSize(fitted, body, s0 * k, box);
        // The number goes in after wrapping, so the line breaks were chosen with the placeholder
        // still in the text.
        if (mNumberOfLevels >= 1)
        {
            PropertyList values;
            values.setValueForKey("d", Property(mNumberOfLevels));
            wrapped = StringHelper::formatString(wrapped, values);
        }
        showLabelText(label, wrapped, fitted);
        // Replaces the fitted result just shown. The scale is now k times a factor by language and
        // no longer depends on the font's line height: with k at 1 it is 0.53, 0.63 for Chinese
        // and 0.4 for Russian.
        if (mSiblingSizing)
        {
            float f = 0.53f;
            if (language == CHINESE_SIMPLIFIED || language == CHINESE_TRADITIONAL)
            {
                f = 0.63f;
            }
            else if (language == RUSSIAN)
            {
                f = 0.4f;
            }
            body = font->wrapString(stripTrailingNewline(body), k * f, size.x);
            showLabelText(label, body, k * f);
        }
    }
    else
    {
        float scale = s0 * k;
        const bool russianPicture = mHasPicture && language == RUSSIAN;
        // The factors multiply. Dialogue 21 in Japanese with a picture gets 0.7 * 0.8 = 0.56 of
        // the base scale, before mTextScale is applied.
        if (mHasPicture)
        {
            scale *= russianPicture ? 0.9f : 0.7f;
        }
        if (!russianPicture && mRequest.id == 21 && language == JAPANESE)
        {
            scale *= 0.8f;
        }
        scale *= mTextScale;
        body = font->wrapString(stripTrailingNewline(body), scale, size.x);
        showLabelText(label, body, scale);
    }
    label->_setTextTopLeft();
}

void Screen_Dialogue::_rememberRestingPose()
{
    // The buttons must already stand where the layout rules put them, because the animations work
    // from the pose remembered here.
    mPose.remember(widget(W_BUTTON_THIRD), widget(_leftButtonId()), widget(_rightButtonId()));
    for (int id : {W_PANEL, W_PANEL_COMPANION})
    {
        if (Widget* w = widget(id))
        {
            w->mVisible = true;
        }
    }
    if (Widget* panel = widget(W_PANEL))
    {
        mPose.panelSize = panel->getSize();
    }
    mTimer = ANIMATION_LENGTH;
    if (auto* header = widgetAs<Widget_Label>(W_HEADER))
    {
        mHeaderColor = header->mTextColor;
    }
}

} // namespace Ondrel
