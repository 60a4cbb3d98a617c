/*
 * Turns a directory of .clip text files into one checked Library. loadContent collects and sorts
 * the files and passes the text of each to a Parser, which works line by line: a line becomes
 * tokens, its first token picks the method for that statement, and the method fills in settings, a
 * value or the symbol that is open. A Parser keeps its results to itself and merges them after its
 * last line, so a later file sees what earlier files added and can refuse duplicates.
 * validateLibrary has to run after the last file, because a place may name a symbol from a later
 * one. Content errors are thrown as ContentError and stop the load.
 */
#include "runtime/loader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string_view>

namespace rt {
namespace {

namespace fs = std::filesystem;

// A symbol longer than this is a typo, not an animation (over an hour at 24 fps).
constexpr int kMaxFrames = 100000;
// Coordinates, sizes, scales and angles beyond this are typos, and their products would overflow.
constexpr double kMaxMagnitude = 1e6;
// The tick rate and the stage size the game can run and draw at.
constexpr double kMinFps = 1, kMaxFps = 240;
constexpr double kMaxStageSide = 4096;
// Building a clip recurses once per level of nesting; this keeps it far from the stack's end.
constexpr int kMaxDepth = 64;
// Clips one symbol may build, all its frames counted: a tree bigger than this is a mistake.
constexpr double kMaxInstances = 200000;

// One word of a line, or one quoted text with its escapes resolved. `quoted` has to be kept
// because the text alone cannot tell "5" in quotes from the number 5, or a quoted "a=b" from an
// option.
struct Token {
    std::string text;
    bool quoted = false;
};

// `key=value`, or a flag word (value empty).
struct Opt {
    // Both are views into the text of a token in toks_, so they hold until the next line is
    // tokenized.
    std::string_view key, value;
};

// Counting '\r' as space lets files with CRLF line ends parse. '\n' is left out because run() cuts
// lines at it; it can reach a token only through the \n escape, which parsePath tests for itself.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The first character must be a letter or underscore, so a name cannot be mistaken for a number:
// "arm/left:2" passes, "2arm" does not. Spaces, quotes, '=' and ',' are refused, which keeps names
// clear of the line syntax.
bool isName(std::string_view s) {
    if (s.empty()) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!alpha(s[0])) return false;
    for (char c : s)
        if (!alpha(c) && !(c >= '0' && c <= '9') && c != '.' && c != '-' && c != '/' && c != ':') return false;
    return true;
}

// Prepares input text for an error message: it is cut after 40 bytes, marked with "..." and kept
// on one line by turning control bytes into '?'.
std::string quote(std::string_view s) {
    std::string r = "\"";
    for (char c : s.substr(0, 40)) r += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    if (s.size() > 40) r += "...";
    return r + "\"";
}

// The whole text must be the number: "1.5px" fails because from_chars stops before the end.
// from_chars ignores the locale, so the decimal point is '.' on any machine. It also accepts "inf"
// and "nan", which is why isfinite is tested.
std::optional<double> toNumber(std::string_view s) {
    double v = 0;
    if (s.empty()) return std::nullopt;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Shows whole limits without decimals, 4096 rather than 4096.000000. The cast needs a value that
// fits a long long, which the limits above do.
std::string limitText(double v) {
    return v == std::floor(v) ? std::to_string(static_cast<long long>(v)) : std::to_string(v);
}

// As strict as toNumber: "2.0" fails at the point, and a value too large for int comes back as an
// error in ec instead of wrapping.
std::optional<int> toInt(std::string_view s) {
    int v = 0;
    if (s.empty()) return std::nullopt;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// Reads the hex digits into one 32-bit number and cuts it into bytes. "#ff8000" gives 0xff8000, so
// 255, 128, 0 and full alpha. With eight digits the first pair ends up in the top byte and the
// last pair, the alpha, in the lowest; eight digits fill the 32 bits exactly, so nothing is
// shifted out.
std::optional<Color> toColor(std::string_view s) {
    if (s.size() != 7 && s.size() != 9) return std::nullopt;
    if (s[0] != '#') return std::nullopt;
    uint32_t v = 0;
    for (char c : s.substr(1)) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::nullopt;
        v = v * 16 + uint32_t(d);
    }
    if (s.size() == 7) return Color{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255};
    return Color{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

// Splits "a,b,c" without allocating more than the vector.
void splitCommas(std::string_view s, std::vector<std::string_view>& out) {
    // Empty parts are kept: "1,,2" gives three parts and "" gives one. Callers therefore see the
    // true count, and num() refuses the empty part. The parts are views into s.
    out.clear();
    size_t start = 0;
    for (;;) {
        size_t p = s.find(',', start);
        out.push_back(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
        if (p == std::string_view::npos) break;
        start = p + 1;
    }
}

// Parses a single file. cur_ is the state that matters: it is null between symbols and set from a
// symbol line to its end line, and doLine uses it to decide which keywords are allowed. The object
// keeps references to the library and the file name, so both must outlive it.
class Parser {
public:
    Parser(Library& lib, const std::string& file) : lib_(lib), file_(file) {}

    void run(std::string_view text) {
        // Taken before the byte order mark is dropped, so that bytesTotal counts the full size of
        // the text.
        const size_t bytes = text.size();
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // UTF-8 byte order mark
        size_t pos = 0;
        // `<=` lets a last line without a newline be read, and makes an empty text count as one
        // empty line. After that line pos is size + 1, which ends the loop.
        while (pos <= text.size()) {
            size_t nl = text.find('\n', pos);
            if (nl == std::string_view::npos) nl = text.size();
            ++line_;
            doLine(text.substr(pos, nl - pos));
            pos = nl + 1;
        }
        if (cur_) {
            // Goes back to the line of the symbol's header, so that the message points at the
            // symbol left open and not at the end of the file.
            line_ = cur_->line;
            fail("end", "missing: the file ends inside the symbol");
        }
        commit(bytes);
    }

private:
    Library& lib_;
    const std::string& file_;
    int line_ = 0;

    // What this file adds; merged into the library only when the whole file is good.
    std::map<std::string, std::shared_ptr<Symbol>> symbols_;
    std::map<std::string, std::string> values_;
    // Stays empty when the file has no settings line, so commit then leaves the library's settings
    // alone.
    std::optional<ContentSettings> settings_;
    std::string settingsAt_;

    std::shared_ptr<Symbol> cur_;
    bool afterPlace_ = false;  // the previous statement was a place or one of its keys
    std::string_view naming_;  // the symbol whose header is being read

    // Scratch of the current line, kept to reuse its storage.
    std::vector<Token> toks_;
    // A view into toks_[0], stale as soon as the next line is tokenized. That is why errors raised
    // inside tokenize take their field from tokField and not from here.
    std::string_view kw_;
    // Pointers into toks_. They stay valid because toks_ does not grow between tokenize and the
    // end of the statement.
    std::vector<const Token*> pos_;
    std::vector<Opt> opts_;
    // Shared by splitCommas and parsePath. Each use overwrites the last, so a caller must be done
    // with the parts before anything else splits.
    std::vector<std::string_view> parts_;

    // Does not return, and the checks in this class rely on that: the code after a failed test
    // runs on the assumption that the test passed. The message has the form file:line: symbol
    // NAME: field: reason, with "-" for the name outside a symbol. The exception leaves run()
    // before commit, so nothing of the file reaches the library.
    [[noreturn]] void fail(std::string_view field, const std::string& what) const {
        std::string m = file_;
        m += ':';
        m += std::to_string(line_);
        m += ": symbol ";
        m += cur_ ? std::string_view(cur_->name) : !naming_.empty() ? naming_ : std::string_view("-");
        m += ": ";
        m += field;
        m += ": ";
        m += what;
        throw ContentError(printable(m));
    }

    void commit(size_t bytes) {
        if (settings_) {
            lib_.settings = *settings_;
            lib_.settingsAt = settingsAt_;
        }
        // A key set again, here or in a later file, replaces the earlier value. Symbols need no
        // such rule, as doSymbol has already refused a name that is taken.
        for (auto& [k, v] : values_) lib_.values[k] = v;
        for (auto& [name, sym] : symbols_) lib_.symbols[name] = std::move(sym);
        lib_.bytesTotal += double(bytes);
    }

    // ---- tokens ----

    void tokenize(std::string_view s) {
        toks_.clear();
        size_t i = 0, n = s.size();
        while (i < n) {
            while (i < n && isSpace(s[i])) ++i;
            // '#' starts a comment only where a token would begin. In fill=#ff0000 it is inside a
            // word and stays part of the value.
            if (i >= n || s[i] == '#') break;
            // Added before its text is read, so that tokField can tell from the count whether the
            // token that fails is the first one.
            Token& t = toks_.emplace_back();
            if (s[i] == '"') {
                t.quoted = true;
                ++i;
                bool closed = false;
                while (i < n) {
                    char c = s[i++];
                    if (c == '"') {
                        closed = true;
                        break;
                    }
                    if (c != '\\') {
                        t.text += c;
                        continue;
                    }
                    // A backslash as the last character leaves `closed` false, so it is reported
                    // as a missing closing quote.
                    if (i >= n) break;
                    char e = s[i++];
                    if (e == 'n') t.text += '\n';
                    else if (e == '"' || e == '\\') t.text += e;
                    else fail(tokField(), std::string("unknown escape \\") + (static_cast<unsigned char>(e) < 0x20 ? '?' : e));
                }
                if (!closed) fail(tokField(), "the quoted text has no closing quote");
                // Without this, "a"b would be read as two tokens and the slip would go unnoticed.
                if (i < n && !isSpace(s[i])) fail(tokField(), "a closing quote must be followed by a space");
            } else {
                size_t start = i;
                while (i < n && !isSpace(s[i])) {
                    // This also refuses key="some text": an option's value is a bare word and
                    // cannot hold spaces. The +1 puts the quote itself into the message.
                    if (s[i] == '"') fail(tokField(), "stray quote in " + quote(s.substr(start, i - start + 1)));
                    ++i;
                }
                t.text.assign(s.substr(start, i - start));
            }
        }
    }

    // The field for errors found while tokenizing: the line's keyword if a later token is at
    // fault, or "quote" if it is the first one.
    std::string_view tokField() const {
        return !toks_.empty() && !toks_[0].quoted && toks_.size() > 1 ? std::string_view(toks_[0].text) : "quote";
    }

    // Sorts the tokens after the keyword into positional arguments and options;
    // refuses options the keyword does not take and options given twice.
    void split(std::initializer_list<std::string_view> options, std::initializer_list<std::string_view> flags = {}) {
        pos_.clear();
        opts_.clear();
        for (size_t i = 1; i < toks_.size(); ++i) {
            const Token& t = toks_[i];
            std::string_view s = t.text;
            // Quoted text is positional even when it contains '=' or spells a flag, so a text such
            // as "bold" or "a=b" stays text.
            if (t.quoted) {
                pos_.push_back(&t);
                continue;
            }
            size_t eq = s.find('=');
            Opt o;
            if (eq == std::string_view::npos) {
                // A bare word that is not a known flag counts as positional. A misspelt flag
                // therefore ends up there, and the caller's checks on its arguments have to catch
                // it.
                if (std::find(flags.begin(), flags.end(), s) == flags.end()) {
                    pos_.push_back(&t);
                    continue;
                }
                o.key = s;
            } else {
                // The first '=' divides the word; a later one belongs to the value.
                o.key = s.substr(0, eq);
                o.value = s.substr(eq + 1);
                if (o.key.empty()) fail(kw_, "option " + quote(s) + " has no name");
                if (std::find(flags.begin(), flags.end(), o.key) != flags.end())
                    fail(o.key, "is a flag and takes no value");
                if (std::find(options.begin(), options.end(), o.key) == options.end())
                    fail(o.key, "unknown option for " + std::string(kw_));
                if (o.value.empty()) fail(o.key, "has no value");
            }
            for (const Opt& p : opts_)
                if (p.key == o.key) fail(o.key, "given twice");
            opts_.push_back(o);
        }
    }

    // Null when the option was not given. A flag is found with an empty value, so callers test the
    // pointer and not the value. The pointer holds until the next split.
    const Opt* opt(std::string_view key) const {
        for (const Opt& o : opts_)
            if (o.key == key) return &o;
        return nullptr;
    }

    // ---- values ----

    double num(std::string_view field, std::string_view s) const {
        auto v = toNumber(s);
        if (!v) fail(field, "bad number " + quote(s));
        if (std::fabs(*v) > kMaxMagnitude)
            fail(field, "number " + quote(s) + " is outside -" + limitText(kMaxMagnitude) + ".." + limitText(kMaxMagnitude));
        return *v;
    }
    double num(std::string_view field, const Token* t) const {
        // A quoted "5" is refused although its text would parse; quotes mark text, not numbers.
        if (t->quoted) fail(field, "expected a number, got quoted text");
        return num(field, t->text);
    }
    int integer(std::string_view field, std::string_view s) const {
        // Checks the form only. The allowed range differs by field, so callers test it themselves.
        auto v = toInt(s);
        if (!v) fail(field, "bad whole number " + quote(s));
        return *v;
    }
    Color color(const Opt& o) const {
        auto c = toColor(o.value);
        if (!c) fail(o.key, "bad colour " + quote(o.value) + " (use #rrggbb or #rrggbbaa)");
        return *c;
    }
    std::string name(std::string_view field, const Token* t, std::string_view what) const {
        if (t->quoted || !isName(t->text)) fail(field, "bad " + std::string(what) + " " + quote(t->text));
        return t->text;
    }
    std::string name(const Opt& o, std::string_view what) const {
        if (!isName(o.value)) fail(o.key, "bad " + std::string(what) + " " + quote(o.value));
        return std::string(o.value);
    }
    double alpha(const Opt& o) const {
        double a = num(o.key, o.value);
        if (a < 0 || a > 1) fail(o.key, std::string(o.value) + " is outside 0..1");
        return a;
    }
    void nonNegative(std::string_view field, double v, std::string_view what) const {
        // Zero passes. Callers with two sizes pass the smaller one, so a single test covers both.
        if (v < 0) fail(field, std::string(what) + " is negative");
    }

    // Reads "5" as frame 5 alone, "5-9" as a range and "5-" as from 5 to the symbol's end, stored
    // with last = 0. A text starting with '-' fails because the part before the dash is empty. It
    // reads cur_->frames, so it may be called only while a symbol is open.
    FrameSpan span(const Opt& o) const {
        FrameSpan sp;
        std::string_view s = o.value;
        size_t dash = s.find('-');
        if (dash == std::string_view::npos) {
            sp.first = sp.last = integer(o.key, s);
        } else {
            sp.first = integer(o.key, s.substr(0, dash));
            std::string_view rest = s.substr(dash + 1);
            sp.last = rest.empty() ? 0 : integer(o.key, rest);
        }
        const int total = cur_->frames;
        if (sp.first < 1 || sp.first > total || sp.last < 0 || sp.last > total)
            fail(o.key, "span " + std::string(s) + " is outside 1.." + std::to_string(total));
        // last = 0 means open-ended and is smaller than any valid first, so it has to be left out
        // of this comparison.
        if (sp.last != 0 && sp.first > sp.last) fail(o.key, "span " + std::string(s) + " runs backwards");
        return sp;
    }

    // "2" sets both axes and "2,1" sets them apart. The sign is not checked, so zero and negative
    // factors are accepted.
    void scale(const Opt& o, Placement& at) {
        splitCommas(o.value, parts_);
        if (parts_.size() == 1) {
            at.scaleX = at.scaleY = num(o.key, parts_[0]);
        } else if (parts_.size() == 2) {
            at.scaleX = num(o.key, parts_[0]);
            at.scaleY = num(o.key, parts_[1]);
        } else {
            fail(o.key, "expected S or SX,SY, got " + quote(o.value));
        }
    }

    // ---- statements ----

    void doLine(std::string_view s) {
        tokenize(s);
        // Returns before afterPlace_ is touched, so blank and comment lines may stand between a
        // place and its keys.
        if (toks_.empty()) return;
        const Token& k = toks_[0];
        if (k.quoted) fail("quote", "a line must start with a keyword");
        kw_ = k.text;
        bool place = false;
        if (kw_ == "settings") doSettings();
        else if (kw_ == "set") doSet();
        else if (kw_ == "symbol") doSymbol();
        else if (!cur_) {
            // Tells a known keyword in the wrong place from an unknown one. A new statement for
            // use inside symbols has to be added here as well as to the chain below, or it is
            // called unknown outside a symbol.
            static const std::set<std::string_view> inner = {"end", "label", "rect", "rrect", "ellipse", "circle",
                                                             "poly", "line", "path", "text", "place", "key"};
            if (inner.count(kw_)) fail(kw_, "outside a symbol");
            fail(kw_, "unknown keyword");
        } else if (kw_ == "end") doEnd();
        else if (kw_ == "label") doLabel();
        else if (kw_ == "rect" || kw_ == "rrect" || kw_ == "ellipse" || kw_ == "circle" || kw_ == "poly" ||
                 kw_ == "line" || kw_ == "path")
            doShape();
        else if (kw_ == "text") doText();
        else if (kw_ == "place" || kw_ == "key") {
            kw_ == "place" ? doPlace() : doKey();
            place = true;
        } else
            fail(kw_, "unknown keyword");
        // Any other statement clears the flag. While it is set, the last element of cur_ is the
        // place that a key line extends, and doKey relies on this.
        afterPlace_ = place;
    }

    void doSettings() {
        if (cur_) fail(kw_, "only allowed outside a symbol");
        std::string here = file_ + ":" + std::to_string(line_);
        // Tests this file first and then the files merged before it, so a whole load accepts one
        // settings line at most.
        if (!settingsAt_.empty()) fail(kw_, "given again (first at " + settingsAt_ + ")");
        if (!lib_.settingsAt.empty()) fail(kw_, "given again (first at " + lib_.settingsAt + ")");
        split({"fps", "size", "root", "background"});
        if (!pos_.empty()) fail(kw_, "takes only fps=, size=, root=, background=");
        // Starts from the library's current settings, so options that are not given keep their
        // values.
        ContentSettings st = lib_.settings;
        if (const Opt* o = opt("fps")) {
            st.fps = num(o->key, o->value);
            if (st.fps < kMinFps || st.fps > kMaxFps)
                fail(o->key, std::string(o->value) + " is outside " + limitText(kMinFps) + ".." + limitText(kMaxFps));
        }
        if (const Opt* o = opt("size")) {
            // "800x600" is cut at index 3 into "800" and "600". An 'x' at either end leaves an
            // empty part, which num() refuses.
            size_t x = o->value.find('x');
            if (x == std::string_view::npos) fail(o->key, "expected WxH, got " + quote(o->value));
            st.width = num(o->key, o->value.substr(0, x));
            st.height = num(o->key, o->value.substr(x + 1));
            if (st.width < 1 || st.height < 1 || st.width > kMaxStageSide || st.height > kMaxStageSide ||
                st.width != std::floor(st.width) || st.height != std::floor(st.height))
                fail(o->key, std::string(o->value) + " is not whole numbers within 1.." + limitText(kMaxStageSide));
        }
        if (const Opt* o = opt("root")) st.root = name(*o, "symbol name");
        if (const Opt* o = opt("background")) st.background = color(*o);
        settings_ = st;
        settingsAt_ = here;
    }

    void doSet() {
        if (cur_) fail(kw_, "only allowed outside a symbol");
        // Works on the raw tokens instead of calling split, so a bare value may contain '=' and a
        // quoted one may be empty.
        if (toks_.size() != 3) fail(kw_, "expects KEY VALUE");
        std::string key = name(kw_, &toks_[1], "key");
        values_[key] = toks_[2].text;
    }

    void doSymbol() {
        // Tested before anything else in the header, so that the message can name both the inner
        // symbol and the one still open.
        if (cur_) {
            std::string inner = toks_.size() > 1 ? " " + quote(toks_[1].text) : "";
            fail(kw_, "nested symbol" + inner + "; end " + cur_->name + " first");
        }
        // Messages about the header already name the symbol.
        if (toks_.size() > 1 && !toks_[1].quoted && isName(toks_[1].text)) naming_ = toks_[1].text;
        split({"class", "frames"});
        if (pos_.size() != 1) fail(kw_, "expects NAME [class=CLASS] [frames=N]");
        auto sym = std::make_shared<Symbol>();
        sym->name = name(kw_, pos_[0], "symbol name");
        sym->file = file_;
        sym->line = line_;
        // Set before the duplicate test and the options, so that their errors carry the new
        // symbol's name. If one of them fails, the symbol is dropped along with the Parser.
        cur_ = sym;
        naming_ = {};
        const Symbol* first = nullptr;
        // symbols_ holds the finished symbols of this file and lib_.symbols those of earlier
        // files. The name must be new to both.
        if (auto it = symbols_.find(sym->name); it != symbols_.end()) first = it->second.get();
        if (auto it = lib_.symbols.find(sym->name); it != lib_.symbols.end()) first = it->second.get();
        if (first) fail(kw_, "defined again (first at " + first->file + ":" + std::to_string(first->line) + ")");
        if (const Opt* o = opt("class")) sym->className = name(*o, "class name");
        if (const Opt* o = opt("frames")) {
            // The count is fixed here, before the body is read, because labels, spans and keys are
            // checked against it as they come.
            sym->frames = integer(o->key, o->value);
            if (sym->frames < 1 || sym->frames > kMaxFrames)
                fail(o->key, "frame count " + std::string(o->value) + " is outside 1.." + std::to_string(kMaxFrames));
        }
    }

    void doEnd() {
        if (toks_.size() != 1) fail(kw_, "takes nothing after it");
        // std::move is only a cast here. cur_ gives up its pointer inside the assignment, after
        // its name has been read for the key.
        symbols_[cur_->name] = std::move(cur_);
        cur_.reset();
    }

    void doLabel() {
        split({});
        if (pos_.size() != 2) fail(kw_, "expects FRAME NAME");
        int f = integer(kw_, pos_[0]->text);
        if (f < 1 || f > cur_->frames)
            fail(kw_, "frame " + std::to_string(f) + " is outside 1.." + std::to_string(cur_->frames));
        std::string n = name(kw_, pos_[1], "label name");
        // emplace leaves an existing entry alone, so `it` still points at the first use for the
        // message. Two labels may share a frame, but one label cannot name two.
        auto [it, fresh] = cur_->labels.emplace(n, f);
        if (!fresh) fail(kw_, n + " already names frame " + std::to_string(it->second));
    }

    void doShape() {
        // The numbers are read first, as the kind of shape demands, then the paint options shared
        // by the kinds, and the finished shape is appended last.
        split({"fill", "fill2", "grad", "stroke", "width", "alpha", "frames"});
        ShapeDef s;
        auto expect = [&](size_t n, const char* args) {
            if (pos_.size() != n) fail(kw_, std::string("expects ") + args);
        };
        // The points come as a flat list of numbers: at least 6 for a polygon, 4 for a line, and
        // an even count.
        auto points = [&](size_t minPoints) {
            if (pos_.size() % 2 != 0 || pos_.size() < minPoints * 2)
                fail(kw_, "expects at least " + std::to_string(minPoints) + " X Y pairs");
            s.points.reserve(pos_.size() / 2);
            for (size_t i = 0; i < pos_.size(); i += 2) s.points.push_back({num(kw_, pos_[i]), num(kw_, pos_[i + 1])});
        };
        auto box = [&] {
            s.x = num(kw_, pos_[0]);
            s.y = num(kw_, pos_[1]);
            s.w = num(kw_, pos_[2]);
            s.h = num(kw_, pos_[3]);
            nonNegative(kw_, std::min(s.w, s.h), "a size");
        };
        if (kw_ == "rect") {
            expect(4, "X Y W H");
            s.kind = ShapeKind::Rect;
            box();
        } else if (kw_ == "rrect") {
            expect(5, "X Y W H R");
            s.kind = ShapeKind::RoundRect;
            box();
            s.radius = num(kw_, pos_[4]);
            nonNegative(kw_, s.radius, "the radius");
        } else if (kw_ == "ellipse") {
            expect(4, "X Y W H");
            s.kind = ShapeKind::Ellipse;
            box();
        } else if (kw_ == "circle") {
            expect(3, "CX CY R");
            s.kind = ShapeKind::Ellipse;
            double cx = num(kw_, pos_[0]), cy = num(kw_, pos_[1]), r = num(kw_, pos_[2]);
            nonNegative(kw_, r, "the radius");
            // A circle is stored as an ellipse in its bounding box: centre 10,10 with radius 4
            // becomes x 6, y 6, w 8, h 8.
            s.x = cx - r;
            s.y = cy - r;
            s.w = s.h = 2 * r;
        } else if (kw_ == "poly") {
            s.kind = ShapeKind::Polygon;
            points(3);
        } else if (kw_ == "line") {
            s.kind = ShapeKind::Line;
            points(2);
        } else {
            expect(1, "\"PATH\"");
            if (!pos_[0]->quoted) fail(kw_, "the path data must be quoted");
            s.kind = ShapeKind::Path;
            parsePath(pos_[0]->text, s.path);
        }

        const Opt* fill = opt("fill");
        const Opt* fill2 = opt("fill2");
        const Opt* grad = opt("grad");
        const Opt* stroke = opt("stroke");
        if (s.kind == ShapeKind::Line && fill) fail("fill", "a line cannot have a fill");
        // A shape with neither paint would draw nothing, so it is refused.
        if (!fill && !stroke) fail(kw_, "needs fill= or stroke=");
        if (fill) {
            s.fill.on = true;
            s.fill.color = color(*fill);
        }
        if (fill2 || grad) {
            // fill, fill2 and grad make a gradient together. The order of these tests gives each
            // missing piece its own message, and past them the three pointers are not null.
            if (!fill) fail(fill2 ? "fill2" : "grad", "a gradient needs fill=");
            if (!fill2) fail("grad", "needs fill2=");
            if (!grad) fail("fill2", "needs grad=X0,Y0,X1,Y1");
            s.fill.gradient = true;
            s.fill.color2 = color(*fill2);
            splitCommas(grad->value, parts_);
            if (parts_.size() != 4) fail("grad", "expected X0,Y0,X1,Y1, got " + quote(grad->value));
            s.fill.from = {num("grad", parts_[0]), num("grad", parts_[1])};
            s.fill.to = {num("grad", parts_[2]), num("grad", parts_[3])};
        }
        if (stroke) {
            s.stroke.on = true;
            s.stroke.color = color(*stroke);
        }
        if (const Opt* o = opt("width")) {
            if (!stroke) fail(o->key, "given without stroke=");
            s.strokeWidth = num(o->key, o->value);
            nonNegative(o->key, s.strokeWidth, "the width");
        }
        if (const Opt* o = opt("alpha")) s.alpha = alpha(*o);
        if (const Opt* o = opt("frames")) s.span = span(*o);
        // Elements keep the order of the file.
        cur_->elements.emplace_back(std::move(s));
    }

    // Commands and numbers must be separate words: "M 0 0" and "M,0,0" work, "M0 0" does not. A
    // command also takes one set of numbers, so "L 1 2 3 4" fails at 3, where the next command is
    // expected.
    void parsePath(std::string_view d, std::vector<PathCmd>& out) {
        // Words split by spaces or commas.
        std::vector<std::string_view>& w = parts_;
        w.clear();
        size_t i = 0;
        while (i < d.size()) {
            while (i < d.size() && (isSpace(d[i]) || d[i] == ',' || d[i] == '\n')) ++i;
            size_t start = i;
            while (i < d.size() && !(isSpace(d[i]) || d[i] == ',' || d[i] == '\n')) ++i;
            if (i > start) w.push_back(d.substr(start, i - start));
        }
        if (w.empty()) fail(kw_, "empty path");
        for (size_t k = 0; k < w.size();) {
            std::string_view op = w[k];
            // n is how many numbers follow the command, with -1 for a word that is no command.
            int n = op == "M" || op == "L" ? 2 : op == "Q" ? 4 : op == "C" ? 6 : op == "Z" ? 0 : -1;
            if (n < 0) fail(kw_, "expected a command M, L, Q, C or Z, got " + quote(op));
            if (out.empty() && op != "M") fail(kw_, "must start with M");
            // Has to come before the numbers are read, as it keeps the index within w. For "M 0 0
            // L 5" there are 5 words; at L, k is 3 and 3 + 1 + 2 is 6, so it fails.
            if (k + 1 + size_t(n) > w.size()) fail(kw_, std::string(op) + " needs " + std::to_string(n) + " numbers");
            PathCmd c;
            c.op = op[0];
            for (int j = 0; j < n; ++j) c.v[j] = num(kw_, w[k + 1 + size_t(j)]);
            out.push_back(c);
            k += 1 + size_t(n);
        }
    }

    void doText() {
        split({"size", "color", "align", "frames"}, {"bold"});
        TextDef t;
        size_t first = 0;
        // The count alone tells whether the optional name is there: 6 arguments with it, 5
        // without. `first` then shifts the indexes past it.
        if (pos_.size() == 6) {
            t.name = name(kw_, pos_[0], "instance name");
            first = 1;
        } else if (pos_.size() != 5) {
            fail(kw_, "expects [NAME] X Y W H \"TEXT\"");
        }
        t.x = num(kw_, pos_[first]);
        t.y = num(kw_, pos_[first + 1]);
        t.w = num(kw_, pos_[first + 2]);
        t.h = num(kw_, pos_[first + 3]);
        nonNegative(kw_, std::min(t.w, t.h), "a size");
        if (!pos_[first + 4]->quoted) fail(kw_, "the text must be quoted");
        t.text = pos_[first + 4]->text;
        if (const Opt* o = opt("size")) {
            t.size = num(o->key, o->value);
            if (t.size <= 0) fail(o->key, "must be above 0");
        }
        if (const Opt* o = opt("color")) t.color = color(*o);
        if (const Opt* o = opt("align")) {
            if (o->value == "left") t.align = Align::Left;
            else if (o->value == "center") t.align = Align::Center;
            else if (o->value == "right") t.align = Align::Right;
            else fail(o->key, "expected left, center or right, got " + quote(o->value));
        }
        t.bold = opt("bold") != nullptr;
        if (const Opt* o = opt("frames")) t.span = span(*o);
        cur_->elements.emplace_back(std::move(t));
    }

    void doPlace() {
        split({"as", "scale", "rot", "alpha", "frames", "goto"}, {"hidden", "stopped"});
        if (pos_.size() != 3) fail(kw_, "expects SYMBOL X Y");
        ChildDef c;
        // Kept for validateLibrary, which looks up the symbol when this Parser is gone. The name
        // cannot be resolved here, because the symbol may be defined further on or in another
        // file.
        c.line = line_;
        c.symbol = name(kw_, pos_[0], "symbol name");
        c.at.x = num(kw_, pos_[1]);
        c.at.y = num(kw_, pos_[2]);
        if (const Opt* o = opt("as")) c.name = name(*o, "instance name");
        if (const Opt* o = opt("scale")) scale(*o, c.at);
        if (const Opt* o = opt("rot")) c.at.rotation = num(o->key, o->value);
        if (const Opt* o = opt("alpha")) c.at.alpha = alpha(*o);
        if (const Opt* o = opt("frames")) c.span = span(*o);
        c.visible = opt("hidden") == nullptr;
        c.stopped = opt("stopped") != nullptr;
        // Only the lower bound can be tested here; the upper one depends on the placed symbol's
        // frame count and is left to validateLibrary. goto implies stopped, so it must come after
        // the line that sets `stopped` from the flag.
        if (const Opt* o = opt("goto")) {
            int f = integer(o->key, o->value);
            if (f < 1) fail(o->key, "frame " + std::to_string(f) + " is below 1");
            c.startFrame = f;
            c.stopped = true;
        }
        cur_->elements.emplace_back(std::move(c));
    }

    void doKey() {
        if (!afterPlace_) fail(kw_, "must follow a place or another key");
        ChildDef& c = std::get<ChildDef>(cur_->elements.back());
        split({"x", "y", "scale", "rot", "alpha"});
        if (pos_.size() != 1) fail(kw_, "expects FRAME [x=] [y=] [scale=] [rot=] [alpha=]");
        KeyFrame k;
        k.frame = integer(kw_, pos_[0]->text);
        // A key starts from the placement before it, so a line names only what changes. After a
        // place at 10,20, "key 5 x=50" gives 50,20 and "key 9 y=0" then gives 50,0.
        k.at = c.keys.empty() ? c.at : c.keys.back().at;
        // Turns an open-ended span, last = 0, into the symbol's real last frame for the test.
        int last = c.span.last == 0 ? cur_->frames : c.span.last;
        if (k.frame < c.span.first || k.frame > last)
            fail(kw_, "frame " + std::to_string(k.frame) + " is outside the place's frames " +
                          std::to_string(c.span.first) + ".." + std::to_string(last));
        // Keys must rise strictly, which keeps c.keys sorted by frame and free of duplicates.
        if (!c.keys.empty() && k.frame <= c.keys.back().frame)
            fail(kw_, "frame " + std::to_string(k.frame) + " is not after the previous key's frame " +
                          std::to_string(c.keys.back().frame));
        if (const Opt* o = opt("x")) k.at.x = num(o->key, o->value);
        if (const Opt* o = opt("y")) k.at.y = num(o->key, o->value);
        if (const Opt* o = opt("scale")) scale(*o, k.at);
        if (const Opt* o = opt("rot")) k.at.rotation = num(o->key, o->value);
        if (const Opt* o = opt("alpha")) k.at.alpha = alpha(*o);
        c.keys.push_back(k);
    }
};

// Gives the same message form as Parser::fail for checks made after parsing, where file and line
// come from the stored symbol and place.
[[noreturn]] void failAt(const std::string& file, int line, const std::string& symbol, std::string_view field,
                         const std::string& what) {
    throw ContentError(printable(file + ":" + std::to_string(line) + ": symbol " + symbol + ": " +
                                 std::string(field) + ": " + what));
}

}  // namespace

// Writes control bytes as \x and two hex digits, so a newline becomes \x0a and the message stays
// on one line. Bytes from 0x80 up pass unchanged, which leaves UTF-8 names readable. The cast
// matters because char may be signed, and such bytes would then compare as below 0x20.
std::string printable(std::string_view s) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// Adds one file to lib. If it throws a ContentError, lib is as it was before the call. References
// between symbols are not checked here; call validateLibrary once the last file is in.
void parseContent(Library& lib, const std::string& text, const std::string& file) {
    Parser(lib, file).run(text);
}

// Runs in three steps: references, then loops and sizes, then the root. The first must come first,
// as the later walk uses the result of lib.find without testing it for null.
void validateLibrary(const Library& lib) {
    // Every symbol first, so that a reference error names where it is placed.
    for (const auto& [name, sym] : lib.symbols) {
        for (const Element& e : sym->elements) {
            const ChildDef* c = std::get_if<ChildDef>(&e);
            if (!c) continue;
            const Symbol* child = lib.find(c->symbol);
            if (!child) failAt(sym->file, c->line, name, "place", "unknown symbol " + c->symbol);
            if (c->startFrame && *c->startFrame > child->frames)
                failAt(sym->file, c->line, name, "goto",
                       "frame " + std::to_string(*c->startFrame) + " is outside " + c->symbol + "'s 1.." +
                           std::to_string(child->frames));
        }
    }

    // A symbol inside itself would make instances without end. Depth-first without recursion,
    // so that a long chain of symbols cannot run out of stack.
    enum class Mark { None, Open, Done };
    // Open means the symbol is on the stack below, Done that it has been measured. A symbol looked
    // up for the first time gets None, the enum's zero value.
    std::map<const Symbol*, Mark> marks;
    // Once a symbol's children are done: how deep its tree nests and how many clips it builds at
    // most, so that building it stays within the stack and within memory.
    struct Size {
        // A symbol without places has depth 1 and counts as one instance, itself.
        int depth = 1;
        double instances = 1;
    };
    std::map<const Symbol*, Size> sizes;
    auto measure = [&](const Symbol& s) {
        // Adds up the elements whatever frames they cover, so the total is an upper bound. A
        // symbol with one text and two places of a child that counts 3 gives 1 + 1 + 3 + 3 = 8.
        Size z;
        for (const Element& e : s.elements) {
            const ChildDef* c = std::get_if<ChildDef>(&e);
            if (!c) {
                if (std::holds_alternative<TextDef>(e)) z.instances += 1;
                continue;
            }
            // at() finds an entry because the walk measures a symbol only after its children.
            const Size& k = sizes.at(lib.find(c->symbol));
            z.depth = std::max(z.depth, k.depth + 1);
            z.instances += k.instances;
            if (z.depth > kMaxDepth)
                failAt(s.file, c->line, s.name, "place",
                       "clips nest " + std::to_string(z.depth) + " deep here, more than " + std::to_string(kMaxDepth));
            // Depth alone does not limit size: if each symbol places the one before it twice, the
            // counts run 1, 3, 7, 15 and pass 200000 at the 18th level. Testing after each place
            // stops the sum early and names the place that goes over.
            if (z.instances > kMaxInstances)
                failAt(s.file, c->line, s.name, "place",
                       "builds more than " + limitText(kMaxInstances) + " clips by here");
        }
        sizes[&s] = z;
    };
    // Takes the place of a recursive call: the symbol, and the index of the element to look at
    // when the walk comes back to it.
    struct Frame {
        const Symbol* sym;
        size_t next;
    };
    std::vector<Frame> stack;
    // Starts from each symbol not yet reached, so symbols that the root does not use are checked
    // too.
    for (const auto& [rootName, rootSym] : lib.symbols) {
        if (marks[rootSym.get()] != Mark::None) continue;
        marks[rootSym.get()] = Mark::Open;
        stack.push_back({rootSym.get(), 0});
        while (!stack.empty()) {
            Frame& top = stack.back();
            // With no elements left, the children are done, so the symbol can be measured and
            // closed.
            if (top.next == top.sym->elements.size()) {
                measure(*top.sym);
                marks[top.sym] = Mark::Done;
                stack.pop_back();
                continue;
            }
            // Copied out of the frame because push_back below may move the stack's storage and
            // leave `top` dangling. For the same reason top.next is advanced before the push.
            const Symbol* s = top.sym;
            const ChildDef* c = std::get_if<ChildDef>(&s->elements[top.next++]);
            if (!c) continue;
            const Symbol* child = lib.find(c->symbol);
            Mark& m = marks[child];
            // The child is still on the stack, so this place closes a loop. The path is read from
            // the child's own entry upwards: if a places b and b places a, the message shows "a ->
            // b -> a".
            if (m == Mark::Open) {
                std::string loop;
                auto from = std::find_if(stack.begin(), stack.end(), [&](const Frame& f) { return f.sym == child; });
                for (auto it = from; it != stack.end(); ++it) loop += it->sym->name + " -> ";
                failAt(s->file, c->line, s->name, "place", "places itself: " + loop + child->name);
            }
            // A child that is Done is skipped, so a symbol placed in many spots is walked once.
            if (m == Mark::None) {
                m = Mark::Open;
                stack.push_back({child, 0});
            }
        }
    }

    if (!lib.find(lib.settings.root)) {
        // Without a settings line there is no position to report, so a placeholder keeps the usual
        // file:line form.
        std::string at = lib.settingsAt.empty() ? "<settings>:0" : lib.settingsAt;
        throw ContentError(printable(at + ": symbol -: root: symbol " + lib.settings.root + " is not defined"));
    }
}

std::shared_ptr<Library> loadContent(const std::string& dir) {
    // The overloads that take an error_code do not throw filesystem_error for file system
    // failures, so these can be reported as ContentError like the rest.
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) throw ContentError(printable(dir + ": no such content directory"));
    std::vector<fs::path> files;
    fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec), end;
    if (ec) throw ContentError(printable(dir + ": cannot list the content directory: " + ec.message()));
    for (; it != end; it.increment(ec)) {
        if (ec) throw ContentError(printable(dir + ": cannot list the content directory: " + ec.message()));
        if (it->path().extension() == ".clip" && it->is_regular_file(ec)) files.push_back(it->path());
    }
    // When increment fails, the iterator becomes the end iterator and the loop stops before its
    // own test can run, so the error has to be tested again here.
    if (ec) throw ContentError(printable(dir + ": cannot list the content directory: " + ec.message()));
    if (files.empty()) throw ContentError(printable(dir + ": no .clip files in the content directory"));
    // Directory order is unspecified. Sorting gives the same load order each time, and with it the
    // same winner among repeated `set` keys and the same "first at" in duplicate errors.
    std::sort(files.begin(), files.end());

    auto lib = std::make_shared<Library>();
    std::string text;
    for (const fs::path& p : files) {
        // Binary mode keeps the bytes as they are on disk, so the size counted is that of the
        // file; the parser deals with '\r' itself.
        std::ifstream in(p, std::ios::binary);
        if (!in) throw ContentError(printable(p.string() + ": cannot read"));
        std::ostringstream ss;
        // An empty file sets the fail bit on ss and not on `in`. ss is not tested, so such a file
        // simply parses as empty text.
        ss << in.rdbuf();
        if (in.bad()) throw ContentError(printable(p.string() + ": cannot read"));
        text = std::move(ss).str();
        parseContent(*lib, text, p.string());
    }
    // If this throws, the new library is discarded, so a caller gets a checked library or none.
    validateLibrary(*lib);
    return lib;
}

}  // namespace rt
