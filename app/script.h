#pragma once
// The headless script language: scripted touches by instance path, waits on the virtual clock,
// expectations on frames, fields, slots and trace lines, screenshots.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "runtime/fakes.h"
#include "runtime/runtime.h"

namespace app {

// The longest single wait (virtual milliseconds, an hour): anything longer is a typo that would
// tick for ever. Stage coordinates beyond kMaxCoordinate are typos too.
constexpr double kMaxWaitMs = 3600000;
constexpr double kMaxCoordinate = 1000000;

struct ScriptOutcome {
    int code = 0;         // 0 all held, 1 an expectation failed, 2 a malformed script
    std::string message;  // FILE:LINE: ...
};

class ScriptRunner {
public:
    // Writes a PNG of the stage; false with the reason in `why` when it cannot.
    using Screenshot = std::function<bool(const std::string& path, std::string& why)>;
    ScriptRunner(rt::Runtime& rt, rt::RecordingTrace& trace, Screenshot shot = {});

    ScriptOutcome runFile(const std::string& path);
    // Runs script text; `file` names it in messages, `firstLine` numbers its first line.
    ScriptOutcome run(const std::string& text, const std::string& file, int firstLine = 1);

    // Resolves a PATH: instance names from the root; the first may be a clip field of the root.
    rt::Clip* resolve(const std::string& path) const;
    // Centre of the visible part of a clip on the stage, if it can be touched at all.
    std::optional<rt::Point> touchPoint(const std::string& path, std::string& why) const;
    // Whether a touch at p (stage coordinates) reaches the clip at PATH; else `why` names what
    // takes it instead.
    bool topmostAt(const std::string& path, rt::Point p, std::string& why) const;
    // Text of a public field: "NAME" of the root, or "PATH.NAME" of the clip at PATH.
    std::optional<std::string> field(const std::string& name) const;

    // Fails on the names the game looked up and did not find since the last check (and forgets
    // them, so that the next run starts clean).
    ScriptOutcome missingNames(const std::string& where);

private:
    ScriptOutcome line(const std::vector<std::string>& words, const std::string& where);
    rt::Runtime& rt_;
    rt::RecordingTrace& trace_;
    Screenshot shot_;
    size_t traceMark_ = 0;
};

// Centre of the visible part of a clip on the stage, if it can be touched at all.
std::optional<rt::Point> touchPointOf(rt::Runtime& rt, rt::Clip* c, const std::string& path, std::string& why);

// Splits a script line into words; "double quotes" keep spaces. False on an open quote.
bool splitWords(const std::string& line, std::vector<std::string>& out);
// A finite number written whole (no trailing text).
bool parseNumber(const std::string& s, double& v);

}  // namespace app
