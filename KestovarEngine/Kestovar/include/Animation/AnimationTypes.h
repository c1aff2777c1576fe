#pragma once

namespace Kestovar
{

class Animation;

enum AnimationPlaybackMode
{
    APM_Once = 0,
    APM_Loop = 1,
    APM_PingPong = 2,
};

// Replace: tracks set the values. Add: tracks add offsets to them.
enum AnimationBlendMode
{
    ABM_Replace = 0,
    ABM_Add = 1,
};

enum AnimationEventType
{
    AET_Played = 1,
    AET_Paused = 2,
    AET_Looped = 8, // a loop wrapped, or a ping-pong cycle restarted
    AET_Finished = 16,
    AET_Marker = 32,
};

// Tags that choose which curves a node track loads.
struct NodeTrackLocalPos
{
};
struct NodeTrackLocalScale
{
};
struct NodeTrackLocalAngle
{
};

// What an animation's event callback and its manager's listeners receive.
struct AnimationEventParameters
{
    Animation* animation;
    int value; // the marker's event number for AET_Marker, else -1
    int eventType;
};

} // namespace Kestovar
