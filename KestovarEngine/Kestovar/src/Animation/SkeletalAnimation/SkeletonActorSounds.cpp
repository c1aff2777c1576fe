// A skeleton actor's sound actions and the sound state that gates them.

#include "Animation/SkeletalAnimation/SkeletonActor.h"

#include "Sound/SoundManager.h"

namespace Kestovar
{

void SkeletonActor::_doSoundAction(const SoundActionData& sound)
{
    // ASS_Always lets each sound through, ASS_UntilRepeated only while the last event was
    // AET_Played, and other states mute the action.
    if (!(mSoundState == ASS_Always || (mSoundState == ASS_UntilRepeated && mLastEventType == AET_Played)))
    {
        return;
    }
    SoundManager* sounds = SoundManager::getInstancePtr();
    if (sound.source == SoundActionData::ByFile)
    {
        if (!sound.soundFile.empty())
        {
            sounds->playSoundFile(sound.soundFile, 1.0f, 1.0f, sound.voiceOver);
        }
    }
    else if (sound.soundGroup != -1)
    {
        // A soundGroup of -1 means there is nothing to play. Within a group, a specificSound of -1
        // leaves the choice to playSoundFromGroup, while another value names the sound to play.
        if (sound.specificSound == -1)
        {
            sounds->playSoundFromGroup(sound.soundGroup, 1.0f, 1.0f);
        }
        else
        {
            sounds->playSoundSpecific(sound.soundGroup, sound.specificSound, 1.0f);
        }
    }
}

} // namespace Kestovar
