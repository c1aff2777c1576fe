// The sibling scroll group's layout: the widgets of a split page or a
// scrolling list of tabs, placed and sized from the screen's settings, and
// their tab order.

#include "Screens/Screen_ScrollGroup.h"

#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "World/ZC.h"

#include "GameKit/SelectRules.h"
#include "GameKit/WidgetMeasures.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>

namespace Zorrit
{

using namespace Kestovar;
using GameKit::worldHeight;

// The vector is written by the list branch alone, and there only when the item templates 5000 and
// 1500 both exist, so callers should give it a usable value first.
void Screen_ScrollGroup::_setupWidgets(int tabCount, Vector2& out)
{
    if (mSplitMode)
    {
        _setupSplit();
    }
    else
    {
        _setupList(tabCount, out);
    }
}

// Sets the opening's first frame: the bar pieces are gathered at the pressed button, with the copy
// dressed to look like it. Positions are recorded first, then the copy and the top piece are
// sized, and last the whole set is shifted, since the shift is measured from the copy's layout
// position.
void Screen_ScrollGroup::_setupSplit()
{
    mTransitions.clear();
    auto enter = [this](int first, int last, int type) {
        for (int id = first; id <= last; ++id)
        {
            if (Widget* w = widget(id))
            {
                // Start and end are equal at first, so a piece does not move in the first stage
                // unless the loop at the end changes its end position.
                mTransitions[w] = TransitionInfo{type, w->getLocalPosition(), w->getLocalPosition()};
            }
        }
    };
    enter(W_PRESSED_COPY, W_BOTTOM_LAST, TT_BottomBar);
    enter(W_TOP_FIRST, W_TOP_LAST, TT_TopBar);
    enter(W_PANEL, W_PANEL, TT_Panel);

    Widget* pressed = getPressedWidget();
    auto* copy = widgetAs<Widget_Label>(W_PRESSED_COPY);
    auto* top = widgetAs<Widget_Label>(W_TOP_FIRST);
    if (pressed == nullptr || copy == nullptr || top == nullptr)
    {
        // Without a pressed button the pieces keep their layout places, and the bars still slide
        // by the span from the screen centre that enter stored.
        return;
    }
    // The copy takes the button's place on screen; exit makes the button visible again.
    pressed->mVisible = false;
    const Vector2 pressedSize = pressed->mBaseSize;
    copy->setBaseSize(pressedSize);
    if (top->mBaseSize.x > 0.0f)
    {
        // Takes the button's width, scales the height in proportion and halves it: a 200 x 100
        // piece under a 300 wide button becomes 300 x 75. The test above keeps a zero width out of
        // the division.
        top->setBaseSize(Vector2(pressedSize.x, top->mBaseSize.y * pressedSize.x / top->mBaseSize.x * 0.5f));
    }
    // Lines up the upper edges of the top piece and the copy, using the sizes just set. A copy
    // centred at 100 and 60 high has its top at 70, so a 30 high top piece is centred at 85.
    const float copyTop = copy->getLocalPosition().y - worldHeight(copy) * 0.5f;
    top->setLocalPosition(Vector2(copy->getLocalPosition().x, copyTop + worldHeight(top) * 0.5f));
    top->_setTextTopLeft();

    if (auto* button = dynamic_cast<Widget_PushButton*>(pressed))
    {
        copy->setBGTexture(button->mNormalTexture);
        copy->setFont(button->mFontName);
        copy->setText(button->mText);
        copy->mTextColor = button->mTextColor;
        copy->mTextScale = button->mTextScale;
        // For a button the current scale starts from its plain text scale; a label below hands
        // over its own current scale.
        copy->mCurrentTextScale = button->mTextScale;
    }
    else if (auto* label = dynamic_cast<Widget_Label*>(pressed))
    {
        copy->setBGTexture(label->mBGTexture);
        copy->setFont(label->mFontName);
        copy->setText(label->mText);
        copy->mTextColor = label->mTextColor;
        copy->mTextScale = label->mTextScale;
        copy->mCurrentTextScale = label->mCurrentTextScale;
    }
    copy->_setTextTopLeft();

    const Vector2 pressedPos = pressed->getWorldPosition();
    // The vertical distance from the copy to the button: a copy at 900 and a button at 400 give
    // -500, and the start point of both bars lands at the button's height.
    const float d = pressedPos.y - copy->getLocalPosition().y;
    mSplitStartA = Vector2(copy->getLocalPosition().x, copy->getLocalPosition().y + d);
    mSplitStartB = mSplitStartA;
    // First brings each piece to the button's height, then pulls it sideways to the button's x.
    // The end keeps the y of the start, so the second offset is purely horizontal. With the button
    // at x 300, a piece from x 700 moves by -400, and _moveBars returns those 400 during the first
    // opening stage.
    for (auto& [w, info] : mTransitions)
    {
        w->applyPositionOffset(Vector2(0.0f, d));
        info.to.x = pressedPos.x;
        w->applyPositionOffset(info.to - info.from);
    }
}

// Arranges the list layout around the canvas, which the borders, tabs and backdrop are measured
// from, then makes the widgets of each tab from the templates. Without a canvas it stops before
// making any of them. mTabTitles and mTileSpeed are read here, so a subclass has to fill them
// before calling _setupWidgets.
void Screen_ScrollGroup::_setupList(int tabCount, Vector2& out)
{
    Widget* canvas = widget(W_CANVAS);
    if (canvas == nullptr)
    {
        Logger::printf("Zorrit", Logger::Error, "[Screen_ScrollGroup] the list layout has no canvas 200\n");
        return;
    }
    const Vector2 canvasPos = canvas->getLocalPosition();
    const Vector2 canvasSize = canvas->mBaseSize;

    // Borders around the canvas and their caps.
    Widget* left = widget(W_BORDER_V_LEFT);
    // The left border's width is the thickness of all four borders; without that border it is 0.
    const float borderWidth = left != nullptr ? left->mBaseSize.x : 0.0f;
    for (int id : {W_BORDER_V_LEFT, W_BORDER_V_RIGHT})
    {
        if (Widget* w = widget(id))
        {
            w->setBaseSize(Vector2(borderWidth, canvasSize.y));
        }
    }
    for (int id : {W_BORDER_H_TOP, W_BORDER_H_BOTTOM})
    {
        if (Widget* w = widget(id))
        {
            w->setBaseSize(Vector2(canvasSize.x, borderWidth));
        }
    }
    Widget* bottomBorder = widget(W_BORDER_H_BOTTOM);
    Widget* bottomCap = widget(W_CAP_BOTTOM);
    if (bottomBorder != nullptr && bottomCap != nullptr)
    {
        // Sits the cap directly on top of the border: a 10 high border at 800 and a 30 high cap
        // put the cap at 780. The position is set before the height is negated below, so it is
        // measured with the layout's own height.
        bottomCap->setLocalPosition(bottomBorder->getLocalPosition() -
                                    Vector2(0.0f, (worldHeight(bottomBorder) + worldHeight(bottomCap)) * 0.5f));
        bottomCap->setBaseSize(Vector2(bottomCap->mBaseSize.x, -bottomCap->mBaseSize.y));
    }
    Widget* topBorder = widget(W_BORDER_H_TOP);
    Widget* topCap = widget(W_CAP_TOP);
    if (topBorder != nullptr && topCap != nullptr)
    {
        const float h210 = worldHeight(topBorder);
        const float h220 = worldHeight(topCap);
        // Below a visible border the cap touches its lower edge; with a hidden border it moves up
        // to share the border's upper edge. For a 10 high border at 100 and a 30 high cap that is
        // 120 or 110.
        const float y = topBorder->mVisible ? topBorder->getLocalPosition().y + (h210 + h220) * 0.5f
                                            : topBorder->getLocalPosition().y + (h220 - h210) * 0.5f;
        topCap->setLocalPosition(Vector2(topBorder->getLocalPosition().x, y));
    }

    // The tab templates, flush with the canvas's left edge over its top.
    Widget* tab = widget(W_TAB_TEMPLATE);
    if (tab != nullptr)
    {
        const Vector2 was = tab->getLocalPosition();
        // The factor 0.475 instead of 0.5 lets the tab overlap the canvas by a fortieth of its
        // height: a 100 high tab over a canvas top at 200 is centred at 152.5 and ends at 202.5.
        tab->setLocalPosition(Vector2(canvasPos.x - canvasSize.x * 0.5f + tab->mBaseSize.x * 0.5f,
                                      canvasPos.y - canvasSize.y * 0.5f - 0.475f * tab->mBaseSize.y));
        if (Widget* label = widget(W_TAB_LABEL_TEMPLATE))
        {
            // Moves the label template by the same amount, so it keeps its place on the tab.
            label->applyPositionOffset(tab->getLocalPosition() - was);
        }
    }
    if (auto* colour = widgetAs<Widget_Label>(W_ARROW_COLOUR))
    {
        // Read now because _readyTransition later makes the labels from id 100 up transparent,
        // this one included.
        mArrowColor = colour->mBGColor;
    }

    // The tiled backdrop around the canvas, running on without a seam.
    auto* above = widgetAs<Widget_Label>(W_STRIP_ABOVE);
    auto* beside = widgetAs<Widget_Label>(W_STRIP_BESIDE);
    auto* below = widgetAs<Widget_Label>(W_STRIP_BELOW);
    if (above != nullptr && beside != nullptr && below != nullptr)
    {
        // The three strips share the screen's height without gaps. On a screen 1000 high with a
        // 600 high canvas centred at 500, the edges are 200 and 800: the upper strip is 200 high
        // at 100, the middle one 600 at 500 and the lower one 200 at 900.
        const float topEdge = canvasPos.y - canvasSize.y * 0.5f;
        const float bottomEdge = canvasPos.y + canvasSize.y * 0.5f;
        const float screenHeight = ScreenCoord::sScreenSize.y;
        const float width = above->mBaseSize.x;
        const float x = above->getLocalPosition().x;
        above->setBaseSize(Vector2(width, topEdge));
        above->setLocalPosition(Vector2(x, topEdge * 0.5f));
        beside->setBaseSize(Vector2(width, canvasSize.y));
        beside->setLocalPosition(Vector2(x, canvasPos.y));
        below->setBaseSize(Vector2(width, screenHeight - bottomEdge));
        below->setLocalPosition(Vector2(x, screenHeight - (screenHeight - bottomEdge) * 0.5f));
        for (auto [overlay, strip] : {std::pair{W_OVERLAY_ABOVE, above}, std::pair{W_OVERLAY_BELOW, below}})
        {
            if (Widget* w = widget(overlay))
            {
                w->setLocalPosition(strip->getLocalPosition());
                w->setBaseSize(strip->mBaseSize);
            }
        }
        for (Widget_Label* strip : {above, beside, below})
        {
            strip->setTile(Vector2(1.5f, 0.0f), 1.0f);
        }
        above->setTileOffset(Vector2(0.0f, 0.0f));
        // The offsets add up down the screen: if above yields 0.4 and beside 0.7, beside starts at
        // 0.4 and below at 1.1. The same animation speed for all three then keeps them in step.
        const float y1 = above->getTileOffsetBySize().y;
        beside->setTileOffset(Vector2(0.0f, y1));
        below->setTileOffset(Vector2(0.0f, y1 + beside->getTileOffsetBySize().y));
        for (Widget_Label* strip : {above, beside, below})
        {
            strip->setTileAnimation(mTileSpeed);
        }
    }

    // Per tab: the page group, the tab button and label, the two arrows.
    auto* page = widgetAs<Widget_Group>(W_PAGE_TEMPLATE);
    auto* tabButton = widgetAs<Widget_PushButton>(W_TAB_TEMPLATE);
    auto* tabLabel = widgetAs<Widget_Label>(W_TAB_LABEL_TEMPLATE);
    auto* arrowUp = widgetAs<Widget_Label>(W_ARROW_UP_TEMPLATE);
    auto* arrowDown = widgetAs<Widget_Label>(W_ARROW_DOWN_TEMPLATE);
    // New ids are the template id plus 1 + i. At most 49 tabs fit: a fiftieth button would get id
    // 750, the label template, and its up arrow 850, the down arrow template.
    for (int i = 0; i < tabCount; ++i)
    {
        if (page != nullptr)
        {
            auto* group = new Widget_Group(W_PAGE_TEMPLATE + 1 + i, page->getLocalPosition(), page->mBaseSize);
            group->setLayer(page->getLayer());
            mWidgetMgr->addWidget(group, 0);
        }
        const Vector2 step(tabButton != nullptr ? tabButton->mBaseSize.x : 0.0f, 0.0f);
        if (tabButton != nullptr)
        {
            // A tab without a title gets an empty one instead of a read past the end of the list.
            const std::string title = i < static_cast<int>(mTabTitles.size()) ? mTabTitles[i] : std::string();
            if (Widget_PushButton* b = ScreenSettings::copyAndFormatButton(tabButton, W_TAB_TEMPLATE + 1 + i, i, step,
                                                                           title, "", "", false, true))
            {
                b->setLayer(tabButton->getLayer());
                mWidgetMgr->addWidget(b, 0);
            }
        }
        if (tabLabel != nullptr)
        {
            if (Widget_Label* l = ScreenSettings::copyAndFormatLabel(tabLabel, W_TAB_LABEL_TEMPLATE + 1 + i, i, step,
                                                                     "", "", false, false, true))
            {
                l->mVisible = false;
                l->setLayer(tabLabel->getLayer());
                mWidgetMgr->addWidget(l, 1);
            }
        }
        for (auto [templ, base] :
             {std::pair{arrowUp, W_ARROW_UP_TEMPLATE}, std::pair{arrowDown, W_ARROW_DOWN_TEMPLATE}})
        {
            if (templ == nullptr)
            {
                continue;
            }
            // Index 0 and a zero step, unlike the tabs: the arrows of all tabs share one place,
            // and only those of the selected tab are shown.
            if (Widget_Label* a =
                    ScreenSettings::copyAndFormatLabel(templ, base + 1 + i, 0, Vector2(), "", "", false, false, true))
            {
                a->setLayer(templ->getLayer());
                mWidgetMgr->addWidget(a, 1);
            }
        }
    }

    Widget* large = widget(W_ITEM_LARGE);
    Widget* small = widget(W_ITEM_SMALL);
    if (large != nullptr && small != nullptr)
    {
        // The distance from the small item to a second small one placed right below the large one,
        // plus a tenth. With the small item at 100 and 40 high, and the large one at 180 and 80
        // high, that is (180 + 40 + 20 - 100) x 1.1 = 154.
        out = Vector2(0.0f, (large->getLocalPosition().y + worldHeight(large) * 0.5f + worldHeight(small) * 0.5f -
                             small->getLocalPosition().y) *
                                1.1f);
    }
}

// Builds the pages once the subclass has made its items, with tabOf naming the tab index of each
// item. For each page it first measures the items, then sizes the group, then attaches them and
// adds a viewport. An item whose index is not below tabCount, or is negative, lands on no page.
// The templates are hidden, not removed, so they can still be looked up by id.
void Screen_ScrollGroup::_finalizeWidgets(int tabCount, const std::map<Widget*, int>& tabOf)
{
    for (int id : {W_PAGE_TEMPLATE, W_TAB_LABEL_TEMPLATE, W_TAB_TEMPLATE, 1000, 1500, 2000, 3000, 4000, 5000, 6000,
                   W_ARROW_UP_TEMPLATE, W_ARROW_DOWN_TEMPLATE})
    {
        if (Widget* w = widget(id))
        {
            w->mVisible = false;
        }
    }
    Widget* canvas = widget(W_CANVAS);
    if (canvas == nullptr)
    {
        return;
    }
    const Vector2 canvasPos = canvas->getLocalPosition();
    const float hc = worldHeight(canvas);
    for (int i = 0; i < tabCount; ++i)
    {
        auto* group = widgetAs<Widget_Group>(W_PAGE_TEMPLATE + 1 + i);
        if (group == nullptr)
        {
            continue;
        }
        // Starting from the canvas height keeps a short page from ending above it, while low
        // starts far below the expected items so that the first one replaces it.
        float high = hc;
        float low = 10000.0f;
        for (const auto& [w, tab] : tabOf)
        {
            if (tab != i)
            {
                continue;
            }
            const float y = w->getLocalPosition().y;
            const float h = worldHeight(w);
            high = std::max(high, y + h * 0.5f);
            low = std::min(low, y - h * 0.5f);
        }
        // Items reaching past the canvas height make the page scroll and add a tenth to its
        // height. With a 600 high canvas, items from 20 to 900 give a centre of 460 and a height
        // of 880 x 1.1 = 968; items from 20 to 400 give 310 and 580, without scrolling.
        const bool scrolls = high > hc;
        group->setLocalPosition(Vector2(canvasPos.x, (high + low) * 0.5f));
        group->setBaseSize(Vector2(canvas->mBaseSize.x, (high - low) * (scrolls ? 1.1f : 1.0f)));
        for (const auto& [w, tab] : tabOf)
        {
            if (tab == i)
            {
                group->addWidget(w);
                // A widget of the layout is already held by the manager.
                if (w->mManager == nullptr)
                {
                    mWidgetMgr->addWidget(w, 2);
                }
            }
        }
        // As high as the canvas but as wide as the screen. Each page gets its own viewport at the
        // same place, which is why _updateTabs enables just the selected one.
        auto* viewport =
            new Widget_ScrollableGroup(W_VIEWPORT_BASE + 1 + i, canvasPos, Vector2(ScreenCoord::sScreenSize.x, hc));
        viewport->setGroup(group);
        // Movement is vertical only; a page that fits gets a zero mask and stays put.
        viewport->setDirectionMask(scrolls ? Vector2(0.0f, 1.0f) : Vector2(0.0f, 0.0f));
        viewport->snapTo(Vector2(0.0f, -1.0f));
        mWidgetMgr->addWidget(viewport, 0);
    }
    // Comes last, when the tab buttons and items are held by the manager that is passed in. The id
    // ranges stop just short of the templates 750 and 1500.
    ScreenSettings::setTextToSmallestScale(mWidgetMgr, W_TAB_TEMPLATE + 1, 749, -1);
    ScreenSettings::setTextToSmallestScale(mWidgetMgr, 1001, 1499, -1);
}

} // namespace Zorrit
