/*
 * Fills the registry through which content names its behaviour classes: two directly, the level
 * scenes and clips through their own modules.
 */
#include "app/classes.h"

#include "clips/puzzle_classes.h"
#include "clips/register.h"
#include "controller/mainclass.h"
#include "door/level_scene.h"

namespace game {

void registerGameClasses(rt::ClassRegistry& reg) {
    reg.add<Mainclass>("Mainclass");
    reg.add<PreloaderClass>("PreloaderClass");
    door::registerLevelScenes(reg);
    clips::registerSceneClips(reg);
    clips::registerPuzzleClips(reg);
}

}  // namespace game
