/*
 * Stands in for the real services in memory: calls update public members that a test can preset or
 * inspect, then report to a shared trace. The trace is borrowed, and when it is null the state
 * still changes and only the text is dropped. A store is created on its first open and belongs to
 * its provider, so a later open of the same name sees what was written before.
 */
#include "runtime/fakes.h"

#include <cstdio>

#include "runtime/fields.h"

namespace rt {

void RecordingTrace::line(const std::string& text) {
    lines.push_back(text);
    if (echo) std::printf("%s\n", text.c_str()), std::fflush(stdout);
}

static void say(Trace* t, const std::string& s) {
    if (t) t->line(s);
}

// Looks up with find, not operator[], so asking for a missing key does not add it to `values`.
Store::Value FakeStore::get(const std::string& key) {
    auto it = values.find(key);
    Value v = it == values.end() ? Value{} : it->second;
    say(trace_, "store: " + name_ + " get " + key + " -> " +
                    (v.state == State::Absent ? "absent" : v.state == State::Null ? "null" : formatNumber(v.number)));
    return v;
}

void FakeStore::set(const std::string& key, double value) {
    values[key] = {State::Number, value};
    say(trace_, "store: " + name_ + " set " + key + " = " + formatNumber(value));
}

// The key stays in the map, so a later get reports "null", whereas after erase it is missing.
void FakeStore::setNull(const std::string& key) {
    values[key] = {State::Null, 0};
    say(trace_, "store: " + name_ + " set " + key + " = null");
}

void FakeStore::erase(const std::string& key) {
    values.erase(key);
    say(trace_, "store: " + name_ + " erase " + key);
}

bool FakeStore::flush() {
    ++flushes;
    say(trace_, "store: " + name_ + " flush");
    return true;
}

Store& FakeStores::open(const std::string& name) {
    // A new name yields an empty pointer here, filled on the next line. The store sits behind that
    // pointer, so the returned reference stays good as more stores are opened.
    auto& s = stores_[name];
    if (!s) s = std::make_unique<FakeStore>(name, trace_);
    say(trace_, "store: open " + name);
    return *s;
}

FakeStore* FakeStores::find(const std::string& name) {
    auto it = stores_.find(name);
    return it == stores_.end() ? nullptr : it->second.get();
}

void FakeMusic::play(const std::string& t, int loops) {
    // One playback at a time: a play while one runs stops it, said on the same line.
    std::string stops = playing ? " (stops " + track + ")" : "";
    // `stops` has to be built before this line, which overwrites `track`. Playing "b" over "a"
    // ends the trace line with "(stops a)".
    playing = true, ++starts, track = t;
    say(trace_, "music: play " + t + " from 0 loops " + std::to_string(loops) + stops);
}

void FakeMusic::stopAll() {
    playing = false;
    say(trace_, "music: stop all");
}

void FakeLinks::open(const std::string& url, const std::string& window) {
    opened.push_back(url);
    say(trace_, "link: open " + url + " " + window);
}

void FakeAds::showBanner(const std::string& unitId, int width, int height, Position pos) {
    ++banners;
    say(trace_, "ads: banner " + unitId + " " + std::to_string(width) + "x" + std::to_string(height) + " " +
                    (pos == Position::BottomCenter ? "bottom-center" : "top-center"));
}

bool FakeAds::interstitialReady() {
    say(trace_, std::string("ads: interstitial ready? ") + (ready ? "yes" : "no"));
    return ready;
}

// Showing uses up the ready interstitial: a second call without a load in between leaves `shown`
// alone. `ready` is cleared last because the count and the message both read it.
void FakeAds::showInterstitial() {
    if (ready) ++shown;
    say(trace_, ready ? "ads: interstitial shown" : "ads: interstitial show (none ready)");
    ready = false;
}

// With `loadsSucceed` off, `ready` keeps its value, so an interstitial that was already ready
// stays so.
void FakeAds::loadInterstitial(const std::string& unitId) {
    ++loads;
    if (loadsSucceed) ready = true;
    say(trace_, "ads: interstitial load " + unitId);
}

void FakeApp::keepAwake(bool on) {
    awake = on;
    say(trace_, std::string("app: keep awake ") + (on ? "on" : "off"));
}

void FakeApp::quit() {
    quitRequested = true;
    say(trace_, "app: quit");
}

void FakeApp::setDisplay(Align, Scale, bool fullScreen) {
    say(trace_, std::string("app: display top-left exact-fit") + (fullScreen ? " full-screen" : ""));
}

// Scripted values are returned as given, with no range check, and do not advance the generator:
// the seeded sequence in [0, 1) starts only once the script has run out.
double FakeRandom::next() {
    if (pos_ < script.size()) return script[pos_++];
    return std::uniform_real_distribution<double>(0.0, 1.0)(gen_);
}

}  // namespace rt
