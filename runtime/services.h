#pragma once
// Device services the game uses, as small interfaces. Real ones live in platform/,
// recording fakes (fakes.h) serve tests and headless runs.
#include <functional>
#include <optional>
#include <string>

namespace rt {

class Trace {
public:
    virtual ~Trace() = default;
    virtual void line(const std::string& text) = 0;
};

// A named key-value store of numbers that persists between runs.
class Store {
public:
    enum class State { Absent, Null, Number };
    struct Value {
        State state = State::Absent;
        double number = 0;
    };
    virtual ~Store() = default;
    virtual Value get(const std::string& key) = 0;
    virtual void set(const std::string& key, double value) = 0;
    virtual void setNull(const std::string& key) = 0;
    // Forgets the key: it reads as absent and is not written again.
    virtual void erase(const std::string& key) = 0;
    virtual bool flush() = 0;
};

class StoreProvider {
public:
    virtual ~StoreProvider() = default;
    // Opens (or creates) the store of that name; the provider owns it for the run.
    virtual Store& open(const std::string& name) = 0;
};

class Music {
public:
    virtual ~Music() = default;
    // Plays the named track from its start; loops = how many times it repeats.
    virtual void play(const std::string& track, int loops) = 0;
    virtual void stopAll() = 0;
};

class Links {
public:
    virtual ~Links() = default;
    virtual void open(const std::string& url, const std::string& window) = 0;
};

class Ads {
public:
    enum class Position { BottomCenter, TopCenter };
    virtual ~Ads() = default;
    virtual void showBanner(const std::string& unitId, int width, int height, Position pos) = 0;
    virtual bool interstitialReady() = 0;
    virtual void showInterstitial() = 0;
    virtual void loadInterstitial(const std::string& unitId) = 0;
};

// What the application itself does for the game.
class AppServices {
public:
    enum class Align { TopLeft };
    enum class Scale { ExactFit };
    virtual ~AppServices() = default;
    virtual void keepAwake(bool on) = 0;
    virtual void quit() = 0;
    virtual void setDisplay(Align align, Scale scale, bool fullScreenInteractive) = 0;
    virtual double bytesLoaded() = 0;
    virtual double bytesTotal() = 0;
};

class Random {
public:
    virtual ~Random() = default;
    virtual double next() = 0;  // in [0, 1)
};

struct Services {
    Trace* trace = nullptr;
    StoreProvider* stores = nullptr;
    Music* music = nullptr;
    Links* links = nullptr;
    Ads* ads = nullptr;
    AppServices* app = nullptr;
    Random* random = nullptr;
};

}  // namespace rt
