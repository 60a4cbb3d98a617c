#pragma once
// Music as a small text score, synthesised at start-up (no recordings ship with the game).
//
//   # comment                     from a '#' that starts a word to the end of the line
//   tempo 66                      beats per minute (20..300)
//   beats 32                      loop length in beats; the sound is exactly this long
//   level 0.5                     peak of the final mix, full scale = 1 (0 < level <= 0.9)
//   echo 0.75 0.35                echo delay in beats and feedback (0..0.9), for voices with echo=
//   instrument NAME key=value...  a sound (see below)
//   voice NAME instrument=NAME volume=0.3 [echo=0.4] [lowpass=HZ]
//   notes TOKEN...                notes of the last voice, in order; may repeat on many lines
//
// Instruments: wave=additive with harmonics=1,0.5,0.25 (levels of partials 1, 2, 3...), or
// wave=fm with ratio= (modulator / carrier) index= (modulation depth) brightness= (seconds
// for the index to fall to a third); envelope attack= decay= release= (seconds) sustain=
// (level 0..1); detune= (cents: two oscillators either side); vibrato= (Hz) depth= (cents).
//
// Note tokens: PITCH:BEATS[@VELOCITY], e.g. A4:1, C#5:0.5, Bb3:1/3, E4:2@0.6; a chord joins
// pitches with '+' (A3+C4+E4:4); r:BEATS is a rest. A voice may be shorter than the loop,
// never longer. Sound ringing past the loop's end wraps round to its start, so it loops
// without a seam.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {

struct ScoreInstrument {
    bool fm = false;
    std::vector<double> harmonics{1.0};
    double ratio = 1, index = 1, brightness = 0.5;
    double attack = 0.01, decay = 0.3, sustain = 0.7, release = 0.5;
    double detune = 0, vibrato = 0, depth = 0;
};

struct ScoreNote {
    double beat = 0, beats = 1;  // start and length in beats
    std::vector<double> hz;      // one pitch, or a chord
    double velocity = 1;
};

struct ScoreVoice {
    std::string name;
    std::string instrument;
    double volume = 0.3, echo = 0, lowpass = 0;
    std::vector<ScoreNote> notes;
    double length = 0;  // beats used so far
};

struct Score {
    double tempo = 0, beats = 0, level = 0.5;
    double echoBeats = 0, echoFeedback = 0;
    std::map<std::string, ScoreInstrument> instruments;
    std::vector<ScoreVoice> voices;
    double seconds() const { return beats * 60.0 / tempo; }
};

// Throws std::runtime_error("score line N: ...") on anything it does not understand.
Score parseScore(const std::string& text);
// Mono 16-bit PCM of one pass of the loop.
std::vector<int16_t> synthesize(const Score& score, int sampleRate);
std::vector<int16_t> synthesizeScore(const std::string& text, int sampleRate);

// A RIFF/WAVE file of mono 16-bit PCM.
std::vector<uint8_t> wavFile(const std::vector<int16_t>& pcm, int sampleRate);

}  // namespace platform
