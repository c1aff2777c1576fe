#pragma once

#include "Animation/AnimationTypes.h"
#include "Animation/SkeletalAnimation/SkeletonActorCue.h"
#include "Containers/SharedPtr.h"
#include "Graphics/SpriteAnimation.h"
#include "Utilities/Color.h"
#include "Utilities/Vector2.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kestovar
{

class AnimationManager;
class ContentReader;
class ParticleEmitter;
class Skeleton;
class Sprite;
class SpriteBatch;

// A game character: a skeleton plus an animation description (root
// "AnimationList") that names the skeleton's animations, sorts them into
// scenes and groups, attaches actions to their playback events (sounds,
// props, further animations, particle emitters) and declares props and
// emitters. Animations play by name or at random from a group; a finished
// animation chains to a weighted choice of next group.
class SkeletonActor : public SkeletonActorCueTarget
{
public:
    using AnimationSoundState = SkeletonActorCueTarget::AnimationSoundState;

    // The event type under which "stopped" actions are filed. The animation
    // manager never reports it, so these actions never run; files keep them.
    static constexpr int EVENT_STOPPED = 4;

    enum ActionKind : int16_t
    {
        ACTION_SOUND = 1,
        ACTION_PROP = 2,
        ACTION_ANIMATION = 3,
        ACTION_EMITTER = 4,
    };

    struct EventActionData
    {
        virtual ~EventActionData() = default;
        int16_t marker = -1;
        int16_t kind = 0;
    };
    struct SoundActionData : EventActionData
    {
        int soundGroup = -1;
        int specificSound = -1;
        std::string soundFile;
        enum Source : int
        {
            ByGroup = 0,
            ByFile = 1,
        };
        int source = ByGroup;
        bool voiceOver = false;
    };
    struct PropActionData : EventActionData
    {
        static constexpr int GivenVisibility = 2;
        static constexpr int GivenAnimation = 4;
        static constexpr int GivenLayer = 0x10;
        SpriteAnimation::PlaybackMode playbackMode = static_cast<SpriteAnimation::PlaybackMode>(0);
        int given = 0;
        int16_t loops = -1;
        int16_t relativeLayer = -1;
        bool visible = true;
        std::string animationName;
        std::string propName;
    };
    struct AnimationActionData : EventActionData
    {
        std::string animation;
        float playOffset = 0.0f;
        int loops = 0;
        bool crossFade = true;
        bool specific = false; // false: the name is a group
    };
    struct EmitterActionData : EventActionData
    {
        int emitterIndex = -1;
        int particleCount = -2; // -2: leave unchanged
        bool active = false;
    };

    struct AnimationData
    {
        int groups = 0;
        int scenes = -1;
        std::map<int, std::vector<SharedPtr<EventActionData>>> events;
        bool crossFadeAllowed = true;
    };
    struct AnimationGroupDataAux
    {
        std::string groupName;
        int loops = 0;
        int probability = 1;
        bool crossFade = true;
    };
    struct AnimationGroupData
    {
        int group = 0;
        int loops = 0;
        int probability = 1;
        bool crossFade = true;
    };
    struct Prop
    {
        static constexpr int OnSkeleton = 1;
        static constexpr int InScenes = 2;
        Sprite* sprite = nullptr;
        int type = 0;
        unsigned scenes = 0;
        int relativeLayer = 0;
        std::string startAnimation;
    };

    SkeletonActor();
    ~SkeletonActor() override;
    SkeletonActor(const SkeletonActor&) = delete;
    SkeletonActor& operator=(const SkeletonActor&) = delete;

    void loadSkeleton(const std::string& name, const std::string& skeletonPath);
    void loadSkeletonWithAnimationDescriptions(const std::string& name, const std::string& skeletonPath,
                                               const std::string& descriptionPath);
    // Reads a description from memory (what the file step does with a file).
    void loadDescriptionFromMemory(const char* buffer, size_t length, const std::string& source);

    // Chooses the scenes and places the actor. Before the description has
    // loaded the placement waits and the result is false. An empty scene name
    // shows every scene; a name that is no scene is refused (false).
    bool init(const Vector2& position, const std::string& sceneName, const Vector2& scale, bool screenSpace);
    bool init(const Vector2& position, unsigned sceneMask, const Vector2& scale, bool screenSpace);

    void update(float dt);
    void draw(SpriteBatch* batch, bool drawProps, bool drawEmitters);
    void drawProps(SpriteBatch* batch);
    void setColor(const Color& colour);
    void setPosition(const Vector2& position);
    void setAngle(float angle);

    // Plays an actor animation by name. A name that is not an actor
    // animation is refused with a logged error (false).
    bool playAnimation(const std::string& name, float playOffset, AnimationPlaybackMode mode, int loops,
                       bool crossFade);
    bool playAnimation(const std::string& name, AnimationSoundState soundState, float playOffset,
                       AnimationPlaybackMode mode, int loops, bool crossFade) override;
    // Plays a member of the group chosen at random among those in the
    // actor's scenes. A name that is not a group is refused (false).
    bool playAnimationFromGroup(const std::string& groupName, AnimationPlaybackMode mode, int loops, bool crossFade);
    bool playAnimationFromGroup(const std::string& groupName, AnimationSoundState soundState,
                                AnimationPlaybackMode mode, int loops, bool crossFade);
    std::string playNextAnimation(bool forward, AnimationPlaybackMode mode, bool crossFade);

    std::string getCurrentAnimationName() const;
    std::string getCurrentArmatureAnimationName() const;
    std::string getArmatureNameForAnimation(const std::string& name) const;
    float getAnimationLength(const std::string& name) const;
    bool isCurrentAnimationMemberOfGroup(const std::string& groupName) const;

    Skeleton* getSkeleton() const { return mSkeleton; }
    AnimationManager* getSkeletonAnimationManager() override;
    bool isLoaded() const { return mLoaded; }
    const std::map<std::string, Prop*>& getProps() const { return mProps; }
    const std::map<std::string, Prop*>& getShownProps() const { return mShownProps; }
    const std::vector<ParticleEmitter*>& getEmitters() const { return mEmitters; }
    int getSceneBit(const std::string& name) const;
    int getGroupBit(const std::string& name) const;
    const AnimationData* getAnimationData(const std::string& name) const;
    const std::vector<AnimationGroupData>* getNextGroups(int groupBit) const;

    // Steps called back by the file manager, the skeleton loader and the
    // skeleton's animation manager.
    void _xmlFileLoaded(void* parameters);
    void _skeletonLoaded(void* parameters);
    void _animationEventCallback(void* parameters);

private:
    bool _playAnimation(int index, AnimationSoundState soundState, float playOffset, AnimationPlaybackMode mode,
                        int loops, bool crossFade);
    bool _playAnimationFromGroup(int groupBit, AnimationSoundState soundState, AnimationPlaybackMode mode, int loops,
                                 bool crossFade);
    // Runs the actions; true when the last one that ran was an animation action.
    bool runActions(const std::vector<SharedPtr<EventActionData>>& actions, int marker, bool markersOnly);
    void _doEventAction(const EventActionData& action);
    // Plays the sound when the sound state lets it.
    void _doSoundAction(const SoundActionData& sound);
    // The next group chosen for a finished animation of those groups; 0 for none.
    bool chooseNextGroup(int groups, AnimationGroupData& chosen) const;
    void _clearNonSceneProps();
    void _clearAnimationGroupData();
    int _getAnimationNameIndex(const std::string& armatureName) const;
    static bool eventActionPtrPredicate(const SharedPtr<EventActionData>& a, const SharedPtr<EventActionData>& b);

    // The description's parts; each entry is read over its struct's defaults.
    void readScenes(const ContentReader& list);
    void readGroups(const ContentReader& list);
    void readAnimations(const ContentReader& list);
    void readEvents(const ContentReader& events, const std::string& armatureName, AnimationData& data);
    // One action element; null for an element that is no action.
    static SharedPtr<EventActionData> readAction(ContentReader& action);
    void readProps(const ContentReader& list);
    void readEmitters(const ContentReader& list);
    int sceneBitAdding(const std::string& name);
    int groupBitAdding(const std::string& name);
    void stopListening();

    int16_t mBrowseCursor = -1;
    Skeleton* mSkeleton = nullptr;
    std::map<std::string, Prop*> mProps;
    std::map<std::string, Prop*> mShownProps;
    std::vector<ParticleEmitter*> mEmitters;
    Vector2 mPosition;
    float mAngle = 0.0f;
    Vector2 mScale{1.0f, 1.0f};
    int mCurrentAnimation = -1;
    unsigned mSceneMask = ~0u;
    bool mScreenSpace = false;
    bool mPlaced = false;
    int mLastEventType = AET_Played;
    AnimationSoundState mSoundState = ASS_Always;
    bool mNoInitWaiting = true;
    Vector2 mWaitingPosition;
    Vector2 mWaitingScale{1.0f, 1.0f};
    bool mWaitingScreenSpace = false;
    std::vector<std::string> mAnimationNames;
    std::vector<std::string> mArmatureNames;
    std::map<std::string, int> mAnimationIndexByName;
    std::map<int, std::string> mAnimationNameByIndex;
    std::map<std::string, int> mGroupBits;
    std::map<std::string, int> mSceneBits;
    std::map<std::string, AnimationData> mAnimationData;
    std::map<int, std::vector<std::string>> mGroupMembers;
    std::map<int, std::vector<AnimationGroupData>> mNextGroups;
    bool mLoaded = false;
    // Tells pending loads whether the actor still exists.
    SharedPtr<bool> mAlive;
};

} // namespace Kestovar
