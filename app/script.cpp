/*
 * Runs headless scripts against a runtime, one line at a time. run splits a line into words, line
 * carries out the command or checks the expectation, and missingNames then turns failed lookups
 * into a failure; the first outcome with a code other than 0 ends the script. Paths are looked up
 * afresh for each use, so no clip pointer is kept between lines. The only state carried from line
 * to line besides the runtime itself is traceMark_, which marks how far the trace has been
 * matched.
 */
#include "app/script.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/loader.h"

namespace app {

using rt::Clip;

bool splitWords(const std::string& line, std::vector<std::string>& out) {
    out.clear();
    size_t i = 0, n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // A `#` opens a comment only where a word would begin: `a#b` is one word, `a #b` is the
        // word a and a comment.
        if (i >= n || line[i] == '#') break;
        std::string w;
        if (line[i] == '"') {
            ++i;
            while (i < n && line[i] != '"') w += line[i++];
            // The text ended before the closing quote. Words found earlier on the line stay in
            // `out`, so callers must look at the result first.
            if (i >= n) return false;
            ++i;
        } else {
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w += line[i++];
        }
        // An empty pair of quotes adds an empty word, which lets a script expect an empty value. A
        // closing quote ends its word, so `"ab"cd` gives two words.
        out.push_back(w);
    }
    return true;
}

bool parseNumber(const std::string& s, double& v) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars also reads "inf" and "nan", hence the isfinite test. It takes no leading space or
    // plus sign and ignores the locale, so the decimal mark is a point.
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

static bool number(const std::string& s, double& v) {
    return parseNumber(s, v);
}

static bool coordinate(const std::string& s, double& v) {
    return parseNumber(s, v) && std::fabs(v) <= kMaxCoordinate;
}

ScriptRunner::ScriptRunner(rt::Runtime& rt, rt::RecordingTrace& trace, Screenshot shot)
    : rt_(rt), trace_(trace), shot_(std::move(shot)), traceMark_(trace.lines.size()) {}

ScriptOutcome ScriptRunner::missingNames(const std::string& where) {
    if (rt_.missingNames().empty()) return {};
    // Taking the names empties the runtime's list, so one miss is reported once. Only the first is
    // spelled out: three names give the first and " (and 2 more)".
    std::vector<std::string> names = rt_.takeMissingNames();
    std::string more = names.size() > 1 ? " (and " + std::to_string(names.size() - 1) + " more)" : "";
    return {1, where + "missing name: " + names.front() + more};
}

ScriptOutcome ScriptRunner::runFile(const std::string& path) {
    // With the error code, a bad path comes back as an outcome with code 2 instead of an
    // exception.
    std::error_code ec;
    auto st = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(st)) return {2, rt::printable(path) + ":0: cannot read the script: no such file"};
    if (!std::filesystem::is_regular_file(st)) return {2, rt::printable(path) + ":0: cannot read the script: not a regular file"};
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    // Copying from an empty file sets the fail bit on `ss`, not on `in`, so an empty script passes
    // the check below and runs as one without commands.
    if (in) ss << in.rdbuf();
    if (!in || in.bad()) return {2, rt::printable(path) + ":0: cannot read the script"};
    return run(ss.str(), path);
}

ScriptOutcome ScriptRunner::run(const std::string& text, const std::string& file, int firstLine) {
    std::istringstream in(text);
    std::string l;
    // Raised before each line is handled, so the first line carries the number firstLine.
    int n = firstLine - 1;
    std::vector<std::string> words;
    while (std::getline(in, l)) {
        ++n;
        std::string where = file + ":" + std::to_string(n) + ": ";
        ScriptOutcome o;
        if (!splitWords(l, words)) o = {2, where + "unclosed quote"};
        else if (!words.empty()) {
            o = line(words, where);
            // Asked after each command that held, so a lookup that failed is reported at the line
            // that caused it. A command's own failure goes first.
            if (o.code == 0) o = missingNames(where);
        }
        if (o.code != 0) return {o.code, rt::printable(o.message)};
    }
    // Names still waiting here were there before the call, and no command ran to report them: the
    // text was empty or held only blanks and comments.
    return missingNames(file + ":" + std::to_string(n) + ": ");
}

Clip* ScriptRunner::resolve(const std::string& path) const {
    Clip* root = rt_.root();
    // Every name of a path is a real one: "a..b", ".a" or "." would find unnamed clips.
    if (!root || path.empty() || path.front() == '.' || path.back() == '.' || path.find("..") != std::string::npos)
        return nullptr;
    // For `inventory.obj1` the first name is "inventory" and the rest "obj1". A direct child of
    // the root wins over a clip field of the same name, and the rest is searched from whichever
    // was found.
    size_t dot = path.find('.');
    std::string first = path.substr(0, dot);
    std::string rest = dot == std::string::npos ? "" : path.substr(dot + 1);
    Clip* start = root->child(first);
    if (!start) start = root->fields().clip(first);
    if (!start) return nullptr;
    return rest.empty() ? start : start->find(rest);
}

std::optional<rt::Point> touchPointOf(rt::Runtime& rt, Clip* c, const std::string& path, std::string& why) {
    if (!c) return why = "clip " + path + " does not exist", std::nullopt;
    if (!c->onStage()) return why = "clip " + path + " is not on the stage", std::nullopt;
    // A clip inside a hidden parent cannot be seen although its own flag is set, so the whole
    // chain up to the top is checked.
    for (Clip* p = c; p; p = p->parent())
        if (!p->visible()) return why = "clip " + path + " is hidden", std::nullopt;
    rt::Rect b = c->bounds(&rt.stage());
    rt::Rect stage{0, 0, rt.settings().width, rt.settings().height};
    // Cuts the bounds to the stage. On a stage 480 wide, a clip at x -20 with width 100 keeps 0 to
    // 80, so its touch point has x 40. The stage starts at 0, so its width is also its right edge.
    double x0 = std::max(b.x, stage.x), y0 = std::max(b.y, stage.y);
    double x1 = std::min(b.x + b.w, stage.w), y1 = std::min(b.y + b.h, stage.h);
    if (x1 <= x0 || y1 <= y0) return why = "clip " + path + " is outside the stage", std::nullopt;
    return rt::Point{(x0 + x1) / 2, (y0 + y1) / 2};
}

std::optional<rt::Point> ScriptRunner::touchPoint(const std::string& path, std::string& why) const {
    return touchPointOf(rt_, resolve(path), path, why);
}

// A finger on the point touches the clip: the hit lands on it or inside it, or on the ancestor
// that takes its children's touches as its own.
bool ScriptRunner::topmostAt(const std::string& path, rt::Point p, std::string& why) const {
    // Two climbs decide it. The first goes up from the hit clip and succeeds if it meets the
    // wanted one; the second goes up from the wanted clip to see whether the hit is an ancestor
    // with mouseChildren off.
    Clip* c = resolve(path);
    Clip* hit = rt_.hitTarget(p);
    for (Clip* h = hit; h; h = h->parent())
        if (h == c) return true;
    for (Clip* a = c ? c->parent() : nullptr; a; a = a->parent())
        if (a == hit && !a->mouseChildren) return true;
    std::string at = rt::formatNumber(p.x) + "," + rt::formatNumber(p.y);
    if (!hit) return why = "nothing takes a touch at " + at, false;
    std::string name;
    // Builds the path from the hit clip upwards, putting each parent in front and leaving out the
    // root. An unnamed clip appears as its symbol's name in brackets, or as "(clip)" without a
    // symbol.
    for (Clip* h = hit; h && h != rt_.root(); h = h->parent())
        name = (h->name().empty() ? "(" + (h->symbol() ? h->symbol()->name : std::string("clip")) + ")" : h->name()) +
               (name.empty() ? "" : "." + name);
    return why = name + " covers it at " + at, false;
}

std::optional<std::string> ScriptRunner::field(const std::string& name) const {
    // The last dot parts the clip from the field: `inventory.pos1.objId` reads objId of the clip
    // `inventory.pos1`. Without a dot the field belongs to the root.
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        Clip* root = rt_.root();
        return root ? root->fields().get(name) : std::nullopt;
    }
    Clip* c = resolve(name.substr(0, dot));
    if (!c) return std::nullopt;
    return c->fields().get(name.substr(dot + 1));
}

static bool sameValue(const std::string& want, const std::string& got) {
    if (want == got) return true;
    double a, b;
    // Reached when the texts differ. Two numbers within 0.01 still count as equal, so "1" matches
    // "1.0"; if either is no number, the values differ.
    return number(want, a) && number(got, b) && std::fabs(a - b) <= 0.01;
}

ScriptOutcome ScriptRunner::line(const std::vector<std::string>& w, const std::string& where) {
    const std::string& cmd = w[0];
    // `bad` gives code 2 for a line that is wrong in itself, `fail` gives code 1 for a game that
    // did not do what the line asked.
    auto bad = [&](const std::string& m) { return ScriptOutcome{2, where + m}; };
    auto fail = [&](const std::string& want, const std::string& got) {
        return ScriptOutcome{1, where + "expected " + want + ", got " + got};
    };
    auto need = [&](size_t count) { return w.size() == count; };

    if (cmd == "tap" || cmd == "press" || cmd == "release") {
        if (!need(2)) return bad(cmd + " takes one PATH");
        std::string why;
        // The point is worked out once, before the press. A tap therefore lifts the finger where
        // it went down, even if the press moved the clip. A release needs a touchable clip but not
        // a topmost one.
        auto p = touchPoint(w[1], why);
        if (!p) return fail(w[1] + " to be touchable", why);
        if (cmd != "release" && !topmostAt(w[1], *p, why)) return fail(w[1] + " to be topmost where it is touched", why);
        if (cmd != "release") rt_.pointerDown(*p);
        if (cmd != "press") rt_.pointerUp(*p);
        return {};
    }
    if (cmd == "touch" || cmd == "move" || cmd == "untouch") {
        double x, y;
        if (!need(3) || !coordinate(w[1], x) || !coordinate(w[2], y))
            return bad(cmd + " takes X Y, each within -" + rt::formatNumber(kMaxCoordinate) + ".." + rt::formatNumber(kMaxCoordinate));
        if (cmd == "touch") rt_.pointerDown({x, y});
        if (cmd == "move") rt_.pointerMove({x, y});
        if (cmd == "untouch") rt_.pointerUp({x, y});
        return {};
    }
    if (cmd == "wait") {
        double ms;
        if (!need(2) || !number(w[1], ms) || ms < 0 || ms > kMaxWaitMs)
            return bad("wait takes a number of milliseconds from 0 to " + rt::formatNumber(kMaxWaitMs));
        rt_.advance(ms);
        return {};
    }
    if (cmd == "key") {
        if (!need(2) || w[1] != "back") return bad("key takes: back");
        rt_.key(rt::Key::Back);
        return {};
    }
    if (cmd == "deactivate" || cmd == "activate") {
        if (!need(1)) return bad(cmd + " takes nothing");
        cmd == "activate" ? rt_.activate() : rt_.deactivate();
        return {};
    }
    if (cmd == "screenshot") {
        if (!need(2)) return bad("screenshot takes a FILE");
        // The screenshot callback is optional; a runner built without one treats the command as a
        // script error.
        if (!shot_) return bad("screenshots need a renderer");
        std::string why;
        if (!shot_(w[1], why)) return fail("a screenshot in " + w[1], why.empty() ? "an error writing it" : why);
        return {};
    }
    // From here on the command is `expect`, and the size check below makes w[1] and w[2] readable
    // in all its forms.
    if (cmd != "expect") return bad("unknown command " + cmd);
    if (w.size() < 3) return bad("expect needs more words");

    // These four words are tested before paths, so a root clip named label, field, slot or trace
    // cannot be the PATH of an expectation.
    if (w[1] == "label") {
        if (!need(3)) return bad("expect label takes TEXT");
        Clip* root = rt_.root();
        std::string got = root && root->frameLabel() ? *root->frameLabel() : "none";
        return got == w[2] ? ScriptOutcome{} : fail("label " + w[2], got);
    }
    if (w[1] == "field") {
        if (!need(4)) return bad("expect field takes NAME VALUE");
        auto got = field(w[2]);
        if (!got) return fail("field " + w[2] + " " + w[3], "no such field");
        return sameValue(w[3], *got) ? ScriptOutcome{} : fail("field " + w[2] + " " + w[3], *got);
    }
    if (w[1] == "slot") {
        double k, item;
        if (!need(4) || !number(w[2], k) || !number(w[3], item)) return bad("expect slot takes K ITEM");
        // K must be a number, but its text goes into the path unchanged: `expect slot 3 7`
        // compares 7 with the field `inventory.pos3.objId`.
        std::string path = "inventory.pos" + w[2];
        auto got = field(path + ".objId");
        if (!got) return fail("slot " + w[2] + " holding " + w[3], "no slot " + path);
        return sameValue(w[3], *got) ? ScriptOutcome{} : fail("slot " + w[2] + " holding " + w[3], *got);
    }
    if (w[1] == "trace") {
        std::string text = w[2];
        for (size_t i = 3; i < w.size(); ++i) text += " " + w[i];
        // Searches for the text within the lines from the mark on. A match uses up its line and
        // those before it: with the mark at 4 and a match at 6, the next search starts at 7. Trace
        // expectations must thus follow the order of the trace. A failed search leaves the mark
        // alone.
        for (size_t i = traceMark_; i < trace_.lines.size(); ++i)
            if (trace_.lines[i].find(text) != std::string::npos) {
                traceMark_ = i + 1;
                return {};
            }
        std::string last = trace_.lines.size() > traceMark_ ? trace_.lines.back() : "no new trace line";
        return fail("a trace line with \"" + text + "\"", "\"" + last + "\"");
    }

    // expect PATH what value
    const std::string& path = w[1];
    const std::string& what = w[2];
    // May be null. Only `exists` accepts that; the check after it protects the uses of `c` further
    // down.
    Clip* c = resolve(path);
    if (what == "exists") {
        if (!need(4) || (w[3] != "yes" && w[3] != "no")) return bad("expect PATH exists yes|no");
        bool want = w[3] == "yes";
        return (c != nullptr) == want ? ScriptOutcome{} : fail(path + " exists " + w[3], c ? "yes" : "no");
    }
    if (!c) return fail(path + " " + what, "no clip " + path);
    if (what == "visible") {
        if (!need(4) || (w[3] != "yes" && w[3] != "no")) return bad("expect PATH visible yes|no");
        bool want = w[3] == "yes";
        return c->visible() == want ? ScriptOutcome{} : fail(path + " visible " + w[3], c->visible() ? "yes" : "no");
    }
    if (what == "text") {
        if (w.size() < 4) return bad("expect PATH text TEXT");
        std::string text = w[3];
        for (size_t i = 4; i < w.size(); ++i) text += " " + w[i];
        auto* t = c->asText();
        if (!t) return fail(path + " to be a text field", "a clip");
        return t->text() == text ? ScriptOutcome{} : fail(path + " text \"" + text + "\"", "\"" + t->text() + "\"");
    }
    if (what == "frame") {
        bool atLeast = w.size() == 5 && w[3] == ">=";
        double f;
        if (!(need(4) || atLeast) || !number(w.back(), f)) return bad("expect PATH frame [>=] N");
        int got = c->currentFrame();
        // The frame is a whole number, so a distance under 0.5 means equal for a whole N. With
        // `>=` the number is compared as written.
        bool ok = atLeast ? got >= f : std::fabs(got - f) < 0.5;
        return ok ? ScriptOutcome{} : fail(path + " frame " + (atLeast ? ">= " : "") + w.back(), std::to_string(got));
    }
    double v;
    if (!need(4) || !number(w[3], v)) return bad("expect PATH " + what + " takes a number");
    double got;
    if (what == "x") got = c->x();
    else if (what == "y") got = c->y();
    else if (what == "alpha") got = c->alpha();
    else if (what == "scale") {
        got = c->scaleX();
        // One number stands for both axes, so a clip stretched unevenly fails here even if its x
        // scale matches.
        if (std::fabs(c->scaleX() - c->scaleY()) > 0.01)
            return fail(path + " scale " + w[3], "x " + rt::formatNumber(c->scaleX()) + " y " + rt::formatNumber(c->scaleY()));
    } else return bad("unknown expectation " + what);
    return std::fabs(got - v) <= 0.01 ? ScriptOutcome{} : fail(path + " " + what + " " + w[3], rt::formatNumber(got));
}

}  // namespace app
