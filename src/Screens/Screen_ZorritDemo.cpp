/*
 * Drives the content download screen through button events and platform messages. Entering
 * requests the layout, and a callback then fits the text, looks for a localised logo and hides the
 * progress widgets. The download button only sends a question about the connection; the download
 * starts in messageRx, once the answer to that question reports one. The flags mDownloadPressed
 * and mClosePressed block repeated presses, and messageRx reopens the download button when there
 * is no connection or the download fails.
 */
#include "Screens/Screen_ZorritDemo.h"

#include "Screens/MenuSupport.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_Dialogue.h"
#include "World/GameConstants.h"

#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_ProgressBar.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"

namespace Ondrel
{

using namespace Kestovar;

bool downloading = false;

namespace
{

constexpr const char* kZorritDemoLayout = "/Data/SN_ZorritDemo.xml";
constexpr int SOUND_ERROR = 11;

} // namespace

Screen_ZorritDemo::Screen_ZorritDemo() : OndrelScreen(ST_ZorritDemo), MessageReceiver(PLATFORM_MESSAGE_CATEGORY) {}

Screen_ZorritDemo::~Screen_ZorritDemo() = default;

void Screen_ZorritDemo::enter()
{
    // Set before the layout is requested, because draw skips the widgets until this is true.
    mEntered = true;
    _buildUI();
}

void Screen_ZorritDemo::_buildUI()
{
    loadLayout(kZorritDemoLayout, &Screen_ZorritDemo::_finishedLoadingWidgets);
}

// Does nothing when the id has no widget, so messageRx can call it without checking whether the
// layout has been loaded.
void Screen_ZorritDemo::_show(int id, bool visible)
{
    if (Widget* w = widget(id))
        w->mVisible = visible;
}

// `data` points to a bool that tells whether the layout loaded. On null or false the method leaves
// before it touches a widget, so the text is not fitted and nothing is hidden.
void Screen_ZorritDemo::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<const bool*>(data))
        return;
    auto* logo = widgetAs<Widget_Label>(W_LOGO);
    const std::string code = TextManager::getISOCodeForCurrentLanguage();
    // The layout's own logo serves language 0. For others, a replacement is sought only if the
    // logo widget already has a texture to replace.
    if (logo != nullptr && logo->mBGTexture.get() != nullptr && code != TextManager::getISOCodeForLanguage(Language(0)))
    {
        // Travels with the file check and comes back as userData, where the callback looks for
        // this key but does not read its value.
        PropertyList query;
        query.setValueForKey("loc_texture", Property(1));
        // A language code of "de" asks for "/Textures/qjx_ui_logo_de.png".
        FileManager::getInstancePtr()->fileExists("/Textures/qjx_ui_logo_" + code + ".png",
                                                  guarded(&Screen_ZorritDemo::_localizedLogoExistsCallback), query,
                                                  FileManager::PLATFORM_TAGGED);
    }
    if (auto* text = widgetAs<Widget_Label>(W_TEXT))
    {
        BitmapFont* font = FontManager::getInstancePtr()->getFont("normal");
        // The line height is a divisor below, so a font that reports zero is skipped and the text
        // stays as the layout set it.
        if (font != nullptr && font->getLineHeight() > 0.0f)
        {
            const Vector2 scale = text->getWorldScale();
            // The base size is scaled but the padding is not: a base width of 200 at scale 2 with
            // 10 of padding on either side leaves 380.
            const Vector2 box(text->mBaseSize.x * scale.x - (text->mPaddingLeft + text->mPaddingRight),
                              text->mBaseSize.y * scale.y - (text->mPaddingTop + text->mPaddingBottom));
            // Brings the font to the wanted line height, then adapts it to the screen width. A
            // font 40 high with a wanted height of 20 and a size factor of 1 starts at 0.5.
            const float start = OndrelConstants::DESIRED_TEXT_LINE_HEIGHT / font->getLineHeight() *
                                Screen_Dialogue::sizeFactor(ScreenCoord::sScreenSize.x);
            float fitted = start;
            // The text is wrapped as it stands: it is never read as a format.
            const std::string wrapped = font->wrapStringInSize(fitted, text->getText(), start, box);
            text->setText(wrapped);
            text->mTextScale = fitted;
            text->_setTextTopLeft();
        }
    }
    _show(W_PROGRESS, false);
    _show(W_SPINNER, false);
}

// A missing file or a foreign answer leaves the layout's logo in place. The texture is loaded from
// the path in the answer rather than from a rebuilt name, so it is the file that was found.
void Screen_ZorritDemo::_localizedLogoExistsCallback(void* data)
{
    const auto* answer = static_cast<const FileManager::FileExistsCallbackParameters*>(data);
    if (answer == nullptr || !answer->exists || !answer->userData.keyExists("loc_texture"))
        return;
    if (auto* logo = widgetAs<Widget_Label>(W_LOGO))
        logo->setBGTexture(TextureManager::getManager()->getTexture(answer->path, SharedPtr<Callback>(),
                                                                    FileManager::PLATFORM_TAGGED, false));
}

void Screen_ZorritDemo::handleEvent(int widgetId, const Widget::WidgetActionRet&, Widget*)
{
    if (widgetId == W_CLOSE)
        _closeButtonPressed();
    else if (widgetId == W_DOWNLOAD)
        _downloadButtonPressed();
}

void Screen_ZorritDemo::backKeyPressed()
{
    _closeButtonPressed();
}

// The flag stays set while the question is open and while a download runs, so a second press sends
// neither another event nor another question.
void Screen_ZorritDemo::_downloadButtonPressed()
{
    if (mDownloadPressed)
        return;
    mDownloadPressed = true;
    PropertyList event;
    event.setValueForKey("Event", Property("game_action"));
    event.setValueForKey("context", Property("zorrit_demo"));
    event.setValueForKey("action", Property("download_assets"));
    sendMessage(MID_AnalyticsEvent, event);
    // The answer starts a download: only the answer to this question may.
    PropertyList query;
    mRequests.stamp(query);
    sendMessage(MID_ConnectionQuery, query);
}

// Also reached from the back key, so both ways out share one flag and the screens are popped and
// pushed only once. The stop message goes out even if no download was started.
void Screen_ZorritDemo::_closeButtonPressed()
{
    if (mClosePressed)
        return;
    mClosePressed = true;
    sendMessage(MID_ZorritDownloadStop);
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(ST_WorldSelect);
    MenuSupport::commitStandardFade();
}

// Returns true for messages this screen has handled, and false for unknown ids and for connection
// answers that belong to another screen.
bool Screen_ZorritDemo::messageRx(const Message& message)
{
    switch (message.getId())
    {
        case MID_ConnectionStatus:
            // Another screen's question about the connection is not ours.
            if (!claimAnswer(message))
                return false;
            if (message.mProperties["IsConnected"].asInt() != 0)
            {
                _show(W_DOWNLOAD, false);
                _show(W_PROGRESS, true);
                _show(W_SPINNER, true);
                // Set before the start message is sent: should a failure be reported during that
                // call, its reset of the flag is not overwritten here.
                downloading = true;
                sendMessage(MID_ZorritDownloadStart);
            }
            else
            {
                // Lets the player try again after closing the dialogue.
                mDownloadPressed = false;
                PropertyList dialogue;
                dialogue.setValueForKey("DialogueType", Property(0));
                dialogue.setValueForKey("Header", Property(TextManager::getString("WHOOPS")));
                dialogue.setValueForKey("Body", Property(TextManager::getString("ERROR_NETWORK")));
                ScreenManager::pushScreen(ST_Dialogue, dialogue);
                if (SoundManager* sound = SoundManager::getInstancePtr())
                    sound->playSoundFromGroup(SOUND_ERROR, 1.0f, 1.0f);
                ScreenManager::commitScreenChanges();
            }
            return true;
        case MID_ZorritDownloadProgress: {
            const float progress = message.mProperties["downloadProgress"].asFloat();
            if (auto* bar = widgetAs<Widget_ProgressBar>(W_PROGRESS))
                bar->updateValue(progress);
            // Only an exact 1 ends the download; 0.99 just moves the bar.
            if (progress == 1.0f)
            {
                // From here on a close or back press is ignored, so it can neither send a stop
                // message nor replace the transition pushed below.
                mClosePressed = true;
                ScreenManager::popAllScreens();
                PropertyList handOver;
                handOver.setValueForKey("UnloadCharacters", Property(1));
                ScreenManager::pushScreen(ST_GameTransition, handOver);
                ScreenManager::commitScreenChanges();
            }
            return true;
        }
        // Undoes what the connected answer set up. The bar returns to 0 so that the next attempt
        // does not open with the old progress.
        case MID_ZorritDownloadFailed:
            _show(W_DOWNLOAD, true);
            if (auto* bar = widgetAs<Widget_ProgressBar>(W_PROGRESS))
                bar->updateValue(0.0f);
            _show(W_PROGRESS, false);
            _show(W_SPINNER, false);
            downloading = false;
            mDownloadPressed = false;
            return true;
        default: return false;
    }
}

void Screen_ZorritDemo::update(float elapsedSeconds, bool isTopScreen)
{
    // While another screen lies on top, such as the network error dialogue, the widgets and the
    // spinner stand still.
    if (!isTopScreen)
        return;
    mWidgetMgr->update(elapsedSeconds);
    if (downloading)
        if (Widget* spinner = widget(W_SPINNER))
            spinner->applyAngleOffset(SPINNER_STEP);
}

void Screen_ZorritDemo::draw(int layer)
{
    if (layer == 0)
        return;
    // The source colour is added unscaled, which is the blend for colours already multiplied by
    // their alpha.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    loadScreenMatrices();
    if (!mEntered)
        return;
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    mWidgetMgr->drawLayerRange(mSpriteBatch, -1, 4);
    mSpriteBatch.flush();
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    mWidgetMgr->drawLayerRange(mSpriteBatch, 4, -1);
    mSpriteBatch.flush();
}

} // namespace Ondrel
