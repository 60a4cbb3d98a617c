/*
 * Builds each reveal clip's frame steps from its catalogue row and installs them at construction.
 * The reward is offered only in the done frame's steps, so reaching that frame is what releases
 * it.
 */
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

FrameScripts revealScripts(const RevealRow& r) {
    FrameScripts s;
    // A self-playing clip gets no stop here: gbhcopy4_106 runs on to frame 26, then stops and
    // offers thing1.
    if (r.form != RevealForm::SelfPlaying) s[1].push_back({.act = Act::Stop});
    Effects& done = s[r.doneFrame];
    // The stop precedes the offer; fgfvgcopy5_1528 has only the offer.
    if (r.doneStops) done.push_back({.act = Act::Stop});
    done.push_back({.act = Act::Offer, .value = r.reward});
    return s;
}

void RevealClip::construct() {
    addScripts(scripts_);
}

void registerRevealClips(rt::ClassRegistry& reg) {
    for (const RevealRow& row : kReveals)
        reg.add(row.className, [&row] { return std::make_shared<RevealClip>(row); });
}

}  // namespace clips
