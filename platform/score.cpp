/*
 * Turns a line-based text score into a seamless loop of 16-bit mono samples, and can wrap samples
 * as a WAV file. Parsing stops at the first fault by throwing with a line number, and its range
 * checks protect the divisions made later in synthesis. Order matters in the text: beats before
 * voices, an instrument before the voice that names it, a voice before its notes. Each voice is
 * rendered into a buffer of the loop's length, where tails wrap to the start, then filtered and
 * added to a dry mix and a shared echo send. The sum is scaled to the score's level last.
 */
#include "platform/score.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>

#include "runtime/loader.h"

namespace platform {

namespace {

[[noreturn]] void fail(int line, const std::string& what) {
    throw std::runtime_error(rt::printable("score line " + std::to_string(line) + ": " + what));
}

// The whole string must be consumed, so "1x", " 1" and "+1" are refused. from_chars does accept
// "inf" and "nan", which is why the finite check is needed. It also ignores the locale, so the
// decimal point is a dot everywhere.
bool number(const std::string& s, double& v) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

// Both ends of the range are accepted. NaN would pass the two comparisons, but number() has
// refused it by then.
double numberIn(int line, const std::string& what, const std::string& s, double lo, double hi) {
    double v;
    if (!number(s, v)) fail(line, what + " is not a number: '" + s + "'");
    if (v < lo || v > hi)
        fail(line, what + " " + s + " is out of range (" + std::to_string(lo) + " to " + std::to_string(hi) + ")");
    return v;
}

// "1", "0.5" or "1/3" beats.
double beatsOf(int line, const std::string& s) {
    double v;
    size_t slash = s.find('/');
    if (slash == std::string::npos) {
        if (!number(s, v)) fail(line, "bad length '" + s + "'");
    } else {
        double a, b;
        // A missing side, as in "/3", fails in number() as an empty string, and a zero divisor is
        // refused before the division.
        if (!number(s.substr(0, slash), a) || !number(s.substr(slash + 1), b) || b == 0)
            fail(line, "bad length '" + s + "'");
        v = a / b;
    }
    if (v <= 0 || v > 1000) fail(line, "length '" + s + "' must be above 0");
    return v;
}

double pitchHz(int line, const std::string& s) {
    static const int semis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (s.empty()) fail(line, "empty pitch");
    char letter = char(std::toupper((unsigned char)s[0]));
    if (letter < 'A' || letter > 'G') fail(line, "bad pitch '" + s + "'");
    int semi = semis[letter - 'A'];
    size_t i = 1;
    // Just the first character is case-folded, so in "bb3" the second one is a flat sign: B flat
    // in octave 3.
    if (i < s.size() && s[i] == '#') semi++, i++;
    else if (i < s.size() && s[i] == 'b') semi--, i++;
    int octave = 0;
    auto r = std::from_chars(s.data() + i, s.data() + s.size(), octave);
    if (i == s.size() || r.ec != std::errc() || r.ptr != s.data() + s.size() || octave < 0 || octave > 8)
        fail(line, "bad pitch '" + s + "' (want a letter, # or b, an octave 0-8: C#4)");
    // MIDI numbering: A4 is 12 * 5 + 9 = 69, which gives 440 Hz, and C#4 is 60 + 1 = 61, about
    // 277.2 Hz. The octave changes at C, and an accidental may cross it: Cb4 gives 59, the same as
    // B3.
    int midi = 12 * (octave + 1) + semi;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Empty fields are kept, so "1,,2" gives three parts and the empty one is then refused by the
// number or pitch check. The result holds at least one part, even for an empty string.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t p = s.find(sep, start);
        out.push_back(s.substr(start, p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return out;
}

struct KeyValue {
    std::string key, value;
};

KeyValue keyValue(int line, const std::string& tok) {
    // Splits at the first '=', so a value may contain more of them. An empty key fails here; an
    // empty value is left for the caller to refuse.
    size_t eq = tok.find('=');
    if (eq == std::string::npos || eq == 0) fail(line, "expected key=value, got '" + tok + "'");
    return {tok.substr(0, eq), tok.substr(eq + 1)};
}

void parseInstrument(int line, const std::vector<std::string>& toks, Score& sc) {
    if (toks.size() < 2) fail(line, "instrument without a name");
    ScoreInstrument in;
    for (size_t i = 2; i < toks.size(); i++) {
        auto [k, v] = keyValue(line, toks[i]);
        if (k == "wave") {
            if (v == "fm") in.fm = true;
            else if (v == "additive") in.fm = false;
            else fail(line, "unknown wave '" + v + "' (additive or fm)");
        } else if (k == "harmonics") {
            // A given list replaces the one in place, including one set earlier on the same line.
            in.harmonics.clear();
            for (auto& h : split(v, ',')) in.harmonics.push_back(numberIn(line, "harmonic", h, 0, 1));
            if (in.harmonics.size() > 16) fail(line, "at most 16 harmonics");
            // renderNote divides an additive wave by this sum, so it must be above zero.
            double sum = 0;
            for (double h : in.harmonics) sum += h;
            if (sum <= 0) fail(line, "harmonics are all zero");
        } else if (k == "ratio") in.ratio = numberIn(line, k, v, 0.1, 16);
        else if (k == "index") in.index = numberIn(line, k, v, 0, 20);
        else if (k == "brightness") in.brightness = numberIn(line, k, v, 0.01, 30);
        else if (k == "attack") in.attack = numberIn(line, k, v, 0.002, 10);
        else if (k == "decay") in.decay = numberIn(line, k, v, 0.01, 30);
        else if (k == "sustain") in.sustain = numberIn(line, k, v, 0, 1);
        else if (k == "release") in.release = numberIn(line, k, v, 0.01, 10);
        else if (k == "detune") in.detune = numberIn(line, k, v, 0, 100);
        else if (k == "vibrato") in.vibrato = numberIn(line, k, v, 0, 20);
        else if (k == "depth") in.depth = numberIn(line, k, v, 0, 100);
        else fail(line, "unknown instrument setting '" + k + "'");
    }
    // emplace leaves an existing entry alone and reports it, so an instrument cannot change under
    // voices that already name it.
    if (!sc.instruments.emplace(toks[1], in).second) fail(line, "instrument '" + toks[1] + "' defined twice");
}

void parseVoice(int line, const std::vector<std::string>& toks, Score& sc) {
    if (toks.size() < 2) fail(line, "voice without a name");
    ScoreVoice v;
    v.name = toks[1];
    for (auto& other : sc.voices)
        if (other.name == v.name) fail(line, "voice '" + v.name + "' defined twice");
    for (size_t i = 2; i < toks.size(); i++) {
        auto [k, val] = keyValue(line, toks[i]);
        if (k == "instrument") {
            // Requiring the definition first means that synthesize finds the instrument when it
            // looks it up with at().
            if (!sc.instruments.count(val)) fail(line, "unknown instrument '" + val + "'");
            v.instrument = val;
        } else if (k == "volume") v.volume = numberIn(line, k, val, 0, 1);
        else if (k == "echo") v.echo = numberIn(line, k, val, 0, 1);
        else if (k == "lowpass") v.lowpass = numberIn(line, k, val, 20, 20000);
        else fail(line, "unknown voice setting '" + k + "'");
    }
    if (v.instrument.empty()) fail(line, "voice '" + v.name + "' names no instrument=");
    sc.voices.push_back(std::move(v));
}

void parseNotes(int line, const std::vector<std::string>& toks, Score& sc) {
    if (sc.voices.empty()) fail(line, "notes before any voice");
    if (sc.beats <= 0) fail(line, "notes before 'beats'");
    ScoreVoice& v = sc.voices.back();
    for (size_t i = 1; i < toks.size(); i++) {
        const std::string& tok = toks[i];
        size_t colon = tok.find(':');
        if (colon == std::string::npos) fail(line, "note '" + tok + "' has no ':length'");
        std::string pitch = tok.substr(0, colon), len = tok.substr(colon + 1);
        ScoreNote n;
        size_t at = len.find('@');
        // The velocity is cut off before the length is parsed, because beatsOf accepts nothing
        // after the number or fraction.
        if (at != std::string::npos) {
            n.velocity = numberIn(line, "velocity", len.substr(at + 1), 0, 1);
            len = len.substr(0, at);
        }
        n.beat = v.length;
        n.beats = beatsOf(line, len);
        if (pitch != "r")
            for (auto& p : split(pitch, '+')) n.hz.push_back(pitchHz(line, p));
        v.length += n.beats;
        // The small allowance is for rounding: lengths such as 1/3 are not exact, and a voice that
        // fills the loop may add up to a hair more than its beats.
        if (v.length > sc.beats + 1e-9)
            fail(line, "voice '" + v.name + "' runs past the loop's " + std::to_string(int(sc.beats)) + " beats at '" +
                           tok + "'");
        // A rest has moved the position on above but leaves no note to render.
        if (!n.hz.empty()) v.notes.push_back(std::move(n));
    }
}

// One cycle of a waveform as a table, read with a 32-bit phase: the phase wraps by itself and
// the synthesiser reads it tens of millions of times at start-up.
class Wave {
public:
    static constexpr int kBits = 12;
    // Sum of the first `count` harmonics, scaled by 1 / norm.
    Wave(const std::vector<double>& harmonics, size_t count, double norm) : t_((1 << kBits) + 1, 0.f) {
        // The table has 4097 entries; the last repeats the start of the cycle, so at() can read
        // entry i + 1 without wrapping. `norm` must not be zero, and a count of 0 gives silence.
        for (int i = 0; i <= 1 << kBits; i++) {
            double x = 2 * std::numbers::pi * i / (1 << kBits), v = 0;
            for (size_t k = 0; k < count; k++) v += harmonics[k] * std::sin(x * double(k + 1));
            t_[size_t(i)] = float(v / norm);
        }
    }
    float at(uint32_t phase) const {
        // The top 12 bits pick the entry and the low 20 bits are the fraction for linear
        // interpolation. Phase 0x40080000 gives entry 1024, a quarter cycle, and a fraction of
        // 0.5.
        uint32_t i = phase >> (32 - kBits);
        float f = float(phase & ((1u << (32 - kBits)) - 1)) * (1.0f / float(1u << (32 - kBits)));
        return t_[i] + (t_[i + 1] - t_[i]) * f;
    }

private:
    std::vector<float> t_;
};

const Wave& sineWave() {
    static const Wave w({1.0}, 1, 1.0);
    return w;
}

// Cycles per sample as a phase step.
uint32_t step(double hz, int sr) {
    // A full cycle is 2^32, so 11025 Hz at a rate of 44100 steps by 0x40000000. Going through 64
    // bits lets a frequency at or above the sample rate wrap modulo one cycle, which sounds the
    // same once sampled.
    return uint32_t(uint64_t(std::llround(hz / sr * 4294967296.0)));
}

// One note (each pitch of a chord is one) added into the loop buffer from sample `start` on,
// wrapping at the end. Envelope and FM index run as recurrences: exp per sample is too slow.
void renderNote(const ScoreInstrument& in, double hz, double velocity, double gate, int sr, size_t start,
                std::vector<float>& out) {
    const Wave& sine = sineWave();
    // The buffer must not be empty and `start` must lie inside it, or the wrap test in the loop
    // would miss the end. A note longer than the loop adds onto its own beginning.
    const size_t len = out.size();
    const size_t gateEnd = size_t(gate * sr), samples = gateEnd + size_t(in.release * sr);
    const size_t attackEnd = std::max<size_t>(1, size_t(in.attack * sr));
    // After `decay` seconds exp(-3), about 5 %, of the distance to the sustain level is left. The
    // FM index falls to about a third in `brightness` seconds.
    const double decayMul = std::exp(-3.0 / (in.decay * sr));
    const double indexMul = std::exp(-1.1 / (in.brightness * sr));
    const double vibDepth = in.vibrato > 0 ? in.depth / 1200.0 * std::numbers::ln2 : 0;
    const double invSr = 1.0 / sr;
    const uint32_t vibStep = step(in.vibrato, sr);
    // Partials above the Nyquist limit would fold back as noise: leave them out for high notes.
    size_t partials = 0;
    while (partials < in.harmonics.size() && hz * double(partials + 1) < sr * 0.45) partials++;
    // The sum takes in the partials left out above, so dropping them does not make the others
    // louder. At 4000 Hz and a rate of 44100 the limit is 19845 Hz, and 4 partials remain.
    double harmSum = 0;
    for (double h : in.harmonics) harmSum += h;
    const Wave wave(in.harmonics, in.fm ? 1 : partials, in.fm ? 1.0 : harmSum);
    // Two oscillators a few cents apart beat slowly: the pad's shimmer.
    const int oscillators = in.detune > 0 ? 2 : 1;
    for (int o = 0; o < oscillators; o++) {
        // The first oscillator is tuned up and the second down by the full detune, so 5 cents puts
        // them 10 cents apart. Each gets half the gain.
        const double f0 = hz * (oscillators == 1 ? 1.0 : std::pow(2.0, (o ? -1 : 1) * in.detune / 1200.0));
        const double baseStep = f0 * invSr * 4294967296.0;
        const uint32_t modStep = step(f0 * in.ratio, sr);
        const float gain = float(velocity / oscillators);
        uint32_t phase = o ? 0x5F000000u : 0, modPhase = 0, vibPhase = 0;
        uint32_t attackPhase = 0;
        const uint32_t attackStep = uint32_t(1073741824.0 / double(attackEnd));  // a quarter cycle
        const uint32_t plainInc = uint32_t(baseStep);
        const double releaseStep = 1.0 / double(std::max<size_t>(1, samples - gateEnd));
        double decay = 1, index = in.index, level = 0, k = 1;
        size_t j = start;
        for (size_t i = 0; i < samples; i++) {
            double env;
            // The attack is a squared quarter sine from 0 towards 1, where the decay then starts.
            // `level` remembers the last value, so a note whose gate ends during the attack
            // releases from the height it had reached, without a jump.
            if (i < attackEnd && i < gateEnd) {
                double a = sine.at(attackPhase);
                attackPhase += attackStep;
                env = level = a * a;
            } else if (i < gateEnd) {
                env = level = in.sustain + (1 - in.sustain) * decay;
                decay *= decayMul;
            } else {
                // k runs linearly from 1 to 0 over the release; squaring it makes the tail flatten
                // out as it reaches silence.
                env = level * k * k;
                k -= releaseStep;
            }
            uint32_t inc = plainInc;
            if (vibDepth > 0) {
                double fade = std::min(1.0, double(i) * invSr / 0.4);  // vibrato comes in gently
                // The depth in cents was turned into a relative frequency change by a linear
                // approximation: 100 cents gives about 0.058. At 0.1 s the fade is a quarter of
                // that.
                inc = uint32_t(baseStep * (1 + vibDepth * fade * sine.at(vibPhase)));
                vibPhase += vibStep;
            }
            float s;
            if (in.fm) {
                // Turns radians into phase units. The offset can be negative or span several
                // cycles, so it goes through int64_t before the cut to 32 bits keeps its place
                // within the cycle; a negative double converted straight to unsigned is undefined.
                double offset = index * sine.at(modPhase) * (4294967296.0 / (2 * std::numbers::pi));
                s = sine.at(phase + uint32_t(int64_t(offset)));
                modPhase += modStep;
                index *= indexMul;
            } else {
                s = partials ? wave.at(phase) : 0.f;
            }
            phase += inc;
            out[j] += s * float(env) * gain;
            if (++j == len) j = 0;
        }
    }
}

// One-pole low-pass over a loop: the second pass starts from where the first ended, so the
// filter has no seam at the wrap.
void lowpassLoop(std::vector<float>& buf, double hz, int sr) {
    double a = 1 - std::exp(-2 * std::numbers::pi * hz / sr);
    double y = 0;
    for (int pass = 0; pass < 2; pass++)
        for (auto& x : buf) {
            // The first pass just warms up y. Writing x back during it would have the second pass
            // filter samples that were already filtered.
            y += a * (x - y);
            if (pass == 1) x = float(y);
        }
}

// Feedback echo over a loop: y[n] = x[n] + fb * y[n - D] with n - D wrapping. Repeated passes
// settle it to the sound of the loop played forever.
std::vector<float> echoLoop(const std::vector<float>& x, size_t delay, double fb) {
    std::vector<float> y = x;
    // Silence rather than a copy of x, because the caller adds the result to a mix that already
    // holds the dry sound.
    if (delay == 0 || fb <= 0 || x.empty()) return std::vector<float>(x.size(), 0.f);
    size_t n = x.size();
    // Enough passes for the feedback to fade to 1e-4. With fb = 0.5 and a delay of a quarter loop
    // that is 13.3 repeats, or 3.3 loops, so 5 passes. fb must stay below 1, or the logarithm
    // ratio loses its meaning; the parser allows up to 0.9.
    int passes = 1 + int(std::ceil(std::log(1e-4) / std::log(fb) * double(delay) / double(n)));
    passes = std::clamp(passes, 2, 64);
    // Updated in place, so echoes feed later echoes within a pass, and samples near the start read
    // the end of the previous pass. Whole loops in the delay drop out through the modulo, and
    // adding n first keeps the unsigned index from going below zero.
    for (int p = 0; p < passes; p++)
        for (size_t i = 0; i < n; i++) y[i] = x[i] + float(fb) * y[(i + n - delay % n) % n];
    // Only the echoes: the dry sound is mixed separately.
    for (size_t i = 0; i < n; i++) y[i] -= x[i];
    return y;
}

}  // namespace

Score parseScore(const std::string& text) {
    Score sc;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        line++;
        // '#' opens a comment at the start of a word only: G#4 is a pitch.
        for (size_t i = 0; i < raw.size(); i++)
            if (raw[i] == '#' && (i == 0 || std::isspace((unsigned char)raw[i - 1]))) {
                raw.erase(i);
                break;
            }
        std::istringstream ls(raw);
        std::vector<std::string> toks;
        for (std::string t; ls >> t;) toks.push_back(t);
        if (toks.empty()) continue;
        const std::string& cmd = toks[0];
        auto oneValue = [&](const char* what) {
            if (toks.size() != 2) fail(line, std::string(what) + " wants one value");
            return toks[1];
        };
        if (cmd == "tempo") {
            sc.tempo = numberIn(line, "tempo", oneValue("tempo"), 20, 300);
        } else if (cmd == "beats") {
            // parseNotes checks notes against the loop length as it reads them, so a later change
            // would leave earlier voices unchecked.
            if (!sc.voices.empty()) fail(line, "'beats' must come before the voices");
            sc.beats = numberIn(line, "beats", oneValue("beats"), 1, 1000);
        } else if (cmd == "level") {
            sc.level = numberIn(line, "level", oneValue("level"), 0.01, 0.9);
        } else if (cmd == "echo") {
            if (toks.size() != 3) fail(line, "echo wants a delay in beats and a feedback");
            sc.echoBeats = numberIn(line, "echo delay", toks[1], 0.01, 16);
            sc.echoFeedback = numberIn(line, "echo feedback", toks[2], 0, 0.9);
        } else if (cmd == "instrument") {
            parseInstrument(line, toks, sc);
        } else if (cmd == "voice") {
            parseVoice(line, toks, sc);
        } else if (cmd == "notes") {
            parseNotes(line, toks, sc);
        } else {
            fail(line, "unknown statement '" + cmd + "'");
        }
    }
    // Faults of the score as a whole are reported at the line after the last one.
    line++;
    if (sc.tempo <= 0) fail(line, "no tempo given");
    if (sc.beats <= 0) fail(line, "no beats given");
    if (sc.seconds() > 180) fail(line, "the loop is longer than 3 minutes");
    if (sc.voices.empty()) fail(line, "no voices");
    return sc;
}

std::vector<int16_t> synthesize(const Score& sc, int sampleRate) {
    if (sampleRate < 8000 || sampleRate > 192000)
        throw std::runtime_error("score: sample rate " + std::to_string(sampleRate) + " is out of range");
    // 8 beats at tempo 120 last 4 s, which is 176400 samples at 44100. The length must not be
    // zero, since note starts are taken modulo it.
    size_t len = size_t(std::llround(sc.seconds() * sampleRate));
    double beatSec = 60.0 / sc.tempo;
    std::vector<float> mix(len, 0.f), send(len, 0.f);
    for (auto& v : sc.voices) {
        const ScoreInstrument& in = sc.instruments.at(v.instrument);
        std::vector<float> buf(len, 0.f);
        for (auto& n : v.notes) {
            // Rounding can put a note that starts just before the end at `len` itself; the modulo
            // moves it to sample 0. Pitches of a chord are divided by the square root of their
            // number, so four play at half strength each.
            size_t start = size_t(std::llround(n.beat * beatSec * sampleRate)) % len;
            for (double hz : n.hz)
                renderNote(in, hz, n.velocity / double(n.hz.size() > 1 ? std::sqrt(n.hz.size()) : 1.0),
                           n.beats * beatSec, sampleRate, start, buf);
        }
        if (v.lowpass > 0) lowpassLoop(buf, v.lowpass, sampleRate);
        for (size_t i = 0; i < len; i++) {
            mix[i] += float(v.volume) * buf[i];
            // The send follows the voice's volume as well as its echo amount, and is taken after
            // the low-pass, so the echoes match what is heard dry. One echo pass then serves the
            // voices together.
            send[i] += float(v.volume * v.echo) * buf[i];
        }
    }
    if (sc.echoFeedback > 0 && sc.echoBeats > 0) {
        auto wet = echoLoop(send, size_t(std::llround(sc.echoBeats * beatSec * sampleRate)), sc.echoFeedback);
        for (size_t i = 0; i < len; i++) mix[i] += wet[i];
    }
    double peak = 0;
    for (float s : mix) peak = std::max(peak, double(std::abs(s)));
    // Scaling by the peak makes voice volumes relative to one another: the loudest sample lands at
    // `level` however many voices play. A silent mix gets gain 0 instead of a division by zero.
    double gain = peak > 0 ? sc.level / peak : 0;
    std::vector<int16_t> out(len);
    for (size_t i = 0; i < len; i++)
        out[i] = int16_t(std::clamp<long>(std::lround(mix[i] * gain * 32767.0), -32767, 32767));
    return out;
}

std::vector<int16_t> synthesizeScore(const std::string& text, int sampleRate) {
    return synthesize(parseScore(text), sampleRate);
}

// The helpers append at a shared position, so the order of the calls is the file layout, and they
// write low bytes first on any host. The RIFF size leaves out its own first 8 bytes: 44100 samples
// give 88200 bytes of data, a RIFF size of 88236 and a file of 88244. The sizes are 32-bit, which
// bounds the samples one file can hold.
std::vector<uint8_t> wavFile(const std::vector<int16_t>& pcm, int sampleRate) {
    const uint32_t data = uint32_t(pcm.size() * 2);
    std::vector<uint8_t> out(44 + size_t(data));
    size_t at = 0;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; i++) out[at++] = uint8_t(v >> (8 * i));
    };
    auto u16 = [&](uint16_t v) {
        out[at++] = uint8_t(v);
        out[at++] = uint8_t(v >> 8);
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; i++) out[at++] = uint8_t(t[i]);
    };
    tag("RIFF");
    u32(36 + data);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(uint32_t(sampleRate));
    // Bytes per second, then below it bytes per sample and bits per sample; the three must agree
    // with 16-bit mono.
    u32(uint32_t(sampleRate) * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(data);
    for (int16_t s : pcm) u16(uint16_t(s));
    return out;
}

}  // namespace platform
