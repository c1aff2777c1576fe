/*
 * Records the request and passes it on only while SDL's video runs; before that, it is just
 * remembered.
 */
#include "IdleTimer.h"

#include <SDL2/SDL.h>

namespace Kestovar::Host
{

void IdleTimer::setDisabled(bool disabled)
{
    mDisabled = disabled;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    if (disabled)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

} // namespace Kestovar::Host
