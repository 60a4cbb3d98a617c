#include "clips/panel_contents.h"

#include <memory>
#include <string>


namespace clips {
namespace {

using K = ContentKind;

const PanelContentRow kContents[] = {
    // class             kind     item  look is the item clip  stops on frame 2
    {"sytuy_1972",     K::Spot, 6,  false, true},   // panel3
    {"erytyuj_1978",   K::Spot, 14, false, true},   // panel7
    {"hbngvfh_1982",   K::Spot, 24, false, true},   // panel10
    {"styrftyuh_2028", K::Spot, 72, false, false},  // panel36: the rule stops it there
    {"jhjnjm_1847",    K::Lock, 40, true,  true},   // panel17, opened by doorpuz2
    {"jhjnjm_906",     K::Lock, 43, false, true},   // panel19, opened by doorpuz4
    {"bcvbnc_2005",    K::Lock, 56, false, true},   // panel23, opened by its own doorpuz5
    {"bcvbnc_1553",    K::Lock, 56, false, true},   // the same without a lock; drawn nowhere yet
};

}  // namespace

std::span<const PanelContentRow> panelContentCatalogue() {
    return kContents;
}

FrameScripts panelContentScripts(const PanelContentRow& r) {
    FrameScripts s;
    s[1].push_back({.act = Act::Stop});
    if (r.kind == K::Spot) s[1].push_back({.act = Act::WireSpot, .value = 3, .afterMs = 0});
    Effects& done = s[2];
    if (r.stopsOnDone) done.push_back({.act = Act::Stop});
    if (r.kind == K::Lock) done.push_back({.act = Act::Offer, .value = 1});
    std::string obj = "inventory.obj" + std::to_string(r.item);
    done.push_back({.act = Act::PageClipFrame, .value = 2, .name = r.lookIsItem ? obj : obj + ".obj" + std::to_string(r.item)});
    return s;
}

void PanelContent::construct() {
    addScripts(scripts_);
}

void registerPanelContents(rt::ClassRegistry& reg) {
    for (const PanelContentRow& row : kContents)
        reg.add(row.className, [&row] { return std::make_shared<PanelContent>(row); });
    reg.add<InventoryItem>("InventoryItem");
}

}  // namespace clips
