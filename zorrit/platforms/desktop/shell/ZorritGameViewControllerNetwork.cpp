// The sibling program's network status (what a change of reachability does
// to the ads, to a catalog request put off until the first answer, and to
// the demo content's downloads) and the pictures it saves for the player.

#include "ZorritGameViewController.h"

#include "Screens/ScreenIds.h"

#include "Services.h"

#include "assets/ZorritContentClient.h"

#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

namespace Zorrit
{

using namespace Kestovar;

namespace
{

// Shows a dialogue over the current screens. `header` and `body` are keys into the text tables,
// not the words shown. `id` is the number shellDialogueAnswered later compares, so each question
// or result needs an id handled there. This file passes type 1 for the save question and 0 for the
// results.
void pushDialogue(int type, const std::string& header, const std::string& body, int id)
{
    PropertyList dialogue;
    dialogue.setValueForKey("DialogueType", Property(type));
    dialogue.setValueForKey("Header", Property(TextManager::getString(header)));
    dialogue.setValueForKey("Body", Property(TextManager::getString(body)));
    dialogue.setValueForKey("ID", Property(id));
    ScreenManager::pushScreen(SID_Dialogue, dialogue);
    ScreenManager::commitScreenChanges();
}

} // namespace

// Without services there is nothing to observe and the call does nothing. The observer holds the
// raw `this` beside a weak pointer to mAlive, and tests that pointer first, so a report that comes
// after mAlive is released never touches the controller.
void ZorritGameViewController::observeReachability()
{
    if (!mServices)
        return;
    Host::Reachability& reachability = mServices->reachability;
    std::weak_ptr<bool> alive = mAlive;
    reachability.addObserver([this, alive](int) {
        if (!alive.expired())
            reachabilityStatusChanged(true);
    });
    // Asked only after the observer is registered, so that the answer finds a listener.
    reachability.requestRemoteHostStatus();
}

void ZorritGameViewController::reachabilityStatusChanged(bool hasStatus)
{
    if (!hasStatus)
        return;
    // The observer's own argument is ignored: the status is read afresh here, and the same value
    // goes to the log, the ads and the content client. Status 0 hides the ads; no other value
    // brings them back here.
    const int status = internetConnectionStatus();
    Logger::printf(kChannel, Logger::Info, "network status %d\n", status);
    if (status == 0)
        hideAds();
    // The downloads keep the first answer's check: only it may release a
    // catalog request put off for it, and only on Wi-Fi.
    if (mContentClient)
        mContentClient->reachabilityChanged(status);
}

// ------------------------------------------------------------ photo saving

Ondrel::ImageSaver* ZorritGameViewController::imageSaver()
{
    // The saver is built on first use and kept, so settings and folders changed later do not reach
    // it. Without services the result is null, which both callers check.
    if (mImageSaver || !mServices)
        return mImageSaver.get();
    // With no Documents folder set, the one beside the Library folder is taken: "/u/Library" gives
    // "/u/Library/../Documents", that is "/u/Documents".
    const std::string documents = mDocumentsFolder.empty() ? mLibraryFolder + "/../Documents" : mDocumentsFolder;
    mImageSaver = std::make_unique<Ondrel::ImageSaver>(
        Ondrel::ImageSaver::optionsFrom(mServices->settings, webLink("/"), documents), mServices->queue);
    return mImageSaver.get();
}

bool ZorritGameViewController::handleURL(const std::string& url)
{
    const size_t scheme = url.find("://");
    const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t hostEnd = url.find_first_of("/?#", hostStart);
    const std::string host =
        url.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    if (host == "saveimage")
    {
        const size_t queryStart = url.find('?', hostStart);
        const std::string query = queryStart == std::string::npos ? std::string() : url.substr(queryStart + 1);
        // Only the first "=" splits the query, whatever the name before it, so further "=" and "&"
        // signs stay part of the address. The value must have at least two characters: "u=ab"
        // passes (1 + 2 < 4), "u=a" does not. The address is used as written, without
        // percent-decoding.
        const size_t equals = query.find('=');
        if (equals != std::string::npos && equals + 2 < query.size())
        {
            const std::string address = query.substr(equals + 1);
            Logger::printf(kChannel, Logger::Info, "image URL: %s\n", address.c_str());
            downloadImageToPhotoRoll(address);
        }
    }
    // Reached for picture URLs too, so the return value is the social service's answer and says
    // nothing about the picture.
    return mSocial->takeURL(url);
}

// True means only that the player is being asked. The fetch starts in shellDialogueAnswered, and
// its outcome arrives in imageSaveFinished.
bool ZorritGameViewController::downloadImageToPhotoRoll(const std::string& url)
{
    Ondrel::ImageSaver* saver = imageSaver();
    if (!saver || !saver->isAllowed(url))
    {
        Logger::printf(kChannel, Logger::Warn, "picture address refused (https on the allowed hosts only): %s\n",
                       url.c_str());
        return false;
    }
    // One picture at a time, from the question to the answer.
    if (!mPendingImageUrl.empty() || saver->busy())
    {
        // The pending address covers the time while the question is open, and busy() covers the
        // fetch after it. Both are needed, because the address is cleared before the fetch starts.
        Logger::printf(kChannel, Logger::Warn, "a picture is being saved already: %s refused\n", url.c_str());
        return false;
    }
    // Kept until the answer comes, since the dialogue carries only its id and not the address.
    mPendingImageUrl = url;
    pushDialogue(1, "SAVE_IMAGE_HEADER", "SAVE_IMAGE_QUESTION", kSaveImageDialogue);
    return true;
}

// Returns true when the dialogue belongs to this shell, whatever the answer was, and false for an
// id that some other code must handle.
bool ZorritGameViewController::shellDialogueAnswered(int dialogueId, bool yes)
{
    if (dialogueId == kImageSavedDialogue)
        return true;
    if (dialogueId != kSaveImageDialogue)
        return false;
    // The address is taken out before anything else, so a "no" or a failed start also frees the
    // way for the next picture. A moved-from string has no guaranteed content, hence the explicit
    // clear.
    const std::string url = std::move(mPendingImageUrl);
    mPendingImageUrl.clear();
    if (!yes || url.empty())
        return true;
    Ondrel::ImageSaver* saver = imageSaver();
    const bool started =
        saver && saver->downloadImageToPhotoRoll(
                     url, Ondrel::ImageSaver::Finished([this](bool ok, bool downloaded, const std::string& result) {
                         imageSaveFinished(ok, downloaded, result);
                     }));
    if (!started)
        Logger::printf(kChannel, Logger::Warn, "picture not fetched: %s\n", url.c_str());
    return true;
}

// Three outcomes: not downloaded (log only), downloaded and kept, downloaded but not kept.
// `downloaded` is tested first because `ok` alone cannot tell the first from the last. `result` is
// the saved name on success and otherwise goes to the log as the reason. Both dialogues share one
// id, as their answer needs no action.
void ZorritGameViewController::imageSaveFinished(bool ok, bool downloaded, const std::string& result)
{
    if (!downloaded)
    {
        // A picture that never arrived is dropped without a word.
        Logger::printf(kChannel, Logger::Warn, "picture not downloaded: %s\n", result.c_str());
        return;
    }
    if (ok)
    {
        Logger::printf(kChannel, Logger::Info, "picture saved as %s\n", result.c_str());
        pushDialogue(0, "DOWNLOAD_SUCCESS", "IMAGE_SAVED", kImageSavedDialogue);
        return;
    }
    // The picture arrived but could not be kept: the player hears so.
    Logger::printf(kChannel, Logger::Warn, "picture not saved: %s\n", result.c_str());
    pushDialogue(0, "SAVE_IMAGE_HEADER", "IMAGE_NOT_SAVED", kImageSavedDialogue);
}

} // namespace Zorrit
