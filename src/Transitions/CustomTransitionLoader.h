#pragma once

namespace Kestovar
{
class Transition;
}

namespace Ondrel
{

// The main game's factory in the engine's list of transition factories. The
// game has no transition of its own: its factory makes none, so the
// engine's default factory (asked first) serves every id the game uses.
class CustomTransitionLoader
{
public:
    // Appends the game's factory to the engine's list (once); called at
    // start-up, after the texture settings are loaded.
    static void init();

    // The factory: none for every id.
    static Kestovar::Transition* transitionFor(unsigned int id);

    // Answers a Kestovar::TransitionLoadRequest: its result becomes null.
    void transitionFromName(void* request);
};

} // namespace Ondrel
