/*
 * Builds a scrolling column of food items from the player database and animates those that are
 * newly found. The enter method requests the layout and the pop-in curve separately; when the
 * layout is in, _finishedLoadingWidgets notes the template positions, reads the items, builds each
 * row and ends with _layoutScroll. Building a row collects new items in mPopWidgetIDs, and update
 * later pops them in once any glide is over and the curve has loaded. Tapping an item opens a
 * dialogue and sets mInputLocked, which stays set until the screen regains the top.
 */
#include "Screens/Screen_FoodPyramid.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/GallerySupport.h"
#include "Screens/MenuSupport.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Math/CurveManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/Random.h"
#include "Utilities/StringHelper.h"

namespace Ondrel
{

using namespace Kestovar;

namespace
{

constexpr int SOUND_POP = 130;
constexpr int DIALOGUE_FOOD = 9;
const char* const POP_CURVE = "/Curves/one_to_one_bounce_fade.xml";

// The three kinds of decoration: first id, horizontal and vertical ranges
// (fractions of half the row's size).
struct DecorationKind
{
    int firstId;
    float xLow, xHigh, yLow, yHigh;
};
// The ranges are mirrored at random to either side of the row's centre, so the first kind gathers
// around the middle, the second near the four corners and the third towards the left and right
// ends.
const DecorationKind DECORATION_KINDS[3] = {
    {600, 0.0f, 0.4f, 0.0f, 0.5f},
    {700, 0.65f, 0.775f, 0.65f, 0.775f},
    {800, 0.75f, 0.815f, 0.0f, 0.75f},
};

// The size a widget has once its world scale is applied. New widgets take it as their base size
// and so match a scaled template without copying its scale.
Vector2 drawnBase(const Widget* widget)
{
    return widget->mBaseSize * widget->getWorldScale();
}

} // namespace

Screen_FoodPyramid::Screen_FoodPyramid() : OndrelScreen(ST_FoodPyramid)
{
    mWidgetMgr->mMultiTouch = true;
}

Screen_FoodPyramid::~Screen_FoodPyramid() = default;

// Keeps the sum of the two factors at 2, so the item grows taller as it gets narrower: v = 0 gives
// (0.65, 1.35), v = 1 the natural (1, 1) and v = 2 gives (1.35, 0.65).
Vector2 Screen_FoodPyramid::popScale(float v)
{
    return Vector2(0.65f + 0.35f * v, 0.65f + 0.35f * (2.0f - v));
}

// The id is only stored here and is read when _layoutScroll runs, so it has to be set before the
// layout has finished loading.
void Screen_FoodPyramid::loadPropertyList(const PropertyList& properties)
{
    if (properties.keyExists("MoveToWidget"))
    {
        mMoveToWidget = properties["MoveToWidget"].asInt();
    }
}

void Screen_FoodPyramid::enter()
{
    MenuSupport::sendPageView("screen_food_pyramid");
    GameSettings::currentStoryline = OndrelConstants::ST_VEXLEY;
    _buildUI();
    Gallery::playMenuMusic(true);
    // The curve and the layout are loaded independently; mPopCurveLoaded tells update when
    // mPopCurve may be evaluated.
    requestCurve(&mPopCurve, POP_CURVE, &Screen_FoodPyramid::_curveLoadCallback);
    MenuSupport::sendShowAd(ST_FoodPyramid);
}

void Screen_FoodPyramid::_buildUI()
{
    loadLayout("/Data/SN_FoodPyramid.xml", &Screen_FoodPyramid::_finishedLoadingWidgets);
}

void Screen_FoodPyramid::_curveLoadCallback(void* data)
{
    const auto* loaded = static_cast<const CurveManager::CurveLoadedCallbackParameters*>(data);
    if (loaded != nullptr && loaded->success && loaded->name == POP_CURVE)
    {
        mPopCurveLoaded = true;
    }
}

void Screen_FoodPyramid::_finishedLoadingWidgets(void* data)
{
    // The data points to a success flag; with none, or with false, no rows are built.
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    const Widget* anchor = widget(W_ROW_ODD);
    const Widget* first = widget(W_ROW_EVEN);
    // _buildRow reads the item template without testing it for null, and the positions of rows 0
    // and 1 are the base for placing the others, so nothing is built when one of the three is
    // absent.
    if (anchor == nullptr || first == nullptr || widget(W_ITEM) == nullptr)
    {
        Logger::printf("ZQJ", Logger::Error, "The food pyramid's layout lacks its first rows.\n");
        return;
    }
    // Row 1 anchors the vertical spacing, while row 0 is the origin from which the offsets of
    // labels, names and items are measured.
    mRowAnchor = anchor->getWorldPosition();
    mFirstRow = first->getWorldPosition();
    if (const Widget* label = widget(W_ROW_LABEL))
    {
        mLabelPlace = label->getWorldPosition();
    }
    if (const Widget* name = widget(W_GROUP_NAME))
    {
        mGroupPlace = name->getWorldPosition();
    }
    // All items are copied out before the rows are built, because _buildRow writes HasViewed to
    // the same table and must judge each item by its state before this visit.
    std::vector<Item> items;
    DatabaseIterator row(PlayerDatabase::KEY, "Basename, GroupName, Unlocked, HasViewed", PlayerDatabase::FOOD_INFO);
    while (row.next())
    {
        items.push_back(
            {row.getStringAtIndex(0), row.getStringAtIndex(1), row.getBoolAtIndex(2), row.getBoolAtIndex(3)});
    }
    // Integer division drops an incomplete last row: 20 items give 6 rows and leave 2 out. The cap
    // also keeps the ids apart, since row 32 ends at item id 498 and one more row would run into
    // the group backgrounds at 500.
    const int full = static_cast<int>(items.size() / 3);
    mRows = std::min(full, MAX_ROWS);
    if (mRows * 3 != static_cast<int>(items.size()))
    {
        Logger::printf("ZQJ", Logger::Warn, "The food pyramid shows %d of %d items (rows of three, at most %d rows).\n",
                       3 * mRows, static_cast<int>(items.size()), MAX_ROWS);
    }
    // Becomes the highest widget id among the new items, which is the one furthest down; -1 means
    // there are none.
    int newest = -1;
    for (int r = 0; r < mRows; ++r)
    {
        _buildRow(r, items, newest);
    }
    _layoutScroll(newest);
}

void Screen_FoodPyramid::_buildRow(int r, const std::vector<Item>& items, int& newest)
{
    // Rows that the layout already holds are used as they are, and the others are made from the
    // template of the same parity.
    auto* row = widgetAs<Widget_Label>(W_ROW_EVEN + r);
    if (row == nullptr)
    {
        const auto* model = widgetAs<Widget_Label>(r % 2 == 1 ? W_ROW_ODD : W_ROW_EVEN);
        const Vector2 size = model != nullptr ? drawnBase(model) : Vector2(0.0f, 0.0f);
        // Row 1 sits exactly on the anchor and each later row one step further: with a height of
        // 65, row 4 is placed 3 * 64 = 192 below it. The foot moves by the same step for each row
        // made, so it stays under the last one.
        row = new Widget_Label(W_ROW_EVEN + r,
                               Vector2(mRowAnchor.x, mRowAnchor.y + static_cast<float>(r - 1) * (size.y - 1.0f)), size,
                               model != nullptr ? model->mBGTexture : SharedPtr<Texture>());
        if (model != nullptr)
        {
            row->setLayer(model->getLayer());
        }
        mWidgetMgr->addWidget(row, 1);
        // Consecutive rows overlap by one point.
        if (Widget* foot = widget(W_FOOT))
        {
            foot->applyPositionOffset(Vector2(0.0f, size.y - 1.0f));
        }
    }
    const Vector2 at = row->getWorldPosition();
    if (widget(W_ROW_LABEL + r) == nullptr)
    {
        if (const auto* model = widgetAs<Widget_Label>(W_ROW_LABEL))
        {
            // The label keeps the distance from its row that the template has from row 0; the
            // group name below is placed in the same way.
            auto* label =
                new Widget_Label(W_ROW_LABEL + r, at + (mLabelPlace - mFirstRow), drawnBase(model), model->mBGTexture);
            label->setLayer(model->getLayer());
            mWidgetMgr->addWidget(label, 1);
        }
    }
    if (widget(W_GROUP_NAME + r) == nullptr)
    {
        if (const auto* model = widgetAs<Widget_Label>(W_GROUP_NAME))
        {
            const Vector2 place = at + (mGroupPlace - mFirstRow);
            auto* name = new Widget_Label(W_GROUP_NAME + r, place, drawnBase(model));
            name->setFont("normal");
            name->mTextColor = model->mTextColor;
            name->setLayer(model->getLayer());
            mWidgetMgr->addWidget(name, 1);
            const auto* backModel = widgetAs<Widget_Label>(W_GROUP_BACK);
            if (backModel != nullptr && widget(W_GROUP_BACK + r) == nullptr)
            {
                // Takes its texture and layer from the background template but its place and size
                // from the name, so the two cover the same area.
                auto* back = new Widget_Label(W_GROUP_BACK + r, place, drawnBase(model), backModel->mBGTexture);
                back->setLayer(backModel->getLayer());
                mWidgetMgr->addWidget(back, 2);
            }
        }
    }
    // The index of the row's first item, whose group name stands for all three. It is in range
    // because only full rows are built.
    const auto r3 = static_cast<std::size_t>(3 * r);
    if (auto* name = widgetAs<Widget_Label>(W_GROUP_NAME + r))
    {
        name->setText(TextManager::getString(items[r3].groupName));
    }

    const auto* model = widgetAs<Widget_PushButton>(W_ITEM);
    for (int k = 0; k < 3; ++k)
    {
        const int i = 3 * r + k;
        const Item& item = items[r3 + static_cast<std::size_t>(k)];
        auto* button = widgetAs<Widget_PushButton>(W_ITEM + i);
        if (button == nullptr)
        {
            // Items 400 to 402 give the three columns, so a new item lies as far from its row as
            // the one in the same column lies from row 0.
            const Widget* place = widget(W_ITEM + k);
            const Vector2 offset = place != nullptr ? place->getWorldPosition() - mFirstRow : Vector2(0.0f, 0.0f);
            button = new Widget_PushButton(W_ITEM + i, at + offset, drawnBase(model), SharedPtr<Texture>(),
                                           model->mReactOnDown);
            mWidgetMgr->addWidget(button, 1);
        }
        button->setBaseSize(drawnBase(model));
        button->mDisabledColor = model->mDisabledColor;
        button->setLayer(model->getLayer());
        const std::string picture = "/Textures/" + item.basename + ".png";
        if (item.unlocked)
        {
            // Only found items get an entry; handleEvent looks the picture up here for the
            // dialogue.
            mFoodImages[i] = picture;
        }
        MenuSupport::setButtonTexture(button, item.unlocked ? picture : "/Textures/" + item.basename + "_outline.png");
        // A locked item is disabled behind its outline, a found and viewed one is left as it is,
        // and a new one is darkened and disabled until update pops it in.
        if (!item.unlocked)
        {
            button->setEnabled(false);
        }
        else if (!item.viewed)
        {
            // Marked at once and not when the pop-in ends, so the item counts as seen on the next
            // visit even if the player leaves early.
            PlayerDatabase::execute("UPDATE FoodInfo SET HasViewed=1 WHERE Basename=?", {item.basename});
            mPopWidgetIDs.push_back(W_ITEM + i);
            button->setEnabled(false);
            button->mDisabledColor = Color(25, 25, 25, 255);
            newest = std::max(newest, W_ITEM + i);
        }
    }
    for (int d = 0; d < 3; ++d)
    {
        _decorate(row);
    }
}

// Places one decoration on the row, reusing a layout widget with the chosen id or making one from
// a template.
void Screen_FoodPyramid::_decorate(Widget* row)
{
    Random& random = Random::global();
    const int draw = random.next() % 5;
    // Draws 0 to 2 give kind 0, 3 gives kind 1 and 4 gives kind 2, so the first kind comes up
    // three times in five.
    const int kind = draw <= 2 ? 0 : draw - 2;
    // Each kind counts its own ids. With 33 rows of three decorations a counter reaches 98 at
    // most, so the first kind ends at 698, short of the next kind's 700, and the last kind stays
    // within LAST_CONTENT_ID.
    const int id = DECORATION_KINDS[kind].firstId + mDecorations[kind]++;
    Widget* decoration = widget(id);
    if (decoration == nullptr)
    {
        // The remainder picks one of the three templates: 700 % 3 = 1 uses 601 and 800 % 3 = 2
        // uses 602.
        const auto* model = widgetAs<Widget_Label>(W_DECORATION + id % 3);
        if (model == nullptr)
        {
            // Uses up the three numbers that the rest of the method would have drawn, so the
            // random sequence advances equally whether or not a template exists.
            random.next();
            random.next();
            random.next();
            return;
        }
        auto* label = new Widget_Label(id, Vector2(0.0f, 0.0f), drawnBase(model), model->mBGTexture);
        label->setLayer(model->getLayer());
        mWidgetMgr->addWidget(label, 2);
        decoration = label;
    }
    // A fraction from 0 to 1 with both ends possible. The same value serves x and y, so the two
    // move together through their ranges: for the third kind, 0.5 gives 0.7825 and 0.375.
    const float f = static_cast<float>(random.next() % 10001) * 0.0001f;
    const DecorationKind& range = DECORATION_KINDS[kind];
    const Vector2 half = drawnBase(row) * 0.5f;
    float x = (range.xLow + (range.xHigh - range.xLow) * f) * half.x;
    float y = (range.yLow + (range.yHigh - range.yLow) * f) * half.y;
    if (random.next() % 2 == 0)
    {
        x = -x;
    }
    if (random.next() % 2 == 0)
    {
        y = -y;
    }
    decoration->setLocalPosition(row->getWorldPosition() + Vector2(x, y));
    decoration->mVisible = true;
}

void Screen_FoodPyramid::_layoutScroll(int newest)
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    auto* group = widgetAs<Widget_Group>(W_CONTENT);
    const Widget* topPiece = widget(W_TOP_PIECE);
    const float top = topPiece != nullptr ? topPiece->getWorldPosition().y : 0.0f;
    // Gathers the content ids into the group. The tiled background is held back by the filter
    // because placeContent handles it, and the back button's id 0 lies below the range, so it does
    // not scroll along.
    const float lowest = Gallery::addToGroup(*mWidgetMgr, group, W_BACKGROUND, LAST_CONTENT_ID,
                                             [](int id) { return id > W_BACKGROUND; });
    const Gallery::Content c = Gallery::content(top, lowest, screen.y);
    Gallery::placeContent(group, widgetAs<Widget_Label>(W_BACKGROUND), c.centre, c.height, 1.6f);
    if (group != nullptr)
    {
        // The top piece has an id beyond the gathered range and has to be added by itself.
        group->addWidget(widget(W_TOP_PIECE));
    }
    Widget_ScrollableGroup* scroller = Gallery::makeScroller(*mWidgetMgr, W_SCROLLER, group);
    // A glide starts only for a newest id of 407 or more; the -1 of a visit without new items
    // never reaches that.
    if (newest > LAST_NEAR_TOP_ITEM)
    {
        scroller->dollyTo(newest, 2.0f);
    }
    // A requested widget is snapped to only if it exists, and -1 means that none was requested.
    if (mMoveToWidget != -1 && widget(mMoveToWidget) != nullptr)
    {
        scroller->snapTo(mMoveToWidget);
    }
    if (!mPopWidgetIDs.empty())
    {
        mPopTimer = POP_SECONDS;
        mPopStarting = true;
    }
}

void Screen_FoodPyramid::update(float elapsedSeconds, bool isTopScreen)
{
    (void)isTopScreen;
    // The widgets are updated first, so the glide tested below is in its state for this frame.
    mWidgetMgr->update(elapsedSeconds);
    if (mPopWidgetIDs.empty())
    {
        return;
    }
    const auto* scroller = widgetAs<Widget_ScrollableGroup>(W_SCROLLER);
    // The pop-in timer stands still while the scroller glides, so the items do not pop before they
    // are in view; -1 marks a scroller at rest.
    if (scroller != nullptr && scroller->mDollyTime != -1.0f)
    {
        return;
    }
    mPopTimer -= elapsedSeconds;
    if (mPopTimer <= 0.0f)
    {
        mPopWidgetIDs.clear();
        return;
    }
    // The timer starts at 1.5625 and the motion at 1.25, which leaves a pause of 0.3125 seconds
    // first.
    if (mPopTimer >= POP_RUN_SECONDS || !mPopCurveLoaded)
    {
        return;
    }
    // Maps the 1.25 seconds of the run onto curve positions 0 to 1: with 0.625 seconds left, (1.25
    // - 0.625) * 0.8 = 0.5.
    const float v = mPopCurve->evaluate((POP_RUN_SECONDS - mPopTimer) * 0.8f);
    const Vector2 scale = popScale(v);
    for (int id : mPopWidgetIDs)
    {
        if (Widget* item = widget(id))
        {
            if (mPopStarting)
            {
                item->setEnabled(true);
            }
            item->setLocalScale(scale);
        }
    }
    // Cleared after the loop so that every new item is enabled in the same frame, and the sound
    // plays once for all of them together.
    if (mPopStarting)
    {
        mPopStarting = false;
        SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_POP, 1.0f, 1.0f);
    }
}

void Screen_FoodPyramid::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    (void)result;
    (void)widget;
    if (widgetId == W_BACK)
    {
        backKeyPressed();
    }
    else if (widgetId == W_PANTRY)
    {
        GameSettings::goPlayLevel("/Levels/S3_PANTRY_LEVEL", -1, {});
    }
    else if (widgetId >= W_ITEM && widgetId <= LAST_ITEM_ID && !mInputLocked)
    {
        const int i = widgetId - W_ITEM;
        // Descriptions are numbered by the item's position in the database listing, so widget 407
        // reads FOOD_DESCRIPTION_7 and a change in the row order would pair items with the wrong
        // texts.
        const std::string key = "FOOD_DESCRIPTION_" + std::to_string(i);
        const std::string description = TextManager::getString(key);
        PropertyList quoted;
        // The description is inserted into the FOOD_QUOTATION text under the key "s".
        quoted.setValueForKey("s", Property(description));
        PropertyList dialogue;
        dialogue.setValueForKey("DialogueType", Property(0));
        dialogue.setValueForKey("Header", Property(TextManager::getString("VEXLEY_CULINARY")));
        dialogue.setValueForKey("Body",
                                Property(StringHelper::formatString(TextManager::getString("FOOD_QUOTATION"), quoted)));
        const auto image = mFoodImages.find(i);
        // An item without a recorded picture passes an empty image name.
        dialogue.setValueForKey("Image", Property(image != mFoodImages.end() ? image->second : std::string()));
        dialogue.setValueForKey("ID", Property(DIALOGUE_FOOD));
        dialogue.setValueForKey("TextScale", Property(1.4f));
        pushDialogue(dialogue);
        PropertyList event;
        event.setValueForKey("Event", Property("navigation_action"));
        event.setValueForKey("button_pressed", Property(description));
        event.setValueForKey("from_location", Property("screen_food_pyramid"));
        event.setValueForKey("target_url", Property("NULL"));
        sendMessage(MID_AnalyticsEvent, event);
        // Keeps further taps from stacking dialogues on top of this one; regainedTop releases it.
        mInputLocked = true;
    }
}

// Serves both the back key and the on-screen back button, which handleEvent sends here.
void Screen_FoodPyramid::backKeyPressed()
{
    Gallery::leave(mLeaving, ST_WorldSelect);
}

} // namespace Ondrel
