#include "clips/spot_clips.h"

#include <memory>

#include "controller/mainclass.h"

namespace clips {
namespace {

const SpotClipRow kSpots[] = {
    // class          spot  done frame  effect
    {kExitDoorClass, 1, 13, DoneEffect::EndLevel},
};

}  // namespace

std::span<const SpotClipRow> spotClipCatalogue() {
    return kSpots;
}

void SpotClip::construct() {
    onFrame(1, [this] {
        stop();
        later(0, [this] { wireSpot(row_.spot); });
    });
    if (row_.doneFrame > 1) onFrame(row_.doneFrame, [this] { done(); });
}

void SpotClip::done() {
    stop();
    switch (row_.effect) {
        case DoneEffect::None:
            break;
        case DoneEffect::EndLevel: {
            if (rt::Clip* boy = roomClip("boy_mc")) boy->gotoAndStop(3);
            later(kExitDelayMs, [this] { endLevel(); });
            game::Mainclass* m = controller();
            if (rt::Clip* overlay = m ? m->page("stop_mc") : nullptr) overlay->setVisible(false);
            break;
        }
    }
}

void SpotClip::endLevel() {
    // A door left behind with an abandoned scene does not end the level being played now.
    if (!inCurrentScene()) return;
    controller()->removefun1();
}

void registerSpotClips(rt::ClassRegistry& reg) {
    for (const SpotClipRow& row : kSpots)
        reg.add(row.className, [&row] { return std::make_shared<SpotClip>(row); });
}

}  // namespace clips
