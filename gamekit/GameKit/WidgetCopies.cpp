/*
 * Builds a new label or push button from a template widget. Place and base size go through the
 * constructor, and the rest of the look is then set through setters or copied field by field. A
 * field not set here keeps the value the constructor gave it, so a new visual field in either
 * widget class needs its own line here. The button takes over the template's text; the label's
 * text is not copied.
 */
#include "GameKit/WidgetCopies.h"

#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"

namespace GameKit
{

using namespace Kestovar;

// A new label laid out as the prototype: place, size, scale, layer, font,
// colours, background, paddings and alignment.
Widget_Label* copyLabel(const Widget_Label& p, int id)
{
    auto* l = new Widget_Label(id, p.getLocalPosition(), p.mBaseSize);
    l->setLocalScale(p.getLocalScale());
    l->setLayer(p.getLayer());
    // An unnamed font, or the one the new label already has, needs no call. The text scales are
    // assigned further down, so the template's values are the ones that stay.
    if (!p.mFontName.empty() && p.mFontName != l->mFontName)
    {
        l->setFont(p.mFontName);
    }
    l->mOrientation = p.mOrientation;
    l->mBGTexture = p.mBGTexture;
    l->mBGTexRect = p.mBGTexRect;
    l->mTile = p.mTile;
    l->mTileAnimation = p.mTileAnimation;
    l->mBGColor = p.mBGColor;
    l->mTextColor = p.mTextColor;
    l->mPaddingLeft = p.mPaddingLeft;
    l->mPaddingRight = p.mPaddingRight;
    l->mPaddingTop = p.mPaddingTop;
    l->mPaddingBottom = p.mPaddingBottom;
    l->mTextScale = p.mTextScale;
    l->mCurrentTextScale = p.mCurrentTextScale;
    l->mVAlign = p.mVAlign;
    l->mHAlign = p.mHAlign;
    l->mEnabled = p.mEnabled;
    return l;
}

Widget_PushButton* copyButton(const Widget_PushButton& p, int id)
{
    auto* b = new Widget_PushButton(id, p.getLocalPosition(), p.mBaseSize, p.mNormalTexture, p.mReactOnDown);
    b->setLocalScale(p.getLocalScale());
    b->setLayer(p.getLayer());
    if (!p.mFontName.empty())
    {
        b->setFont(p.mFontName);
    }
    b->mOrientation = p.mOrientation;
    if (p.mHilightTexture)
    {
        b->setHilightTexture(p.mHilightTexture);
    }
    b->mTile = p.mTile;
    b->mNormalColor = p.mNormalColor;
    b->mTextOffset = p.mTextOffset;
    b->mHilightTextOffset = p.mHilightTextOffset;
    b->mEdgePaddingH = p.mEdgePaddingH;
    b->mEdgePaddingV = p.mEdgePaddingV;
    b->mTextScale = p.mTextScale;
    b->mText = p.mText;
    b->mTextColor = p.mTextColor;
    b->mTextHilightColor = p.mTextHilightColor;
    b->mDisabledColor = p.mDisabledColor;
    b->mDisabledTextColor = p.mDisabledTextColor;
    b->mHilightColor = p.mHilightColor;
    // Comes last, when font, text, paddings and text scale are already the template's; an earlier
    // call could only see the constructor's values.
    b->_resizeFont();
    return b;
}

} // namespace GameKit
