// The popup's layout once it has loaded: captions, scores, star displays, the
// collectible, the challenge text, the widgets' home positions; then the
// curves whose arrival starts the result sequence.

#include "Screens/Screen_Popup.h"

#include "Drawing/Textures.h"
#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/MenuSupport.h"
#include "World/GameConstants.h"

#include "Graphics/BitmapFont.h"
#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/WidgetHelper.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/Textures/TextureManager.h"
#include "Math/CurveManager.h"
#include "Text/TextManager.h"

#include <algorithm>
#include <string>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// These names serve both as the paths requested and as the keys _curveLoadCallback compares, so
// the two uses must stay the same string for an arrival to count.
constexpr const char* kEaseOut = "/Curves/ease_out.xml";
constexpr const char* kBounceFade = "/Curves/one_to_one_bounce_fade.xml";

std::string text(const char* key)
{
    return TextManager::getString(key);
}

} // namespace

// Lays the popup out in an order that matters: the helpers that move buttons and like widgets run
// before their home positions are stored, since _updateLeaving slides them from those homes.
// Lookups are tested for null, so a layout without some widget just skips that step.
void Screen_Popup::_finishedLoadingWidgets(void* data)
{
    // The record's first member is its success flag.
    if (data == nullptr || !*static_cast<const bool*>(data))
    {
        return;
    }
    const Vector2 s = ScreenCoord::sScreenSize;
    if (GameSettings::currentLevelPackName.empty())
    {
        if (Widget* next = widget(W_NEXT))
            next->setEnabled(false);
    }
    _setNextCaption();
    if (mPopupKind == KIND_MYSTERY)
    {
        _setUpMysteryStars();
    }
    if (Widget_Label* starsText = label(W_STARS_TEXT))
    {
        starsText->setText("Stars: " + std::to_string(mStars));
    }
    if (const Widget* slot = widget(W_STAR_SLOT_FIRST))
    {
        const Vector2 scale = slot->getWorldScale();
        // The size on screen is the base size times the world scale: a base of 64 at scale 1.5
        // gives 96. It is read after _setUpMysteryStars, which may have given the slot another
        // base size.
        mStarIconSize = Vector2(slot->mBaseSize.x * scale.x, slot->mBaseSize.y * scale.y);
    }
    if (const Widget* stage = widget(W_STAGE))
    {
        mStageHome = stage->getLocalPosition();
    }
    if (const Widget* stage = widget(W_MYSTERY_STAGE))
    {
        // Records that the stage exists, which the home position alone can't tell, as zero is a
        // possible position.
        mHasMysteryStage = true;
        mMysteryStageHome = stage->getLocalPosition();
    }
    // Both calls may move widgets whose homes are read below; run later, they would leave stale
    // homes and the widgets would jump when the slide begins.
    _arrangeBonusRows();
    _arrangeWideLikeTexts();
    // Depends on four consecutive ids from W_REPLAY. The slots are used in _updateLeaving as 0 for
    // replay, 1 for next, 2 for level select and 3 for the collectible button.
    for (int i = 0; i < 4; ++i)
    {
        if (const Widget* button = widget(W_REPLAY + i))
            mButtonHome[i] = button->getLocalPosition();
    }
    if (mChallengeID >= 0)
    {
        if (const Widget* panel = widget(W_CHALLENGE_PANEL))
            mChallengePanelHome = panel->getLocalPosition();
        if (const Widget* button = widget(W_CHALLENGE_LEVEL_SELECT))
            mChallengeButtonHome = button->getLocalPosition();
    }
    if (const Widget* like = widget(W_LIKE))
        mLikeHome = like->getLocalPosition();
    if (const Widget* likeLabel = widget(W_LIKE_LABEL))
        mLikeLabelHome = likeLabel->getLocalPosition();
    // Must follow the loop that reads the homes. The level select button keeps its x and leaves
    // vertically, to one and a half screen heights.
    mButtonTarget = Vector2(mButtonHome[2].x, 1.5f * s.y);

    // The default also serves a star count that was never passed, such as the negative one of a
    // challenge.
    const char* title = "ZERO_STAR_WIN";
    if (mStars == 1)
        title = "ONE_STAR_WIN";
    else if (mStars == 2)
        title = "TWO_STAR_WIN";
    else if (mStars == 3)
        title = "THREE_STAR_WIN";
    if (mPopupKind == KIND_MYSTERY)
    {
        // Star type 2 is won only with all ten stars, so nine still give TRY_AGAIN; the other
        // types need mStars to be exactly 1. This replaces the title chosen above.
        const bool won = mStarType == 2 ? mMysteryStars == 10 : mStars == 1;
        title = won ? "THREE_STAR_WIN" : "TRY_AGAIN";
    }
    if (Widget_Label* titleLabel = label(W_TITLE))
    {
        titleLabel->setText(text(title));
    }
    _fillScores();
    _fillCollectible();
    _fillChallengeText();
    _alertNextPack();
    // The tile is known only once the pack's row has been read; until then
    // the layout's own backdrop stays.
    Widget_Label* backdrop = label(W_BACKDROP);
    if (backdrop && !mTileTextureName.empty())
    {
        backdrop->setBGTexture(texture("/Textures/" + mTileTextureName + ".jpg"));
    }
    // Needs a theme suffix and an ordinary popup; the other kinds keep the star pictures of their
    // layout. One texture is shared by the three labels.
    if (!GameSettings::themeSuffix.empty() && mPopupKind == KIND_ORDINARY)
    {
        const SharedPtr<Texture> star =
            texture("/Textures/" + GameSettings::appendDuckSuffix("LRS_DUCK_SUCCESS") + ".png");
        for (int id = W_STAR_FIRST; id < W_STAR_FIRST + 3; ++id)
        {
            if (Widget_Label* l = label(id))
                l->setBGTexture(star);
        }
    }
    if (mPopupKind == KIND_VEXLEY)
    {
        const Widget* sized = widget(W_VEXLEY_BACKDROP_FIRST + 1);
        Widget* top = widget(W_VEXLEY_BACKDROP_FIRST + 5);
        Widget* bottom = widget(W_VEXLEY_BACKDROP_FIRST + 6);
        // All three widgets are needed, as the height of one sizes the other two. The last gets
        // the same height with the opposite sign: 300 on one side, -300 on the other.
        if (sized != nullptr && top != nullptr && bottom != nullptr)
        {
            const float h = sized->mBaseSize.y * sized->getWorldScale().y;
            top->setBaseSize(Vector2(top->mBaseSize.x, h));
            bottom->setBaseSize(Vector2(bottom->mBaseSize.x, -h));
        }
    }
    // A pack name of one character counts as no name, so at least two are needed, and a challenge
    // does not show the like button.
    mShowLike = GameSettings::currentLevelPackFacebookName.size() > 1 && mChallengeID < 0;

    // Requested last, so that the texts and homes are complete when the third arrival starts the
    // sequence, even if a curve is ready at once.
    requestCurve(&mEaseInOutCurve, EASE_IN_OUT_CURVE, &Screen_Popup::_curveLoadCallback);
    requestCurve(&mEaseOutCurve, kEaseOut, &Screen_Popup::_curveLoadCallback);
    requestCurve(&mBounceFadeCurve, kBounceFade, &Screen_Popup::_curveLoadCallback);
}

// Counts the arrivals of the three curves requested by _finishedLoadingWidgets and starts the
// curtain with the last of them, in whatever order they come.
void Screen_Popup::_curveLoadCallback(void* data)
{
    const auto* loaded = static_cast<const CurveManager::CurveLoadedCallbackParameters*>(data);
    if (loaded == nullptr)
    {
        return;
    }
    if (loaded->name == EASE_IN_OUT_CURVE || loaded->name == kEaseOut || loaded->name == kBounceFade)
    {
        ++mCurvesLoaded;
    }
    // The state test lets the sequence start once: a callback arriving after STATE_WAITING can't
    // throw the popup back to the curtain or reset its clock.
    if (mCurvesLoaded >= 3 && mState == STATE_WAITING)
    {
        mState = STATE_CURTAIN_IN;
        mStateTime = 0.0f;
    }
}

// Names the place the next button leads to when no next level follows. The key stays null for an
// ordinary level outside a challenge, and the layout's own caption then remains.
void Screen_Popup::_setNextCaption()
{
    auto* next = widgetAs<Widget_PushButton>(W_NEXT);
    if (next == nullptr)
    {
        return;
    }
    const bool bonus = GameSettings::currentLevelIsBonus;
    const bool secret = GameSettings::currentLevelIsSecret;
    const std::string& pack = GameSettings::currentLevelPackName;
    const char* key = nullptr;
    if (!bonus && !secret)
        key = mChallengeID >= 0 ? "CHALLENGES" : nullptr;
    else if (GameSettings::currentLevelName == "LN_PR3")
        key = "CREDITS";
    else if (bonus && !secret)
    {
        // The pack names are the ones backKeyPressed tests: LP_BONUS_BOLTWICK reads COLLECTION
        // here and opens ST_Collectibles there. Change both together, or the caption will promise
        // another screen than the button opens.
        if (pack == "LP_BONUS_VEXLEY")
            key = "CHALLENGES";
        else if (pack == "LP_BONUS" || pack == "LP_BONUS_BOLTWICK")
            key = "COLLECTION";
        else
            key = "LEVELS";
    }
    else
        key = "MAIN_MENU";
    if (key != nullptr)
    {
        MenuSupport::setButtonCaption(next, text(key));
    }
}

// Dresses the one slot and star of the layout from the templates for mStarType, then for type 2
// spreads that look over ten places. The steps build on each other and can't be swapped.
void Screen_Popup::_setUpMysteryStars()
{
    if (Widget_Label* count = label(W_MYSTERY_COUNT))
    {
        if (const Widget* plus = widget(W_MYSTERY_PLUS_ONE))
            mMysteryCountHome = plus->getLocalPosition();
        // Stored while the label still has its layout colour, as _updateLeaving fades the count
        // from this value.
        mMysteryCountColor = count->mTextColor;
        mMysteryCountScale = count->mTextScale;
        count->setText(std::to_string(mTotalMysteryStars));
    }
    Widget_Label* slot = label(W_STAR_SLOT_FIRST);
    Widget_Label* star = label(W_STAR_FIRST);
    // Only types 1 and 2 have templates. The slot takes over both size and texture, the star just
    // the texture, so the star keeps its own size.
    if (slot != nullptr && star != nullptr && (mStarType == 1 || mStarType == 2))
    {
        const Widget_Label* slotTemplate =
            label(mStarType == 1 ? W_MYSTERY_SLOT_TEMPLATE_1 : W_MYSTERY_SLOT_TEMPLATE_2);
        const Widget_Label* starTemplate =
            label(mStarType == 1 ? W_MYSTERY_STAR_TEMPLATE_1 : W_MYSTERY_STAR_TEMPLATE_2);
        if (slotTemplate != nullptr)
        {
            slot->setBaseSize(slotTemplate->mBaseSize);
            slot->setBGTexture(slotTemplate->mBGTexture);
        }
        if (starTemplate != nullptr)
        {
            star->setBGTexture(starTemplate->mBGTexture);
        }
    }
    if (mStarType == 2 && slot != nullptr && star != nullptr)
    {
        // Each place copies size, layer and texture from the single slot, which must already wear
        // its template by now.
        for (int id = W_MYSTERY_SLOT_FIRST; id < W_MYSTERY_SLOT_FIRST + 10; ++id)
        {
            Widget_Label* place = label(id);
            if (place == nullptr)
                continue;
            place->setBaseSize(slot->mBaseSize);
            place->setLayer(slot->getLayer());
            place->setBGTexture(slot->mBGTexture);
            // A star like widget 20, standing on the slot.
            auto* copy = new Widget_Label(id + 20, place->getLocalPosition(), star->mBaseSize, star->mBGTexture);
            // Scale, colour and visibility come from the original star, so the copies start out
            // exactly as shown or hidden as it is.
            copy->setLocalScale(star->getLocalScale());
            copy->mBGColor = star->mBGColor;
            copy->mVisible = star->mVisible;
            copy->_setTextTopLeft();
            copy->setLayer(star->getLayer());
            // Handed over once fully set up. No pointer is kept here, so later code reaches the
            // star by its id, which is the slot's plus 20.
            mWidgetMgr->addWidget(copy, 1);
        }
        // The originals are only parked a full screen away, not removed: on a screen of 1000 by
        // 600 they go to -1000, -600. This has to wait until the loop has finished copying from
        // them.
        const Vector2 away(-ScreenCoord::sScreenSize.x, -ScreenCoord::sScreenSize.y);
        slot->setLocalPosition(away);
        slot->_setTextTopLeft();
        star->setLocalPosition(away);
        star->_setTextTopLeft();
    }
    // No star won means no way forward, so only replay and the other buttons stay usable.
    if (mStars == 0)
    {
        if (Widget* next = widget(W_NEXT))
            next->setEnabled(false);
    }
}

// Does two separate jobs: replay and next are set at 65 percent of the screen height for bonus
// levels that aren't mystery levels, and three rows are then drawn together into two.
void Screen_Popup::_arrangeBonusRows()
{
    const Vector2 s = ScreenCoord::sScreenSize;
    const bool bonusRows = mIsBonusLevel && !mIsMysteryLevel;
    if (bonusRows)
    {
        for (int id : {W_REPLAY, W_NEXT})
        {
            if (Widget* button = widget(id))
                button->setLocalPosition(Vector2(button->getLocalPosition().x, 0.65f * s.y));
        }
    }
    // A popup of KIND_VEXLEY gets the two rows even when its level is not a bonus one, but keeps
    // its button heights.
    if (!bonusRows && mPopupKind != KIND_VEXLEY)
    {
        return;
    }
    Widget* c8 = widget(8);
    Widget* c9 = widget(9);
    Widget* c10 = widget(10);
    Widget* v12 = widget(12);
    Widget* v13 = widget(13);
    if (c8 == nullptr || c9 == nullptr || c10 == nullptr)
    {
        return;
    }
    // The two rows take the midpoints between the three old ones: heights of 100, 200 and 300
    // become 150 and 250. Widget 10 itself stays where it is and only lends its position.
    const Vector2 p8 = c8->getLocalPosition();
    const Vector2 p9 = c9->getLocalPosition();
    const Vector2 p10 = c10->getLocalPosition();
    c8->setLocalPosition((p8 + p9) * 0.5f);
    // Widgets 12 and 13 follow their row in height only, so their column stays in line.
    if (v12 != nullptr)
        v12->setLocalPosition(Vector2(v12->getLocalPosition().x, c8->getLocalPosition().y));
    c9->setLocalPosition((p9 + p10) * 0.5f);
    if (v13 != nullptr)
        v13->setLocalPosition(Vector2(v13->getLocalPosition().x, c9->getLocalPosition().y));
}

// Gives four languages, known here by number, a stretched like button and label. The others return
// at once and leave mCentreLikeLabel and the layout untouched.
void Screen_Popup::_arrangeWideLikeTexts()
{
    const int language = TextManager::mCurrentLanguage;
    if (language != 5 && language != 9 && language != 13 && language != 14)
    {
        return;
    }
    mCentreLikeLabel = false;
    Widget* like = widget(W_LIKE);
    Widget* likeLabel = widget(W_LIKE_LABEL);
    const Widget* title = widget(W_TITLE);
    const Widget* heading = widget(W_SCORE_HEADING);
    if (like != nullptr && likeLabel != nullptr && title != nullptr)
    {
        // The button takes its x from the title and its height from the label, and is stretched in
        // width alone.
        like->setLocalPosition(Vector2(title->getLocalPosition().x, likeLabel->getLocalPosition().y));
        like->setLocalScale(Vector2(1.6f, 1.0f));
    }
    if (likeLabel != nullptr && heading != nullptr)
    {
        // Moves sideways only, so the height that the button has just taken from the label still
        // matches.
        likeLabel->setLocalPosition(Vector2(heading->getLocalPosition().x, likeLabel->getLocalPosition().y));
        likeLabel->setLocalScale(Vector2(2.0f, 1.0f));
    }
}

void Screen_Popup::_fillScores()
{
    // A part the play screen did not pass (a challenge passes no stars,
    // times or drops) adds nothing and never shows as a negative.
    const bool timed = mPlayTime >= 0.0f && mParTime >= 0.0f;
    // The times count only as a pair: if either is negative, both go in as 0. Fractions are cut
    // off, so 61.9 seconds count as 61, and a star count of -1 is raised to 0.
    const std::vector<int> scores =
        GameSettings::calculateScores(timed ? static_cast<int>(mPlayTime) : 0, timed ? static_cast<int>(mParTime) : 0,
                                      std::max(mStars, 0), std::max(mDrops, 0));
    for (int i = 0; i < 4 && i < static_cast<int>(scores.size()); ++i)
    {
        if (Widget_Label* value = label(W_VALUE_FIRST + i))
            value->setText(std::to_string(scores[static_cast<std::size_t>(i)]));
    }
    // The fourth value is the total. A shorter result gives 0 rather than a read past the end.
    mTotalScore = scores.size() >= 4 ? scores[3] : 0;
    // Comes after the values are written, because the check measures their text.
    for (int i = 0; i < 4; ++i)
    {
        _ensureLabelsDontOverlap(label(W_CAPTION_FIRST + i), label(W_VALUE_FIRST + i), 5.0f);
    }
    // The total starts blank with both of its scales at 1; the sum itself waits in mTotalScore.
    if (Widget_Label* total = label(W_TOTAL_VALUE))
    {
        total->setText("");
        total->mTextScale = 1.0f;
        total->mCurrentTextScale = 1.0f;
    }
}

// An id of -1 means the level gave no collectible, and the layout then stays as it is.
void Screen_Popup::_fillCollectible()
{
    if (mCollectibleID == -1)
    {
        return;
    }
    Widget_Label* picture = label(W_COLLECTIBLE_PICTURE);
    // The two tables number their entries separately, so the flag must match the id. Either query
    // returns the file's base name as its first and only column.
    DatabaseIterator row =
        PlayerDatabase::rows(mIsVexleyCollectible ? "SELECT Basename FROM FoodInfo WHERE ID=?"
                                                  : "SELECT Basename FROM CollectibleInfo WHERE ID=?",
                             {SQLValue(mCollectibleID)});
    // next() has to step onto the row before its column can be read; an id without a row keeps the
    // layout's picture.
    if (row.next() && picture != nullptr)
    {
        picture->setBGTexture(texture("/Textures/" + row.getStringAtIndex(0) + ".png"));
    }
    if (!mIsNewCollectible && picture != nullptr)
    {
        // A collectible the player already had is shown at about half strength, 127 of 255 in each
        // channel including alpha.
        picture->mBGColor = Color(127, 127, 127, 127);
    }
    if (const Widget_Label* name = label(W_COLLECTIBLE_NAME))
    {
        // Remembered because the fade on the way out starts from the layout's own text colour.
        mCollectibleTextColor = name->mTextColor;
    }
    if (Widget_Label* name = label(W_COLLECTIBLE_NAME))
    {
        name->setText(mCollectibleName);
    }
}

// Prepares the challenge labels in a hidden state and fills in the result text. Levels outside a
// challenge and those flagged currentLevelIsMyst are passed over.
void Screen_Popup::_fillChallengeText()
{
    if (mChallengeID < 0 || GameSettings::currentLevelIsMyst)
    {
        return;
    }
    for (int id : {W_CHALLENGE_TEXT, W_CHALLENGE_RESULT})
    {
        if (Widget_Label* l = label(id))
        {
            // Fully transparent yet visible, so that a fade only has to change the colour to bring
            // the text out.
            l->mTextColor = Color(0, 0, 0, 0);
            l->mVisible = true;
        }
    }
    Widget_Label* result = label(W_CHALLENGE_RESULT);
    if (result == nullptr)
    {
        return;
    }
    bool available = false;
    PropertyList values;
    const std::string description = GameSettings::getChallengeResultsDescription(mChallengeID, available, values);
    // Wraps to the width on screen, not the base width: a base of 400 at scale 1.5 leaves 600 for
    // each line.
    const float width = result->mBaseSize.x * result->getWorldScale().x;
    MenuSupport::wrapLabel(result, description, width, MenuSupport::labelTextScale() * 0.9f);
}

// Needs at least one star, new stars and an unlock attempt asked for by the caller. The pack
// number starts at -1 and is filled in by canUnlockNextLevelPack, so it may be used only after
// that call succeeds.
void Screen_Popup::_alertNextPack()
{
    if (mStars <= 0 || !mAttemptPackUnlock)
    {
        return;
    }
    int pack = -1;
    if (!GameSettings::canUnlockNextLevelPack(pack, mNewStars) || !mNewStars)
    {
        return;
    }
    // The row matches only while HasAlerted is 0, so the update is made once for a pack and later
    // wins leave the database alone. Packs of another PackType never match.
    if (PlayerDatabase::hasRow("SELECT HasAlerted FROM LevelPackInfo WHERE PackType = 0 AND ID = ? AND HasAlerted = 0",
                               {SQLValue(pack)}))
    {
        PlayerDatabase::execute("UPDATE LevelPackInfo SET HasAlerted=1 WHERE ID=?", {SQLValue(pack)});
    }
}

// Shortens the caption from its right when the value's text would run into it. Positions are
// centres: a value at 300, 100 wide with 60 of text and a gap of 5, begins at 285. A caption at
// 200, 180 wide, ends at 290, so it becomes 175 wide and moves to 197.5; its left edge stays at
// 110 and its right edge lands on 285.
void Screen_Popup::_ensureLabelsDontOverlap(Widget_Label* caption, Widget_Label* value, float gap)
{
    if (caption == nullptr || value == nullptr)
    {
        return;
    }
    // Measures with the value's own font, or the one named normal. If there is neither, the text
    // counts as zero wide.
    const BitmapFont* font = value->mFont != nullptr ? value->mFont : FontManager::getInstancePtr()->getFont("normal");
    const Vector2 valueScale = value->getWorldScale();
    const float textWidth = font != nullptr ? font->measureString(value->getText(), value->mTextScale).x : 0.0f;
    const float textLeft =
        value->getWorldPosition().x + value->mBaseSize.x * valueScale.x / 2.0f - valueScale.x * textWidth - gap;
    const float captionRight = caption->getWorldPosition().x + caption->mBaseSize.x * caption->getWorldScale().x / 2.0f;
    if (textLeft >= captionRight)
    {
        return;
    }
    const float overlap = captionRight - textLeft;
    caption->setBaseSize(Vector2(caption->mBaseSize.x - overlap, caption->mBaseSize.y));
    // Half the overlap, because the label shrinks about its centre; without the move the left edge
    // would creep to the right.
    caption->setLocalPosition(caption->getLocalPosition() + Vector2(-overlap / 2.0f, 0.0f));
    caption->_setTextTopLeft();
}

} // namespace Ondrel
