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

void PanelContent::construct() {
    onFrame(1, [this] {
        stop();
        if (row_.kind == K::Spot) later(0, [this] { ff(); });
    });
    onFrame(2, [this] { done(); });
}

void PanelContent::ff() {
    wireSpot(3);
}

void PanelContent::done() {
    if (row_.stopsOnDone) stop();
    if (row_.kind == K::Lock) offer(1);
    game::ClipHost* h = host();
    if (!h) return;
    std::string obj = "inventory.obj" + std::to_string(row_.item);
    rt::Clip* look = h->page(row_.lookIsItem ? obj : obj + ".obj" + std::to_string(row_.item));
    if (look) look->gotoAndStop(2);
}

void registerPanelContents(rt::ClassRegistry& reg) {
    for (const PanelContentRow& row : kContents)
        reg.add(row.className, [&row] { return std::make_shared<PanelContent>(row); });
    reg.add<InventoryItem>("InventoryItem");
}

}  // namespace clips
