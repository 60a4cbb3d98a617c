#pragma once
// What the controller needs of the level scene it plays, and no more: door/ implements it, so the
// controller never includes the scene's own type.
#include "runtime/clip.h"

namespace game {

class SceneServices {
public:
    // The scene's auto zoom; a scene without one ignores the call, so that its caller goes on.
    virtual void autobackfun() = 0;
    // The scene's zoom flag (false where the level has none).
    virtual bool zoomFlag() const = 0;

protected:
    ~SceneServices() = default;
};

// The services of a scene clip, when it is a level scene.
inline SceneServices* sceneServices(rt::Clip* scene) {
    return dynamic_cast<SceneServices*>(scene);
}

}  // namespace game
