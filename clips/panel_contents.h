#pragma once
// The contents `objj` of the close-up panels that have a state of their own (frame 1 unsolved,
// frame 2 solved), and the inventory's item clips whose looks those contents change.
//
// One generic kind of content; each class is a row of the catalogue:
//   a spot content holds spot 3 (`hitobj3`), which an item-use rule sends to frame 2;
//   a lock content is opened by a dial lock and offers the level key (`thing1`) on frame 2.
// Frame 2 of either changes the look of the panel's item in the inventory.
#include <span>

#include "clips/scene_clip.h"
#include "runtime/registry.h"

namespace clips {

enum class ContentKind { Spot, Lock };

struct PanelContentRow {
    const char* className;
    ContentKind kind;
    int item;          // the close-up item whose look frame 2 changes
    bool lookIsItem;   // the item clip itself has the two looks (obj40), not a look clip inside it
    bool stopsOnDone;  // false where the sender has already stopped it at frame 2
};

// What a panel content of that row does: frame 1 stops and (a spot content) wires spot 3 after
// 0 ms; frame 2 stops where the row says so, offers the key (a lock content) and changes the look
// of its close-up item in the inventory.
FrameScripts panelContentScripts(const PanelContentRow& row);

class PanelContent : public SceneClip {
public:
    explicit PanelContent(const PanelContentRow& row) : row_(row), scripts_(panelContentScripts(row)) {}
    void construct() override;
    const PanelContentRow& row() const { return row_; }

private:
    const PanelContentRow& row_;
    const FrameScripts scripts_;
};

std::span<const PanelContentRow> panelContentCatalogue();

// One of the 100 inventory item clips "obj1" .. "obj100": the controller keeps the item's number
// and its slot on it.
class InventoryItem : public rt::Clip {
public:
    InventoryItem() {
        fields_.add("id", &id);
        fields_.add("refid", &refid);
        fields_.add("pressed", &pressed);
    }
    int id = 0;     // its own item number, written when it is stored
    int refid = 0;  // the slot that holds it
    bool pressed = false;
};

// The content classes and "InventoryItem".
void registerPanelContents(rt::ClassRegistry& reg);

}  // namespace clips
