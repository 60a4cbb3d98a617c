/*
 * Score files are parsed in the constructor, and each one that parses is synthesised on its own
 * thread into an in-memory WAV for SDL_mixer to play. play() finds the track by name and calls
 * ready(), which on first use waits for the synthesis and loads the WAV; later plays reuse the
 * result. open_ guards playback, so without a device the calls do nothing. Teardown runs in
 * reverse: halt, free the tracks, close the mixer, leave SDL audio.
 */
#include "platform/sdl_music.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

namespace platform {

namespace fs = std::filesystem;

struct SdlMusic::Track {
    std::string name;
    std::future<std::vector<uint8_t>> pending;  // the WAV, being synthesised
    std::vector<uint8_t> wav;                   // Mix_Music reads from it while it plays
    Mix_Music* music = nullptr;
    bool failed = false;
    ~Track() {
        if (music) Mix_FreeMusic(music);
    }
};

int mixerLoops(int loops) {
    // An hour of a half-minute loop is more than anyone sits through: treat as forever.
    constexpr int kForever = 1000;
    // 0 and -5 become 1, 20 stays 20, and 1000 already counts as forever.
    if (loops >= kForever) return -1;
    return std::max(loops, 1);
}

SdlMusic::SdlMusic(const std::string& musicDir, rt::Trace* trace) : trace_(trace) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        say(std::string("music: no audio (") + SDL_GetError() + "), music off");
        return;
    }
    // Set before the device is opened, so the destructor still balances SDL_InitSubSystem when
    // there is none.
    subsystem_ = true;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        say(std::string("music: no audio device (") + Mix_GetError() + "), music off");
        return;
    }
    open_ = true;
    int rate = 44100, channels = 2;
    Uint16 format = 0;
    // The device may run at another rate than the one asked for; the tracks are synthesised at
    // this one.
    Mix_QuerySpec(&rate, &format, &channels);

    std::vector<fs::path> files;
    // With ec a missing directory gives an empty loop and a trace line instead of an exception.
    std::error_code ec;
    for (auto& e : fs::directory_iterator(musicDir, ec))
        if (e.path().extension() == ".score") files.push_back(e.path());
    if (ec) say("music: cannot read " + musicDir + ": " + ec.message());
    std::sort(files.begin(), files.end());
    for (auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        auto t = std::make_unique<Track>();
        t->name = path.stem().string();
        try {
            Score score = parseScore(text.str());
            // Synthesis takes a moment: it runs while the game loads, and a play waits for it.
            t->pending = std::async(std::launch::async, [score = std::move(score), rate] {
                return wavFile(synthesize(score, rate), rate);
            });
        } catch (const std::exception& e) {
            say("music: " + path.string() + ": " + e.what());
            continue;
        }
        tracks_.push_back(std::move(t));
    }
}

bool SdlMusic::ready(Track& t) {
    // get() leaves the future invalid, so this block runs once per track and later calls just
    // return the remembered outcome.
    if (t.pending.valid()) {
        try {
            t.wav = t.pending.get();
        } catch (const std::exception& e) {
            say("music: " + t.name + ": " + e.what());
            t.failed = true;
        }
        // The RWops reads wav in place, so wav must not change while music exists. The 1 below
        // hands rw to SDL_mixer to free.
        SDL_RWops* rw = t.failed ? nullptr : SDL_RWFromConstMem(t.wav.data(), int(t.wav.size()));
        t.music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
        if (!t.music && !t.failed) say("music: " + t.name + " not playable: " + Mix_GetError());
        t.failed = !t.music;
    }
    return !t.failed;
}

SdlMusic::~SdlMusic() {
    if (open_) {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
    }
    // Tracks must go while the mixer is still open, for Mix_FreeMusic. A track still being
    // synthesised blocks here, since a std::async future waits in its destructor.
    tracks_.clear();
    if (open_) Mix_CloseAudio();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMusic::say(const std::string& line) {
    if (trace_) trace_->line(line);
}

void SdlMusic::play(const std::string& track, int loops) {
    if (!open_) return;
    auto it = std::find_if(tracks_.begin(), tracks_.end(), [&](auto& t) { return t->name == track; });
    if (it == tracks_.end()) {
        say("music: no track " + track);
        return;
    }
    // Checked before halting, so a track that cannot be loaded leaves the current music playing.
    if (!ready(**it)) return;
    Mix_HaltMusic();  // one playback at a time; a new play starts over
    if (Mix_PlayMusic((*it)->music, mixerLoops(loops)) != 0) say("music: " + track + " did not start: " + Mix_GetError());
}

void SdlMusic::stopAll() {
    if (!open_) return;
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
}

bool SdlMusic::playing() const {
    return open_ && Mix_PlayingMusic() != 0;
}

std::vector<std::string> SdlMusic::tracks() const {
    std::vector<std::string> names;
    for (auto& t : tracks_) names.push_back(t->name);
    return names;
}

}  // namespace platform
