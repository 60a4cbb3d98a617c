#pragma once
// Drawn labels must not wrap in their boxes (only where the text breaks its own lines), in the
// font the game draws them with.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <variant>

#include "platform/ttf_text.h"
#include "runtime/content.h"

namespace text_fit {

// Checks every text of the symbols `pick` chooses; returns how many were checked.
inline int expectTextsFit(const rt::Library& lib, const std::function<bool(const std::string& name, const rt::Symbol&)>& pick) {
    platform::TtfTextPainter text;
    int checked = 0;
    for (auto& [name, sym] : lib.symbols) {
        if (!pick(name, *sym)) continue;
        for (auto& el : sym->elements) {
            auto* t = std::get_if<rt::TextDef>(&el);
            if (!t) continue;
            ++checked;
            size_t lines = 1 + size_t(std::count(t->text.begin(), t->text.end(), '\n'));
            EXPECT_EQ(text.wrap(t->text, t->size, t->bold, t->w).size(), lines) << name << ": \"" << t->text << "\"";
            EXPECT_GE(t->h, t->size) << name << ": \"" << t->text << "\"";
        }
    }
    return checked;
}

}  // namespace text_fit
