#include "clips/reveal.h"

#include <memory>

namespace clips {
namespace {

using F = RevealForm;

const RevealRow kReveals[] = {
    // class, form, done frame, reward, the done frame stops, sockets
    {"fgfvgcopy4_1355", F::Bare, 2, 1, true, {}},
    {"fgfvgcopy5_1528", F::Bare, 2, 1, false, {}},
    {"hjjnmk_810", F::SocketHolder, 2, 1, true, {"s1", "s2", "s3"}},
    {"nhjmh_295", F::SocketHolder, 2, 76, true, {"s1", "s2", "s3"}},
    {"jnhj_1025", F::SocketHolder, 2, 1, true, {"ct1", "ct2", "ct3"}},
    {"gbhcopy4_106", F::SelfPlaying, 26, 1, true, {}},
};

}  // namespace

std::span<const RevealRow> revealCatalogue() {
    return kReveals;
}

void RevealClip::construct() {
    if (row_.form != RevealForm::SelfPlaying) onFrame(1, [this] { stop(); });
    onFrame(row_.doneFrame, [this] { done(); });
}

void RevealClip::done() {
    if (row_.doneStops) stop();
    offer(row_.reward);
}

void registerRevealClips(rt::ClassRegistry& reg) {
    for (const RevealRow& row : kReveals)
        reg.add(row.className, [&row] { return std::make_shared<RevealClip>(row); });
}

}  // namespace clips
