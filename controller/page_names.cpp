#include "controller/page_names.h"

#include <initializer_list>
#include <string_view>

#include "controller/item_rules.h"

namespace game {
namespace {

struct PageNames {
    const char* label;
    std::initializer_list<const char*> names;  // dotted paths below the main timeline
};

// What the page scripts and the handlers reached from them look up by name.
const PageNames kPages[] = {
    {"startpage", {"play_btn", "Rate_mc", "more_btn", "stopPanel", "gamesClose_mc.yes_btn", "gamesClose_mc.no_btn"}},
    {"stagepage", {"nextlevel", "prevlevel", "coml.comlevel.levl1", "coml.comlevel.levl4"}},
    {"levelpage", {"coml.levl1", "coml.levl25"}},
    {"levelpage1", {"coml.levl1", "coml.levl25"}},
    {"levelpage2", {"coml.levl1", "coml.levl25"}},
    {"levelpage3", {"coml.levl1", "coml.levl25"}},
    {"gameend", {"play_btn1", "Rate_mc", "more_btn"}},
    {"playpage",
     {"stopPanel", "ophide", "options", "cont_mc", "inventory", "next_inv", "next_hit", "levelmc.leveltxt",
      "panel_stop", "stop_mc", "optionsPanel.closeOp", "optionsPanel.walk_mc", "optionsPanel.menuBtn",
      "optionsPanel.sound", "optionsPanel.levelSelectBtn", "gamesClose_mc.yes_btn", "gamesClose_mc.no_btn"}},
};

bool covers(const rt::FrameSpan& span, int frame, int total) {
    return frame == 0 || span.covers(frame, total);
}

// Whether `path` names a child or a named text of `sym` shown at `frame` (0: at any frame); the
// names below the first are looked for at any frame of their parent.
bool hasPath(const rt::Library& lib, const rt::Symbol& sym, int frame, std::string_view path) {
    size_t dot = path.find('.');
    std::string_view head = path.substr(0, dot);
    for (const rt::Element& e : sym.elements) {
        if (const auto* t = std::get_if<rt::TextDef>(&e)) {
            if (dot == std::string_view::npos && t->name == head && covers(t->span, frame, sym.frames)) return true;
            continue;
        }
        const auto* c = std::get_if<rt::ChildDef>(&e);
        if (!c || c->name != head || !covers(c->span, frame, sym.frames)) continue;
        if (dot == std::string_view::npos) return true;
        if (const rt::Symbol* inner = lib.find(c->symbol); inner && hasPath(lib, *inner, 0, path.substr(dot + 1)))
            return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> pageNameFaults(const rt::Library& lib) {
    std::vector<std::string> out;
    const rt::Symbol* root = lib.find(lib.settings.root);
    if (!root) return out;
    auto need = [&](const std::string& what, int frame, const std::string& path) {
        if (!hasPath(lib, *root, frame, path))
            out.push_back("controller: " + what + " needs a clip " + path + ", and " + root->file + " has none");
    };
    for (const PageNames& p : kPages) {
        auto at = root->labels.find(p.label);
        if (at == root->labels.end()) continue;
        for (const char* name : p.names) need(std::string("page ") + p.label, at->second, name);
    }
    // The close-up panels of the items, and what the item-use rules look up on the play page.
    auto play = root->labels.find("playpage");
    if (play == root->labels.end()) return out;
    for (const items::CloseUp& cu : items::closeUps()) {
        std::string panel = "panel" + std::to_string(cu.panel);
        need("the close-up of item " + std::to_string(cu.item), play->second, panel + ".close1");
    }
    for (const items::UseRule& r : items::useRules())
        if (r.scope == items::Scope::Page && r.clip)
            need("the rule for item " + std::to_string(r.items.empty() ? 0 : r.items.front()) + " on spot " + std::to_string(r.spot),
                 play->second, r.clip);
    return out;
}

}  // namespace game
