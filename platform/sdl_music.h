#pragma once
// Music through SDL_mixer. Every assets/music/<track>.score is read at start-up and synthesised
// in the background into an in-memory WAV. Without an audio device the game runs silent: one
// trace line, no error.
#include <memory>
#include <string>
#include <vector>

#include "platform/score.h"
#include "runtime/services.h"

namespace platform {

class SdlMusic : public rt::Music {
public:
    // musicDir holds the *.score files.
    SdlMusic(const std::string& musicDir, rt::Trace* trace);
    ~SdlMusic() override;
    SdlMusic(const SdlMusic&) = delete;
    SdlMusic& operator=(const SdlMusic&) = delete;

    // Starts the track from its beginning, stopping whatever played; loops = times it plays.
    void play(const std::string& track, int loops) override;
    void stopAll() override;

    bool audioOn() const { return open_; }
    bool playing() const;
    std::vector<std::string> tracks() const;

private:
    struct Track;
    bool ready(Track& t);
    void say(const std::string& line);

    rt::Trace* trace_;
    bool open_ = false;
    bool subsystem_ = false;
    std::vector<std::unique_ptr<Track>> tracks_;
};

// SDL_mixer's loop count for the game's: a huge count (the game's "forever") becomes -1,
// below 1 plays once.
int mixerLoops(int loops);

}  // namespace platform
