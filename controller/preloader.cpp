// The loading screen: paces the start behind the title card, one step per frame at most.
#include <cmath>

#include "controller/mainclass.h"

namespace game {

void PreloaderClass::construct() {
    fields().add("loadedval", &loadedval);
    fields().add("txtPerct", &txtPerct);
    fields().add("loadingVar", &loadingVar);
    // Owned by this screen: the stage drops the listener when the screen goes.
    runtime()->onEnterFrame(RT_HANDLER(this, PreloaderClass::loadTick), this);
}

void PreloaderClass::loadTick(Event&) {
    auto* app = runtime()->services().app;
    double loaded = app ? app->bytesLoaded() : 0;
    double total = app ? app->bytesTotal() : 0;
    // Nothing to load is everything loaded; a half percent rounds up.
    txtPerct = total > 0 ? std::floor(loaded / total * 100 + 0.5) : 100;
    if (txtPerct > loadedval && loadedval < 100) loadedval += 1;
    if (txtPerct >= 100 && loadedval >= 100 && !loadingVar) {
        loadingVar = true;
        runtime()->removeEnterFrame(RT_HANDLER(this, PreloaderClass::loadTick));
        runtime()->after(1000, [this] { loadCompleteFun(); }, this);
    }
}

void PreloaderClass::loadCompleteFun() {
    ClipPtr keep = self();  // the main timeline's next frame takes this screen away
    if (Clip* main = runtime()->root()) main->gotoAndPlay(2);
}

}  // namespace game
