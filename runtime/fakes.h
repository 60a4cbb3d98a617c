#pragma once
// Recording fakes of the services: each call writes one trace line ("store: ...", "music: ...",
// "link: ...", "ads: ...", "app: ...") and keeps what a test wants to look at.
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/services.h"

namespace rt {

class RecordingTrace : public Trace {
public:
    void line(const std::string& text) override;
    std::vector<std::string> lines;
    bool echo = false;  // also print to stdout
};

class FakeStore : public Store {
public:
    FakeStore(std::string name, Trace* trace) : name_(std::move(name)), trace_(trace) {}
    Value get(const std::string& key) override;
    void set(const std::string& key, double value) override;
    void setNull(const std::string& key) override;
    void erase(const std::string& key) override;
    bool flush() override;
    std::map<std::string, Value> values;
    int flushes = 0;

private:
    std::string name_;
    Trace* trace_;
};

class FakeStores : public StoreProvider {
public:
    explicit FakeStores(Trace* trace) : trace_(trace) {}
    Store& open(const std::string& name) override;
    FakeStore* find(const std::string& name);

private:
    Trace* trace_;
    std::map<std::string, std::unique_ptr<FakeStore>> stores_;
};

class FakeMusic : public Music {
public:
    explicit FakeMusic(Trace* trace) : trace_(trace) {}
    void play(const std::string& track, int loops) override;
    void stopAll() override;
    bool playing = false;
    int starts = 0;
    std::string track;

private:
    Trace* trace_;
};

class FakeLinks : public Links {
public:
    explicit FakeLinks(Trace* trace) : trace_(trace) {}
    void open(const std::string& url, const std::string& window) override;
    std::vector<std::string> opened;

private:
    Trace* trace_;
};

// Interstitials become ready on the next load (a test may turn that off).
class FakeAds : public Ads {
public:
    explicit FakeAds(Trace* trace) : trace_(trace) {}
    void showBanner(const std::string& unitId, int width, int height, Position pos) override;
    bool interstitialReady() override;
    void showInterstitial() override;
    void loadInterstitial(const std::string& unitId) override;
    bool ready = false;
    bool loadsSucceed = true;
    int shown = 0, loads = 0, banners = 0;

private:
    Trace* trace_;
};

class FakeApp : public AppServices {
public:
    explicit FakeApp(Trace* trace) : trace_(trace) {}
    void keepAwake(bool on) override;
    void quit() override;
    void setDisplay(Align align, Scale scale, bool fullScreenInteractive) override;
    double bytesLoaded() override { return loaded; }
    double bytesTotal() override { return total; }
    double loaded = 1, total = 1;
    bool quitRequested = false;
    bool awake = false;

private:
    Trace* trace_;
};

// Deterministic source; a test may script the values it returns.
class FakeRandom : public Random {
public:
    explicit FakeRandom(uint64_t seed = 1) : gen_(seed) {}
    double next() override;
    std::vector<double> script;  // returned first, in order

private:
    std::mt19937_64 gen_;
    size_t pos_ = 0;
};

// All fakes together, wired into a Services record.
struct FakeServices {
    RecordingTrace trace;
    FakeStores stores{&trace};
    FakeMusic music{&trace};
    FakeLinks links{&trace};
    FakeAds ads{&trace};
    FakeApp app{&trace};
    FakeRandom random;
    Services services() {
        return {&trace, &stores, &music, &links, &ads, &app, &random};
    }
};

}  // namespace rt
