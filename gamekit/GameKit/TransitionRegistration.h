#pragma once

namespace Kestovar
{
class Transition;
}

namespace GameKit
{

// A game's transition factory: a new transition for each id the game knows,
// null for the others (which the other factories serve).
using TransitionFactory = Kestovar::Transition* (*)(unsigned int id);

// Puts a game's factory at the end of the engine's list of transition
// factories (after the engine's own), unless the list holds it already. The
// factory's entry lives for the rest of the process.
void registerTransitionFactory(TransitionFactory factory);

// Answers a Kestovar::TransitionLoadRequest with the factory's transition
// (null for an id it does not know).
void answerTransitionRequest(TransitionFactory factory, void* request);

} // namespace GameKit
