#pragma once

namespace Ondrel
{

// The main game's factory in the engine's list of transition factories. The
// game has no transition of its own: its factory makes none, so the
// engine's default factory (asked first) serves every id the game uses.
class CustomTransitionLoader
{
public:
    // Appends the game's factory to the engine's list; called once at
    // start-up, after the texture settings are loaded.
    static void init();

    // The factory: `request` is a Kestovar::TransitionLoadRequest, whose
    // result it sets to null.
    void transitionFromName(void* request);
};

} // namespace Ondrel
