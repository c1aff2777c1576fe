/*
 * Looks up the play screen by its id and cross-casts it to these controls, giving null when the
 * cast fails.
 */
#include "Screens/PlayScreenControls.h"

#include "Screens/GameScreen.h"
#include "Screens/ScreenManager.h"
#include "Screens/ScreenTypes.h"

namespace Ondrel
{

PlayScreenControls* PlayScreenControls::find()
{
    return dynamic_cast<PlayScreenControls*>(Kestovar::ScreenManager::getScreenWithName(ST_WaterTest));
}

} // namespace Ondrel
