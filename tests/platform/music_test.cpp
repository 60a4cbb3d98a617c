/*
 * Follows music from score text to playback. parseScore reads the text, synthesize turns it into
 * 16-bit mono samples, wavFile puts a header before them, and SdlMusic loads the .score files of a
 * directory and plays them by name. The synthesis tests measure the samples themselves, by
 * loudness, peak and zero crossings, and need no audio device. The SdlMusic tests choose SDL's
 * audio driver through an environment variable, which must be set before the object is made.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/score.h"
#include "platform/sdl_music.h"
#include "runtime/fakes.h"
#include "temp_dir.h"

namespace platform {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

const std::string kShipped = std::string(DOORS_SOURCE_DIR) + "/assets/music/bgSound.score";

// One pure tone: the pitch and the length are easy to check.
const char* kTone = R"(
tempo 60
beats 2
instrument sine wave=additive harmonics=1 attack=0.01 decay=0.1 sustain=1 release=0.01
voice v instrument=sine volume=0.5
notes A4:2
)";

// Root mean square loudness, where 1 is full scale. The samples must not be empty, or the division
// gives NaN.
double rms(const std::vector<int16_t>& pcm) {
    double sum = 0;
    for (int16_t s : pcm) sum += double(s) * s;
    return std::sqrt(sum / double(pcm.size())) / 32768.0;
}

TEST(Score, TheGamesLoopIsACalmHalfMinute) {
    Score sc = parseScore(readFile(kShipped));
    EXPECT_GE(sc.seconds(), 20);
    EXPECT_LE(sc.seconds(), 40);
    EXPECT_GE(sc.voices.size(), 3u);
    for (auto& v : sc.voices) {
        SCOPED_TRACE(v.name);
        EXPECT_FALSE(v.notes.empty());
        // Every voice fills the loop, so none of them drifts against the others when it repeats.
        EXPECT_DOUBLE_EQ(v.length, sc.beats);
    }
}

TEST(Score, TheGamesLoopSoundsWithoutClippingOrASeam) {
    const int rate = 22050;
    Score sc = parseScore(readFile(kShipped));
    auto pcm = synthesize(sc, rate);
    // The loop's length is its time in seconds times the rate, rounded to the nearest sample.
    ASSERT_EQ(pcm.size(), size_t(std::llround(sc.seconds() * rate)));
    EXPECT_GT(rms(pcm), 0.03);
    int peak = 0, step = 0;
    for (size_t i = 0; i < pcm.size(); i++) {
        // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
        peak = std::max(peak, std::abs(int(pcm[i])));
        if (i) step = std::max(step, std::abs(pcm[i] - pcm[i - 1]));
    }
    EXPECT_LT(peak, 32767);
    // The loudest sample sits at the score's level: a level of 0.9 would give about 29490. The
    // margin of 2 allows for rounding.
    EXPECT_NEAR(peak, sc.level * 32767, 2);
    // Looping back to the start is no bigger a jump than any step inside the loop.
    EXPECT_LE(std::abs(pcm.front() - pcm.back()), step);
    // No second of it is silent.
    for (size_t s = 0; s + rate <= pcm.size(); s += rate) {
        // Whole seconds only; a shorter piece at the end of the loop is not measured.
        std::vector<int16_t> second(pcm.begin() + long(s), pcm.begin() + long(s + rate));
        EXPECT_GT(rms(second), 0.01) << "second " << s / rate;
    }
}

TEST(Score, AToneHasItsPitchAndLength) {
    for (int rate : {8000, 44100, 48000}) {
        SCOPED_TRACE(rate);
        auto pcm = synthesizeScore(kTone, rate);
        // Two beats at tempo 60 last two seconds.
        ASSERT_EQ(pcm.size(), size_t(2 * rate));
        // Rising zero crossings over the middle second: 440 for A4.
        int crossings = 0;
        // Covers the time from 0.5 to 1.5 seconds, away from attack and release. Each rise from
        // negative to non-negative counts one period, so a second of A4 gives 440, give or take
        // one cut off at either end.
        for (int i = rate / 2 + 1; i < rate / 2 * 3; i++) crossings += pcm[i - 1] < 0 && pcm[i] >= 0;
        EXPECT_NEAR(crossings, 440, 2);
    }
}

TEST(Score, RestsAreSilentAndChordsLouderThanTheirNotes) {
    // At tempo 120 and 8000 samples a second, a beat is 4000 samples. The note ends at 4000 and
    // its release of 0.05 seconds adds 400, so from 6000 on the samples must be exactly zero.
    const std::string head =
        "tempo 120\nbeats 4\nlevel 0.9\n"
        "instrument s wave=additive harmonics=1 attack=0.01 decay=0.1 sustain=1 release=0.05\n"
        "voice v instrument=s volume=0.5\n";
    auto pcm = synthesizeScore(head + "notes A4:1 r:3\n", 8000);
    // Beat 1 sounds; from the middle of beat 2 on, after the release, nothing does.
    std::vector<int16_t> rest(pcm.begin() + 6000, pcm.end());
    EXPECT_EQ(rms(rest), 0);
    EXPECT_GT(rms(std::vector<int16_t>(pcm.begin(), pcm.begin() + 4000)), 0.1);
}

TEST(Score, SoundPastTheEndWrapsToTheStart) {
    // A long release rings on after the last beat: it must be heard at the loop's start.
    auto pcm = synthesizeScore(
        "tempo 60\nbeats 2\n"
        "instrument s wave=additive harmonics=1 attack=0.01 decay=0.1 sustain=1 release=1\n"
        "voice v instrument=s volume=0.5\nnotes r:1 A4:1\n",
        8000);
    // The first beat is a rest, and the note fills the second beat up to the loop's end. Sound in
    // the first quarter second can therefore only be the release carried round.
    EXPECT_GT(rms(std::vector<int16_t>(pcm.begin(), pcm.begin() + 2000)), 0.05);
}

// A faulty score and a part of the message it must cause, mostly with the line number.
struct BadScore {
    const char* name;
    std::string text;
    std::string error;  // found in the message
};
// Shown by CTest next to the test name.
void PrintTo(const BadScore& c, std::ostream* os) {
    *os << c.name;
}

class ScoreErrors : public ::testing::TestWithParam<BadScore> {};

TEST_P(ScoreErrors, NameTheLineAndTheFault) {
    try {
        // Must throw std::runtime_error; an exception of another type passes the catch below and
        // fails the test.
        synthesizeScore(GetParam().text, 8000);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().error), std::string::npos) << e.what();
    }
}

const std::string kHead = "tempo 60\nbeats 4\ninstrument s wave=additive\n";  // lines 1-3

INSTANTIATE_TEST_SUITE_P(
    Scores, ScoreErrors,
    ::testing::Values(
        BadScore{"unknown_statement", "tempo 60\nbeats 4\nloudness 3\n", "score line 3: unknown statement 'loudness'"},
        BadScore{"no_tempo", "beats 4\ninstrument s\nvoice v instrument=s\nnotes A4:1\n", "score line 5: no tempo"},
        BadScore{"no_voices", "tempo 60\nbeats 4\n", "score line 3: no voices"},
        BadScore{"tempo_too_fast", "tempo 900\n", "score line 1: tempo 900 is out of range"},
        BadScore{"tempo_not_a_number", "tempo fast\n", "score line 1: tempo is not a number"},
        BadScore{"too_long", "tempo 20\nbeats 100\n", "longer than 3 minutes"},
        BadScore{"notes_before_voice", kHead + "notes A4:1\n", "score line 4: notes before any voice"},
        BadScore{"unknown_instrument", kHead + "voice v instrument=piano\n", "score line 4: unknown instrument 'piano'"},
        BadScore{"voice_without_instrument", kHead + "voice v volume=0.2\n", "score line 4: voice 'v' names no"},
        BadScore{"bad_pitch", kHead + "voice v instrument=s\nnotes A4:1 H4:1\n", "score line 5: bad pitch 'H4'"},
        BadScore{"bad_octave", kHead + "voice v instrument=s\nnotes A9:1\n", "score line 5: bad pitch 'A9'"},
        BadScore{"zero_length", kHead + "voice v instrument=s\nnotes A4:0\n", "score line 5: length '0'"},
        BadScore{"bad_fraction", kHead + "voice v instrument=s\nnotes A4:1/0\n", "score line 5: bad length '1/0'"},
        BadScore{"no_colon", kHead + "voice v instrument=s\nnotes A4\n", "score line 5: note 'A4' has no ':length'"},
        BadScore{"loud_velocity", kHead + "voice v instrument=s\nnotes A4:1@2\n", "score line 5: velocity 2"},
        BadScore{"past_the_loop", kHead + "voice v instrument=s\nnotes A4:2\nnotes C5:3\n",
                 "score line 6: voice 'v' runs past the loop"},
        BadScore{"unknown_setting", "tempo 60\nbeats 4\ninstrument s colour=red\n",
                 "score line 3: unknown instrument setting 'colour'"},
        BadScore{"silent_harmonics", "tempo 60\nbeats 4\ninstrument s harmonics=0,0\n",
                 "score line 3: harmonics are all zero"},
        BadScore{"instrument_twice", kHead + "instrument s wave=fm\n", "score line 4: instrument 's' defined twice"},
        BadScore{"bad_wave", "tempo 60\nbeats 4\ninstrument s wave=saw\n", "score line 3: unknown wave 'saw'"},
        BadScore{"control_bytes", "tempo 60\nbeats 4\n\x1b[2J\n", "score line 3: unknown statement '\\x1b[2J'"},
        BadScore{"beats_after_voice", kHead + "voice v instrument=s\nbeats 8\n", "score line 5: 'beats' must come"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Score, WavFileIsReadableBySdl) {
    auto pcm = synthesizeScore(kTone, 8000);
    auto wav = wavFile(pcm, 8000);
    // A header of 44 bytes, then two bytes for each sample: 16000 samples make 32044 bytes.
    ASSERT_EQ(wav.size(), 44 + 2 * pcm.size());
    SDL_AudioSpec got;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    // The argument 1 makes SDL close the memory stream itself, also when loading fails.
    ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1, &got, &buf, &len), nullptr)
        << SDL_GetError();
    EXPECT_EQ(got.freq, 8000);
    EXPECT_EQ(got.channels, 1);
    EXPECT_EQ(got.format, AUDIO_S16LSB);
    ASSERT_EQ(len, 2 * pcm.size());
    EXPECT_EQ(std::memcmp(buf, wav.data() + 44, len), 0);
    // SDL allocated this buffer, so it has to be freed through SDL.
    SDL_FreeWAV(buf);
}

// The loop count the game asks for and the count the mixer must be given.
struct LoopCase {
    int game, mixer;
};
// Shown by CTest next to the test name.
void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << std::to_string(c.game);
}

class MixerLoops : public ::testing::TestWithParam<LoopCase> {};

TEST_P(MixerLoops, MapTheGamesCount) {
    EXPECT_EQ(mixerLoops(GetParam().game), GetParam().mixer);
}

// From 1000 up the count means endless, which is -1 for the mixer, while 999 is still taken
// literally. Zero and negative counts play once.
INSTANTIATE_TEST_SUITE_P(Counts, MixerLoops,
                         ::testing::Values(LoopCase{INT_MAX, -1}, LoopCase{1000, -1}, LoopCase{999, 999},
                                           LoopCase{3, 3}, LoopCase{1, 1}, LoopCase{0, 1}, LoopCase{-1, 1}),
                         [](const auto& info) {
                             // The plain number would not do as a name: gtest does not accept the
                             // minus sign of -1.
                             return "loops_" + testing::testName(std::to_string(info.param.game));
                         });

// Sets an environment variable for the scope.
class Env {
public:
    Env(const char* name, const char* value) : name_(name) {
        // Copies the old value, since setenv may invalidate the pointer that getenv returned.
        if (const char* v = getenv(name)) had_ = true, old_ = v;
        setenv(name, value, 1);
    }
    // A variable that was not set before is removed again, not left behind as an empty one.
    ~Env() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(SdlMusic, PlaysRestartsAndStopsOnTheDummyDevice) {
    // Declared before music, so the driver is chosen before SdlMusic starts and put back only
    // after it is destroyed.
    Env driver("SDL_AUDIODRIVER", "dummy");
    TempDir dir;
    writeFile(dir.file("tone.score"), kTone);
    writeFile(dir.file("broken.score"), "tempo 60\nbeats 4\nnoise\n");
    writeFile(dir.file("notes.txt"), "not a score");
    rt::RecordingTrace trace;
    SdlMusic music(dir.path(), &trace);
    if (!music.audioOn()) GTEST_SKIP() << "no dummy audio here: " << trace.lines.at(0);
    // The broken score is dropped and the text file ignored, without keeping the good track from
    // loading.
    EXPECT_EQ(music.tracks(), std::vector<std::string>{"tone"});
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_NE(trace.lines[0].find("broken.score: score line 3: unknown statement"), std::string::npos) << trace.lines[0];

    music.play("tone", INT_MAX);
    EXPECT_TRUE(music.playing());
    // Called while the endless loop is still running: the new request must take over and leave
    // music playing.
    music.play("tone", 1);
    EXPECT_TRUE(music.playing());
    music.stopAll();
    EXPECT_FALSE(music.playing());
    // An unknown name after a stop must start nothing and say so in the trace.
    music.play("nothing", 1);
    EXPECT_FALSE(music.playing());
    EXPECT_EQ(trace.lines.back(), "music: no track nothing");
}

TEST(SdlMusic, WithoutAnAudioDeviceIsSilentNotAnError) {
    // SDL knows no driver of this name, so opening audio fails on any machine.
    Env driver("SDL_AUDIODRIVER", "no-such-driver");
    TempDir dir;
    writeFile(dir.file("tone.score"), kTone);
    rt::RecordingTrace trace;
    SdlMusic music(dir.path(), &trace);
    EXPECT_FALSE(music.audioOn());
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_NE(trace.lines[0].find("music off"), std::string::npos) << trace.lines[0];
    // With audio off these calls must do nothing and add no trace line; the count at the end is
    // still the single line from start-up.
    music.play("tone", INT_MAX);
    music.stopAll();
    EXPECT_FALSE(music.playing());
    EXPECT_EQ(trace.lines.size(), 1u);
}

}  // namespace
}  // namespace platform
