/*
 * Prepares the level-result popup and shuts it down. loadPropertyList turns the caller's results
 * into member state and chooses the result music, so it has to run before enter, which reads the
 * popup kind, bonus flag and challenge to pick the character, layout and curtains. enter then
 * starts the closing transition, runs the achievement checks and only afterwards asks the play
 * screen to preload. The half-size render texture made here is the target draw uses for the
 * character's shadow and the spotlight. exit stops the music and restores the character's colour.
 */
#include "Screens/Screen_Popup.h"

#include "Drawing/Textures.h"
#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/PlatformMessages.h"
#include "Screens/PlayScreenControls.h"
#include "Screens/ScreenTypes.h"
#include "World/GameConstants.h"

#include "Animation/SkeletalAnimation/CharacterManager.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Containers/MemberCallback.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/Particles/ParticleSet.h"
#include "Graphics/Textures/RenderTexture2D.h"
#include "Graphics/Textures/TextureManager.h"
#include "Graphics/Textures/TextureSettings.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"
#include "Utilities/Random.h"
#include "Utilities/ValueTweaker.h"

#include <cstdio>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

constexpr int kResultMusicGroup = 121;
constexpr int kMysteryMusicGroup = 295;
constexpr const char* kVexleySpotlight = "/Textures/vexley_spotlight.jpg";
constexpr const char* kMysterySpotlight = "/Textures/MD_result_spotlight.jpg";
// The one pack that keeps its own tiles and curtain on bonus and secret levels; other packs borrow
// those of LP_ONE, see _loadCurtainTextures.
constexpr const char* kOwnPackTextures = "LP_BONUS_BOLTWICK";

} // namespace

Screen_Popup::Screen_Popup() : OndrelScreen(ST_Popup), MessageReceiver(PLATFORM_MESSAGE_CATEGORY)
{
    // The tweaker receives the address of a member, with this popup as owner, so the mapping must
    // not outlive the object.
    ValueTweaker::mapTweakableValue("CURTAIN_DURATION", &mCurtainDuration, this);
    _setupRenderTextureBuffer();
}

Screen_Popup::~Screen_Popup()
{
    // Drops the mappings made under this owner in the constructor, before mCurtainDuration goes
    // away.
    ValueTweaker::removeMappingsForOwner(this);
}

// Makes the offscreen target at half the pixel size of the screen: a width of 320 at scale 2 is
// 640 pixels, so the texture is 320 wide. A size that halves to zero leaves the pointer empty, and
// draw then skips the shadow and spotlight pass.
void Screen_Popup::_setupRenderTextureBuffer()
{
    // Cleared first, so the early return below cannot leave a target from an earlier call in
    // place.
    mRenderTexture = SharedPtr<Texture>();
    const float scale = PlatformManager::getInstancePtr()->getScreenScale();
    const auto width = static_cast<unsigned int>(static_cast<int>(ScreenCoord::sScreenSize.x) * scale) / 2;
    const auto height = static_cast<unsigned int>(static_cast<int>(ScreenCoord::sScreenSize.y) * scale) / 2;
    if (width == 0 || height == 0)
    {
        return;
    }
    TextureSettings settings;
    // Linear filtering smooths the half-size image when draw stretches it over the whole screen,
    // and clamping keeps opposite edges from bleeding into each other.
    settings.minFilter = GL_LINEAR;
    settings.magFilter = GL_LINEAR;
    settings.wrapU = GL_CLAMP_TO_EDGE;
    settings.wrapV = GL_CLAMP_TO_EDGE;
    mRenderTexture =
        SharedPtr<Texture>(new RenderTexture2D(width, height, settings, RenderTexture2D::BufferFormatRGBA8888));
}

// GL objects do not carry over to a new context, so the target is made again. Its contents need no
// saving, because draw clears and refills it before each use.
void Screen_Popup::recreateGraphicsContext()
{
    _setupRenderTextureBuffer();
}

// A key that is absent leaves its member unchanged, so defaults such as -1 for stars, drops and
// times go on meaning "not given". IsVexley and IsMystery count by being present, whatever their
// value, and IsVexley wins if both are there.
void Screen_Popup::loadPropertyList(const PropertyList& properties)
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    auto has = [&](const char* key) { return properties.keyExists(key); };
    auto asInt = [&](const char* key) { return properties[key].asInt(); };
    if (has("IsVexley"))
    {
        mPopupKind = KIND_VEXLEY;
        mCurtainDuration = 0.35f;
        mCurtainCount = 1;
        mSpotlightTexture = texture(kVexleySpotlight);
        mSpotlightPos = Vector2(0.5f * screen.x, 0.69f * screen.y);
        // The screen width is used for both sides to keep the spotlight square: 320 by 320 on a
        // screen 320 wide, and 208 by 208 for the mystery kind below.
        mSpotlightSize = Vector2(screen.x, screen.x);
    }
    else if (has("IsMystery"))
    {
        mPopupKind = KIND_MYSTERY;
        // Bounds the loops that texture and draw the curtains, so it must not exceed the two
        // entries of mCurtains.
        mCurtainCount = 2;
        mSpotlightTexture = texture(kMysterySpotlight);
        mSpotlightPos = Vector2(0.5f * screen.x, 0.49f * screen.y);
        mSpotlightSize = Vector2(0.65f * screen.x, 0.65f * screen.x);
    }
    if (has("ChallengeID"))
        mChallengeID = asInt("ChallengeID");
    if (has("PlayTime"))
        mPlayTime = properties["PlayTime"].asFloat();
    if (has("ParTime"))
        mParTime = properties["ParTime"].asFloat();
    if (has("Stars"))
        mStars = asInt("Stars");
    if (has("NewStars"))
    {
        mNewStars = asInt("NewStars");
        mHasNewStars = mNewStars > 0;
    }
    if (has("Drops"))
        mDrops = asInt("Drops");
    if (has("IsHiScore"))
        mIsHiScore = asInt("IsHiScore") != 0;
    if (has("IsBonusLevel"))
        mIsBonusLevel = asInt("IsBonusLevel") != 0;
    if (has("IsMysteryLevel"))
        mIsMysteryLevel = asInt("IsMysteryLevel") == 1;
    if (has("StarType"))
        mStarType = asInt("StarType");
    if (has("MysteryStars"))
        mMysteryStars = asInt("MysteryStars");
    if (has("TotalMysteryStars"))
        mTotalMysteryStars = asInt("TotalMysteryStars");
    // The other details of the collectible are read only along with an ID. The name arrives as a
    // text key and is stored already translated.
    if (has("CollectibleID"))
    {
        mCollectibleID = asInt("CollectibleID");
        if (has("IsNewCollectible"))
            mIsNewCollectible = asInt("IsNewCollectible") != 0;
        if (has("CollectibleName"))
            mCollectibleName = TextManager::getString(properties["CollectibleName"].asString());
        if (has("VexleyCollectible"))
            mIsVexleyCollectible = asInt("VexleyCollectible") == 1;
    }
    if (has("CollectibleAlert"))
        mCollectibleAlert = asInt("CollectibleAlert") != 0;
    // Set again on each load, so that a 0 from an earlier property list does not linger when the
    // key is absent.
    mAttemptPackUnlock = true;
    if (has("AttemptPackUnlock"))
        mAttemptPackUnlock = asInt("AttemptPackUnlock") != 0;
    if (has("CurtainOnly"))
        mCurtainOnly = asInt("CurtainOnly") != 0;
    // Has to follow the kind branches above, which set the position and size copied here.
    mSpotlightBasePos = mSpotlightPos;
    mSpotlightBaseSize = mSpotlightSize;
    // Comes last because the choice depends on mIsBonusLevel and mPopupKind, both read above.
    _chooseResultMusic(properties);
}

// With 5 sounds in the group, a SoundIndex of 2 plays sound 2, a bonus level with a SoundIndex
// plays the last one, 4, and an index of 7 or a secret level gets a random one. Without the key
// the index is 0. A storyline not named here keeps group -1, which means no result music.
void Screen_Popup::_chooseResultMusic(const PropertyList& properties)
{
    SoundManager* sound = SoundManager::getInstancePtr();
    mMusicGroup = -1;
    mMusicIndex = 0;
    const int storyline = GameSettings::currentStoryline;
    if (storyline == OndrelConstants::ST_TOBBEL || storyline == OndrelConstants::ST_LOSTLEVELS)
    {
        const int count = sound->soundCountForGroup(kResultMusicGroup);
        // A group without sounds has nothing to choose from: no result music
        // (rather than an index taken modulo zero).
        if (count > 0)
        {
            mMusicGroup = kResultMusicGroup;
            const bool keyed = properties.keyExists("SoundIndex");
            mMusicIndex = keyed ? properties["SoundIndex"].asInt() : 0;
            // Runs before the range check, so a level that is both bonus and secret still ends up
            // with a random track.
            if (keyed && mIsBonusLevel)
            {
                mMusicIndex = count - 1;
            }
            if (mMusicIndex >= count || mMusicIndex < 0 || GameSettings::currentLevelIsSecret)
            {
                mMusicIndex = Random::global().below(count);
            }
        }
    }
    else if (storyline == OndrelConstants::ST_MYSTERY)
    {
        mMusicGroup = kMysteryMusicGroup;
        mMusicIndex = 0;
    }
    // The sound is only requested here; _gotSE receives the instance and starts it. A Vexley popup
    // may have a group chosen but does not request it at this point.
    if (GameSettings::musicOn && mMusicGroup >= 0 && mPopupKind != KIND_VEXLEY)
    {
        sound->newSoundSpecific(mMusicGroup, mMusicIndex, guarded(&Screen_Popup::_gotSE), PropertyList());
    }
    // Outside the condition, so the current music ends even when no result track follows it.
    sound->stopMusic();
}

// Keeps the loaded instance so that exit can stop it. When nothing was loaded, mResultMusic is
// left alone, which is why exit checks it for null.
void Screen_Popup::_gotSE(void* data)
{
    auto* loaded = static_cast<SoundManager::SoundInstanceLoadedParameters*>(data);
    if (loaded == nullptr || loaded->mInstance.get() == nullptr)
    {
        return;
    }
    mResultMusic = loaded->mInstance;
    // An instance that is already playing is left to run rather than started a second time.
    if (mResultMusic->getState() != SoundEffectInstance::Playing)
    {
        mResultMusic->play(1.0f);
    }
    if (!mResultMusic->getSubtitleKey().empty())
    {
        SoundManager::getInstancePtr()->subtitlePlayed(mResultMusic->getSubtitleKey(), mResultMusic->getDuration());
    }
}

void Screen_Popup::enter()
{
    PropertyList pageView;
    pageView.setValueForKey("Event", Property("page_veiw"));
    pageView.setValueForKey("location", Property("screen_popup"));
    sendMessage(MID_AnalyticsEvent, pageView);
    if (GameSettings::currentLevelIndex == 3)
    {
        PropertyList screenEvent;
        screenEvent.setValueForKey("Event", Property("ScreenEvent"));
        screenEvent.setValueForKey("ScreenEnter", Property("Screen_Popup"));
        sendMessage(MID_ArmInterstitial, screenEvent);
    }
    mTotalTime = 0.0f;

    // Actor 1 is reused if the manager has it, and its skeleton is loaded only when it is created
    // here. Actor 0 is just looked up. Bonus and mystery popups assign no character, and a lookup
    // may yield null, so users of mCharacter test it first.
    CharacterManager* characters = CharacterManager::getInstancePtr();
    if (!mIsBonusLevel && mPopupKind == KIND_VEXLEY)
    {
        mCharacter = characters->getSkeletonActorWithID(1);
        if (mCharacter == nullptr)
        {
            mCharacter = characters->createSkeletonActorWithID(1);
            if (mCharacter != nullptr)
            {
                mCharacter->loadSkeletonWithAnimationDescriptions("VEXLEY", "/Skeletons/vexleyNew.skeleton",
                                                                  "/Animations/VexleyNew.xml");
            }
        }
    }
    else if (!mIsBonusLevel && mPopupKind == KIND_ORDINARY)
    {
        mCharacter = characters->getSkeletonActorWithID(0);
    }
    mState = STATE_WAITING;

    mDustParticles = std::make_unique<ParticleSet>(50);
    mSparkleParticles = std::make_unique<ParticleSet>(50);
    mSparkleParticles->mIntegrator.mDamping = 0.07f;

    // Particles refer to these textures by index, so the order matters: 0-2 steam, 3-9 dust
    // clouds, 10-15 pebbles alternating A and B, 16-20 the glow, sparkle, stars and puff. That
    // makes 21, which must agree with PARTICLE_TEXTURE_COUNT. Clearing first keeps a second entry
    // from appending another set.
    mParticleTextures.clear();
    for (int n = 1; n <= 3; ++n)
        mParticleTextures.push_back(texture("/Textures/PARTICLE_BIG_STEAM_" + std::to_string(n) + ".png"));
    for (int n = 1; n <= 7; ++n)
        mParticleTextures.push_back(texture("/Textures/particles_dust_cloud_" + std::to_string(n) + ".png"));
    for (int n = 1; n <= 3; ++n)
    {
        mParticleTextures.push_back(texture("/Textures/particles_dust_pebble_A" + std::to_string(n) + ".png"));
        mParticleTextures.push_back(texture("/Textures/particles_dust_pebble_B" + std::to_string(n) + ".png"));
    }
    for (const char* name :
         {"MD_stage_glow", "MD_stage_sparkle", "magic_star_yellow", "magic_star_green", "magic_puff"})
        mParticleTextures.push_back(texture(std::string("/Textures/") + name + ".png"));

    // The layout is requested first because _loadCurtainTextures puts the tile picture on its
    // backdrop label.
    _buildUI();
    _setUpCurtains();
    _loadCurtainTextures();
    _transitionEnter(mCurtainDuration);
    Kestovar::Logger::printf("Ondrel", Kestovar::Logger::Debug, "INIT SHOWER CURTAIN DONE\n");

    // Assigned afresh before the doubling, so entering again on a tablet gives 6 and 16 once more,
    // not 12 and 32.
    mDustOneIn = 3;
    mSparkleOneIn = 8;
    if (PlatformManager::getInstancePtr()->isTablet())
    {
        mDustOneIn *= 2;
        mSparkleOneIn *= 2;
    }

    if (!mCurtainOnly)
    {
        // Added rather than joined with ||, which would stop at the first non-zero result and
        // leave the remaining checks unrun.
        const int changed = _checkLevelPackCompletionAchievement() + _check3StarPackAchievement() +
                            _checkCollectibleFoundAchievements();
        mAchievementShown = changed != 0;
    }

    // The finished play's progress is written now, so the checks above saw
    // the database as it was before this play.
    if (PlayScreenControls* play = playScreen(); play != nullptr && !mPreloadStarted)
    {
        mPreloadStarted = true;
        play->preloadLevel(true);
    }

    // An achievement takes precedence: the ad is requested only when none of the checks reported a
    // change.
    if (!mCurtainOnly && !mAchievementShown)
    {
        PropertyList ad;
        ad.setValueForKey("ScreenName", Property(static_cast<int>(ST_Popup)));
        sendMessage(MID_ShowAd, ad);
    }
}

// A challenge ID of 0 or more selects the challenge variant of the Vexley and mystery layouts; the
// default -1 selects the plain one. The ordinary layout is the same either way.
// _finishedLoadingWidgets is the callback for the loaded layout.
void Screen_Popup::_buildUI()
{
    std::string path = "/Data/SN_Popup.xml";
    if (mPopupKind == KIND_MYSTERY)
        path = mChallengeID >= 0 ? "/Data/SN_Popup_MysteryChallenge.xml" : "/Data/SN_Popup_Mystery.xml";
    else if (mPopupKind == KIND_VEXLEY)
        path = mChallengeID >= 0 ? "/Data/SN_Popup_VexleyChallenge.xml" : "/Data/SN_Popup_Vexley.xml";
    loadLayout(path, &Screen_Popup::_finishedLoadingWidgets);
}

// Positions are fractions of the screen. On a screen 320 wide the ordinary cloth is 448 wide and
// travels from x 384 to -64. A Vexley popup matches neither branch, as it has no cloth.
void Screen_Popup::_setUpCurtains()
{
    const Vector2 s = ScreenCoord::sScreenSize;
    if (mPopupKind == KIND_MYSTERY)
    {
        CurtainTrack& first = mCurtainTracks[0];
        first.mOpenPos = Vector2(1.25f * s.x, 0.0f);
        first.mClosedPos = Vector2(0.415f * s.x, 0.0f);
        mCurtains[0].init(0.85f * s.x, 0.83f * s.y, 5, 12, first.mOpenPos, 0.52f, 0.1f);
        CurtainTrack& second = mCurtainTracks[1];
        second.mOpenPos = Vector2(-0.25f * s.x, 0.0f);
        // The second mystery curtain stays where it hangs; only its spacing differs between open
        // and closed, 0.1 against 1.0.
        second.mClosedPos = second.mOpenPos;
        mCurtains[1].init(0.85f * s.x, 0.83f * s.y, 5, 12, second.mOpenPos, 0.5f, 0.1f);
        for (int i = 0; i < 2; ++i)
        {
            mCurtains[i].mDamping = 0.85f;
            mCurtains[i].mGravity = 700.0f * ScreenCoord::sResConvert.y;
            mCurtains[i].mTextureRepeat = 5.0f;
            mCurtainTracks[i].mOpenSpacing = 0.1f;
            mCurtainTracks[i].mClosedSpacing = 1.0f;
        }
    }
    else if (mPopupKind == KIND_ORDINARY)
    {
        CurtainTrack& track = mCurtainTracks[0];
        track.mOpenPos = Vector2(1.2f * s.x, 0.0f);
        track.mClosedPos = Vector2(-0.2f * s.x, 0.0f);
        mCurtains[0].init(1.4f * s.x, s.y, 9, 12, track.mOpenPos, 1.0f, 0.2f);
        mCurtains[0].mTextureRepeat = 5.0f;
        track.mOpenSpacing = 0.2f;
        track.mClosedSpacing = 1.0f;
    }
}

// Takes the curtain and tile names from the pack's database row. Without a current pack, only the
// first curtain gets a texture, the default one, and neither tiles nor lighting are set.
void Screen_Popup::_loadCurtainTextures()
{
    const std::string& pack = GameSettings::currentLevelPackName;
    if (pack.empty())
    {
        mCurtains[0].setTexture(texture("/Textures/shower_curtain_01.png"));
        return;
    }
    const bool special = mIsBonusLevel || GameSettings::currentLevelIsSecret;
    // A bonus or secret level uses the tiles of LP_ONE with the bonus curtain, unless it belongs
    // to the pack that has its own.
    const bool borrowed = special && pack != kOwnPackTextures;
    std::string curtain;
    {
        DatabaseIterator row = PlayerDatabase::rows(
            "SELECT CurtainTexture, TileTexture, LightingColor FROM LevelPackInfo WHERE PackName=?",
            {SQLValue(borrowed ? std::string("LP_ONE") : pack)});
        if (row.next())
        {
            curtain = row.getStringAtIndex(0);
            mTileTextureName = row.getStringAtIndex(1);
            mLightingColor = Color::White;
            // Other kinds leave mLightingTexture empty, which makes draw skip the lighting pass.
            if (mPopupKind == KIND_ORDINARY)
            {
                mLightingTexture = texture("/Textures/" + mTileTextureName + "_lighting.png");
            }
            if (borrowed)
                curtain = "shower_curtain_bonus";
            // Tested after the borrowed case so that the mystery cloth replaces the bonus one when
            // both apply.
            if (mPopupKind == KIND_MYSTERY)
                curtain = "pattern_magic_curtain";
            if (Widget_Label* backdrop = label(W_BACKDROP))
            {
                backdrop->setBGTexture(texture("/Textures/" + mTileTextureName + ".jpg"));
            }
        }
    }
    const SharedPtr<Texture> cloth = texture("/Textures/" + curtain + ".png");
    for (int i = 0; i < mCurtainCount; ++i)
    {
        mCurtains[i].setTexture(cloth);
    }
}

void Screen_Popup::exit()
{
    if (mResultMusic.get() != nullptr)
    {
        mResultMusic->stop();
    }
    if (mCharacter != nullptr)
    {
        // The actor belongs to the character manager and outlives the popup, and draw leaves it
        // black after the shadow pass. Without this it would stay black for its next user.
        mCharacter->setColor(Color::White);
    }
}

// Looked up on each call rather than stored; the result can be null, as enter's check allows for.
PlayScreenControls* Screen_Popup::playScreen() const
{
    return PlayScreenControls::find();
}

} // namespace Ondrel
