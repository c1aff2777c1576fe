#pragma once

// What the main game's shell asks of the sibling game's launcher: it mounts
// the sibling game's content, message forwarder and screen factory on the
// shared engine, starts the sibling game, and takes all of that away again
// when the sibling game ends, telling its delegate. The shell holds the
// launcher only through this interface; a build without the sibling game
// has no factory, so no launcher is ever made and the hand-over comes back
// to the title at once.

#include "Text/Language.h"

#include <functional>
#include <memory>
#include <string>

namespace Ondrel
{

// The host the launcher hands control back to.
class ZorritDemoAppDelegate
{
public:
    virtual ~ZorritDemoAppDelegate() = default;
    // The launcher has removed the sibling game's handlers: the main game
    // takes the engine back. Called from inside the launcher's stopGame.
    virtual void unloadZorritGame() = 0;
};

class ZorritLauncher
{
public:
    virtual ~ZorritLauncher() = default;

    // The host that hears of the stop; not owned.
    virtual void setDelegate(ZorritDemoAppDelegate* delegate) = 0;
    virtual void setKestovarLanguage(Kestovar::Language language) = 0;
    virtual void updateAudioPreferences(bool soundOn, bool musicOn) = 0;
    // Registers the sibling game's forwarder, content and screens and pushes
    // its main menu.
    virtual void loadZorritGame() = 0;
    // Removes them again, then tells the delegate.
    virtual void stopGame() = 0;
    // The application is leaving the foreground.
    virtual void suspended() = 0;
};

// Makes a launcher for the main game's user database (its path); null when
// it cannot.
using ZorritLauncherFactory = std::function<std::unique_ptr<ZorritLauncher>(const std::string& userDatabasePath)>;

} // namespace Ondrel
