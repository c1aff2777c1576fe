// The storyline hub's life: entering, the decorations of every frame, taps on
// the tiles and the answers about the sibling game's content.

#include "Screens/Screen_Hub.h"

#include "Drawing/Textures.h"
#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/DialogueIds.h"
#include "Screens/MenuSupport.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "World/GameConstants.h"
#include "World/WorldEffectParticles.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Particles/ParticleSet.h"
#include "Graphics/Textures/TextureManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/PlatformManager.h"
#include "Utilities/Random.h"

#include <cmath>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// These two PackType values are the ones that mysteryLevelCount() counts; packs of other types add
// nothing to the number in the what's-new dialogue.
constexpr int PACK_TYPE_ORDINARY = 0;
constexpr int PACK_TYPE_SEASONAL = 3;

// Each call moves the shared generator on, so the number and order of calls in _emitParticle()
// decide what later draws return.
int roll()
{
    return Random::global().next();
}

using WorldEffects::r10001;

// The boolean stored in a Settings row; false (and `found` false) without it.
bool settingOn(const char* name, bool& found)
{
    int value = 0;
    // A stored 0 and a missing row both return false; `found` is what lets _restoreSound() tell
    // them apart.
    found = PlayerDatabase::firstInt("SELECT Value FROM Settings WHERE Name = ?", {SQLValue(name)}, value);
    return found && value != 0;
}

} // namespace

Screen_Hub::Screen_Hub() : OndrelScreen(ST_Hub), MessageReceiver(PLATFORM_MESSAGE_CATEGORY) {}

Screen_Hub::~Screen_Hub() = default;

// Has to run before enter(), which reads the returning flag. For that key its presence is enough,
// and its value is not looked at.
void Screen_Hub::loadPropertyList(const PropertyList& properties)
{
    if (properties.keyExists("ReturningFromZorritGame"))
    {
        mReturningFromZorritGame = true;
    }
    // Assigned rather than just set, so a list without the key clears the focus. mFocusStoryline
    // then keeps its old number and means something only while the flag is true.
    mFocusOnStoryline = properties.keyExists("FocusOnStoryLine");
    if (mFocusOnStoryline)
    {
        mFocusStoryline = properties["FocusOnStoryLine"].asInt();
    }
}

void Screen_Hub::enter()
{
    mTime = 0.0f;
    _buildUI();
    GameSettings::currentLevelPackIndex = -1;
    GameSettings::currentLevelPackName.clear();
    // Sound is set up again before the music request below, so that the track starts on an
    // initialised manager with the stored volumes.
    if (mReturningFromZorritGame)
    {
        _restoreSound();
    }
    SoundManager::getInstancePtr()->playMusicFromGroup(0, false);
    mParticles = std::make_unique<ParticleSet>(PARTICLE_COUNT);
    mParticles->mIntegrator.mDamping = 0.001f;
    mParticleTextures = {texture("/Textures/ZQJ_UI_particle.png"), texture("/Textures/SPRAY_MURKY.png")};
}

void Screen_Hub::_restoreSound()
{
    // The base path is set before init(), which is given a path relative to the content. The
    // volumes follow init() so that they apply to the manager it has just set up.
    SoundManager* sound = SoundManager::getInstancePtr();
    sound->mContentBasePath = GameSettings::ContentBasePath;
    sound->init("/Audio/sounds.xml", 16000);
    bool found = false;
    const bool audioOn = settingOn("AudioOn", found);
    // Without a stored row neither the volume nor soundOn is touched. Music differs: musicOn is
    // first set to true, so a missing row means on.
    if (found)
    {
        sound->setSoundVolume(audioOn ? 1.0f : 0.0f);
        GameSettings::soundOn = audioOn;
    }
    GameSettings::musicOn = true;
    const bool musicOn = settingOn("MusicOn", found);
    if (found)
    {
        sound->setMusicVolume(musicOn ? 1.0f : 0.0f);
        GameSettings::musicOn = musicOn;
    }
}

// The sway and the secret button are computed from mTime, which enter() resets, and not from their
// last position, so uneven frame times cannot make them drift. isTop makes no difference to them.
void Screen_Hub::update(float elapsedSeconds, bool isTop)
{
    (void)isTop;
    mTime += elapsedSeconds;
    mWidgetMgr->update(elapsedSeconds);
    if (auto* back = widgetAs<Widget_Label>(WN_SWAY_BACK))
    {
        // One sway takes about 18.8 seconds (2 pi times 3). The front layer moves twice as far and
        // runs two seconds behind, which gives the two layers depth.
        back->setTileAnimation(Vector2(std::sin(mTime * 0.33333334f) * 0.0015f, 0.0f));
        if (auto* front = widgetAs<Widget_Label>(WN_SWAY_FRONT))
        {
            front->setTileAnimation(Vector2(std::sin((mTime - 2.0f) * 0.33333334f) * 0.003f, 0.0f));
        }
    }
    if (Widget* secret = widget(WN_SECRET))
    {
        // The offset is added to the stored base, not to the current position. x swings 15 either
        // way in about 5.2 seconds, while y hops between 0 and -5 about every 0.79 seconds,
        // because fabs() folds the sine.
        secret->setLocalPosition(mSecretButtonBase +
                                 Vector2(std::cos(1.2f * mTime) * 15.0f, -5.0f * std::fabs(std::sin(4.0f * mTime))));
        secret->setRotation(std::cos(3.2f * mTime) * 8.0f);
    }
    if (mParticles)
    {
        mParticles->updateParticles(elapsedSeconds);
        _emitParticle();
    }
}

// Called once per update(), after its null check on mParticles. One call in ten or so emits, so
// the rate follows the frame rate: about six particles a second at 60 frames.
void Screen_Hub::_emitParticle()
{
    if (roll() % 10 != 0)
    {
        return;
    }
    const Vector2 screen = ScreenCoord::sScreenSize;
    // Four equally likely kinds, of which kind 0 is the small one. For draws from 0 to 10000 its
    // size runs from 0.0075 to 0.01 of the screen width, against 0.05 to 0.1 for the others.
    const int kind = roll() & 3;
    float size = screen.x * (0.05f + r10001() * 0.000005f);
    if (kind == 0)
    {
        size = screen.x * (0.0075f + r10001() * 0.00000025f);
    }
    const float x = screen.x * r10001() * 0.0001f;
    const Vector2 position(x, 0.0f);
    // The starting speed is given as an earlier position. For draws from 0 to 10000, driftX runs
    // from -0.001 to 0.001 of the width and driftY from -0.0015 to -0.0005 of the height, so the
    // particle heads towards larger y.
    const float driftX = screen.x * (r10001() * 0.0000002f - 0.001f);
    const float driftY = screen.y * (r10001() * 0.0000001f - 0.0015f);
    const Vector2 previous = position + Vector2(driftX, driftY);
    const bool tablet = PlatformManager::getInstancePtr()->getDeviceClass() == PlatformManager::DeviceTablet;
    // For the same draws a tablet particle lives 6 to 15 seconds, twice the 3 to 7.5 seconds on
    // other devices.
    const float life = tablet ? 6.0f + r10001() * 0.0009f : 3.0f + r10001() * 0.00045f;
    // Spin is 2, 3 or 4, with an even chance of either direction.
    float spin = static_cast<float>(roll() % 3 + 2);
    if (roll() % 2 == 0)
    {
        spin = -spin;
    }
    roll();
    if (kind == 0)
    {
        roll();
    }
    const float angle = static_cast<float>(roll() % 360);
    int index = -1;
    // The index may be used only after a successful add, so both conditions are tested before the
    // array is touched. If the add fails, this particle is simply dropped.
    if (mParticles->addParticle(0.5f, position, previous, angle, Vector2(size, size), Vector2(), Vector2(), life, spin,
                                kind == 0 ? 1 : 0, index) &&
        index >= 0)
    {
        mParticles->mParticles[static_cast<std::size_t>(index)].fadeOutTime = 3.0f * life;
    }
}

// The particles are drawn between two ranges of widget layers: above layers up to 2 and below
// those from 3 on. Each batch is flushed before the next starts, which keeps that order on the
// screen.
void Screen_Hub::draw(int layer)
{
    if (layer == 0)
    {
        return;
    }
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    loadScreenMatrices();
    // This blend pair expects colours already multiplied by their alpha; textures with plain alpha
    // would come out too bright at their edges.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mWidgetMgr->drawLayerRange(mSpriteBatch, -1, 2);
    mSpriteBatch.flush();
    if (mParticles)
    {
        mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        mParticles->drawParticles(mSpriteBatch, mParticleTextures, Color::White, 1);
        mSpriteBatch.flush();
    }
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    mWidgetMgr->drawLayerRange(mSpriteBatch, 3, -1);
    mSpriteBatch.flush();
}

Widget_ScrollableGroup* Screen_Hub::getScroller() const
{
    return widgetAs<Widget_ScrollableGroup>(WN_SCROLLER);
}

// The order of the tests matters: a locked button is caught first, so it cannot reach the tile
// actions further down.
void Screen_Hub::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* w)
{
    (void)result;
    if (w != nullptr && mLockedButtons.count(w) != 0)
    {
        // A locked tile's play button only brings the list back to its start.
        if (Widget_ScrollableGroup* scroller = getScroller())
        {
            scroller->dollyTo(Vector2(0.0f, -1.0f), 0.25f);
        }
        return;
    }
    if (widgetId == WN_SECRET)
    {
        GameSettings::goPlayLevel("/Levels/hub_secret", -1, {});
        return;
    }
    if (widgetId == WN_BACK)
    {
        backKeyPressed();
        return;
    }
    for (const auto& [action, base] : HUB_ACTION_TO_WIDGET_REF_MAP)
    {
        // Each action's widgets are numbered from its base, so the difference is the row id: base
        // plus 3 belongs to row 3. The first action that yields a known row wins, so the id ranges
        // must not overlap. count() is used because operator[] would add an empty row.
        const int n = widgetId - base;
        if (mButtonInfo.count(n) == 0)
        {
            continue;
        }
        if (action == HA_ALERT)
        {
            _tapAlert(n);
        }
        else
        {
            _tapTile(n, widgetId);
        }
        return;
    }
}

// Expects a row that handleEvent() has found in mButtonInfo; an unknown one would be inserted by
// operator[].
void Screen_Hub::_tapTile(int rowId, int widgetId)
{
    // The tile has been seen: its what's-new alert goes for later visits.
    DatabaseManager::updateEntry(PlayerDatabase::KEY, PlayerDatabase::HUB_INFO, "AlertText=''", "ID=?",
                                 SQLParams{SQLValue(rowId)});
    const int storyline = mButtonInfo[rowId].mStoryline;
    if (storyline == -1)
    {
        // The row's play button and its tile both ask the question. Other tiles with storyline -1
        // do nothing beyond clearing their alert.
        if (widgetId - WN_PLAY_BUTTON == mZorritTileId || widgetId - WN_TILE_BUTTON == mZorritTileId)
        {
            PropertyList query;
            // The stamp lets messageRx() match the answer to this query. The waiting flag is
            // raised before sending, so an answer that arrives during sendMessage() is still
            // accepted.
            mRequests.stamp(query);
            mAwaitingSibling = true;
            sendMessage(MID_ZorritContentQuery, query);
        }
        return;
    }
    // From here on messageRx() leaves currentStoryline alone, so a late message cannot undo the
    // choice stored on the next line.
    mTileChosen = true;
    GameSettings::currentStoryline = static_cast<GameSettings::StorylineType>(storyline);
    // Storyline 0 without a single star skips the world select and goes straight to the first
    // pack; one star, or another storyline, leads to the world select.
    if (storyline != 0 || GameSettings::getStarCount() != 0)
    {
        _leaveFor(ST_WorldSelect, PropertyList());
        return;
    }
    bool showsLevelSelect = false;
    GameSettings::goPlayPack("LP_ONE", 0, showsLevelSelect);
}

// The result is an estimate, packs times a fixed number per pack, not a count of level rows. Three
// qualifying packs give three times LEVELS_PER_MYSTERY_PACK.
int Screen_Hub::mysteryLevelCount()
{
    int packs = 0;
    DatabaseIterator it(PlayerDatabase::KEY, "PackName, PackType", PlayerDatabase::LEVEL_PACK_INFO,
                        "ID >= 0 AND Storyline == ?",
                        SQLParams{SQLValue(static_cast<int>(OndrelConstants::ST_MYSTERY))});
    while (it.next())
    {
        const int type = it.getIntAtIndex(1);
        if ((type == PACK_TYPE_ORDINARY || type == PACK_TYPE_SEASONAL) &&
            GameSettings::packContainsLevels(it.getStringAtIndex(0)))
        {
            ++packs;
        }
    }
    return LEVELS_PER_MYSTERY_PACK * packs;
}

// Reports the tap, then opens the what's-new dialogue. The alert text stays in the database here;
// it is _tapTile() that clears it. mAlertText is a text key, not the text shown.
void Screen_Hub::_tapAlert(int rowId)
{
    PropertyList event;
    event.setValueForKey("Event", Property("MiscEvent"));
    event.setValueForKey("WhatsNewAlertID", Property(rowId));
    event.setValueForKey("ScreenName", Property("Screen_Hub"));
    sendMessage(MID_AnalyticsEvent, event);
    GameSettings::currentStoryline = OndrelConstants::ST_TOBBEL;
    PropertyList dialogue;
    dialogue.setValueForKey("ID", Property(DialogueIds::WHATS_NEW));
    dialogue.setValueForKey("DialogueType", Property(0));
    dialogue.setValueForKey("Header", Property(TextManager::getString("WHATS_NEW")));
    dialogue.setValueForKey("Body", Property(TextManager::getString(mButtonInfo[rowId].mAlertText)));
    dialogue.setValueForKey("NumberOfLevels", Property(mysteryLevelCount()));
    pushDialogue(dialogue);
}

void Screen_Hub::_leaveFor(unsigned int screen, const PropertyList& properties)
{
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(screen, properties);
    MenuSupport::commitStandardFade();
}

void Screen_Hub::pushZorritDemoScreen()
{
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(ST_ZorritDemo);
    MenuSupport::commitStandardFade();
}

// Returns true only when it has used the message as the sibling answer. Other messages fall
// through and set the storyline back until a tile is chosen.
bool Screen_Hub::messageRx(const Message& message)
{
    const int id = message.getId();
    if (id == MID_ZorritContentStatus || id == MID_DownloadSizeResult)
    {
        // Only an answer to the hub's own question may move the player; one
        // that names another asker's question is not ours.
        if (!mAwaitingSibling)
        {
            return false;
        }
        // An answer without a token is accepted while the hub waits; one with a token must be
        // claimed from the hub's own requests.
        if (RequestTokens::tokenOf(message) != 0 && !mRequests.claim(message))
        {
            return false;
        }
        // The first accepted answer ends the wait, so a second one, for instance after a double
        // tap, cannot change screens again.
        mAwaitingSibling = false;
        mRequests.clear();
        mTileChosen = true;
        // The two messages carry their verdict under different keys. A missing value counts as a
        // no, like a number other than 1, and leads to the demo screen.
        const char* key = id == MID_ZorritContentStatus ? "exists" : "sizeCheckPassed";
        const Property* value = message.mProperties.getValueForKey(key);
        if (value != nullptr && value->asInt() == 1)
        {
            PropertyList handOver;
            handOver.setValueForKey("UnloadCharacters", Property(1));
            _leaveFor(ST_GameTransition, handOver);
        }
        else
        {
            pushZorritDemoScreen();
        }
        return true;
    }
    // Once a tile is leaving, the storyline it chose stays.
    if (!mTileChosen)
    {
        GameSettings::currentStoryline = OndrelConstants::ST_TOBBEL;
    }
    return false;
}

// Reached from the back key and from the WN_BACK button. mLeaving stops a second press during the
// fade from starting the main menu change again.
void Screen_Hub::backKeyPressed()
{
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    GameSettings::goMainMenu(false);
    MenuSupport::commitStandardFade();
}

} // namespace Ondrel
