/*
 * Puts a logging layer between the game and its stores. TracedStores hands out one TracedStore for
 * each name; that wrapper passes each call on to the real store and then writes a trace line with
 * the outcome. Both keep references only, so the wrapped provider and the trace must outlive them.
 */
#pragma once
// Wraps a real store so that headless runs show what the game reads and writes.
#include <map>
#include <memory>
#include <string>

#include "runtime/fields.h"
#include "runtime/services.h"

namespace app {

class TracedStore : public rt::Store {
public:
    TracedStore(std::string name, rt::Store& inner, rt::Trace& trace) : name_(std::move(name)), inner_(inner), trace_(trace) {}
    Value get(const std::string& key) override {
        // The value is read once and returned unchanged, with its state: absent and null are
        // traced as words, since the number has a meaning only otherwise.
        Value v = inner_.get(key);
        trace_.line("store: " + name_ + " get " + key + " -> " +
                    (v.state == State::Absent ? "absent" : v.state == State::Null ? "null" : rt::formatNumber(v.number)));
        return v;
    }
    void set(const std::string& key, double value) override {
        inner_.set(key, value);
        trace_.line("store: " + name_ + " set " + key + " = " + rt::formatNumber(value));
    }
    void setNull(const std::string& key) override {
        inner_.setNull(key);
        trace_.line("store: " + name_ + " set " + key + " = null");
    }
    void erase(const std::string& key) override {
        inner_.erase(key);
        trace_.line("store: " + name_ + " erase " + key);
    }
    bool flush() override {
        // A failed flush is marked in the trace and still reported to the caller.
        bool ok = inner_.flush();
        trace_.line("store: " + name_ + " flush" + (ok ? "" : " failed"));
        return ok;
    }

private:
    std::string name_;
    rt::Store& inner_;
    rt::Trace& trace_;
};

class TracedStores : public rt::StoreProvider {
public:
    TracedStores(rt::StoreProvider& inner, rt::Trace& trace) : inner_(inner), trace_(trace) {}
    rt::Store& open(const std::string& name) override {
        // A new name makes an empty entry, filled on the first open. Later opens reuse the wrapper
        // but are traced as well.
        auto& s = stores_[name];
        if (!s) s = std::make_unique<TracedStore>(name, inner_.open(name), trace_);
        trace_.line("store: open " + name);
        return *s;
    }

private:
    rt::StoreProvider& inner_;
    rt::Trace& trace_;
    // The wrappers live on the heap, so references given out by open stay valid as more names are
    // added.
    std::map<std::string, std::unique_ptr<TracedStore>> stores_;
};

}  // namespace app
