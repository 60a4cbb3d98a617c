/*
 * Binds names to closures over the addresses of members, so that text can read and write them
 * without knowing their types. Plain values get a getter and a setter; clip fields get a getter
 * and a clip lookup but no setter, so set() on a name registered only as a clip returns false. The
 * pointers are neither owned nor checked, so the members must outlive any use of the Fields
 * object.
 */
#include "runtime/fields.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "runtime/clip.h"

namespace rt {

std::string formatNumber(double v) {
    if (std::isnan(v)) return "NaN";
    // Whole numbers below 1e15 take this branch because the shortest form may use an exponent:
    // 100000 would come out as "1e+05".
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    char buf[64];
    // The shortest form of a double fits well within 64 characters, so the error code is not
    // examined.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

namespace {
// `out` is left alone unless the whole text is a number.
bool parseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Requiring the parse to reach the end refuses trailing text such as "12px". from_chars also
    // takes no leading space or plus sign.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    out = v;
    return true;
}
}  // namespace

void Fields::add(const std::string& name, int* p) {
    get_[name] = [p] { return std::to_string(*p); };
    set_[name] = [p](const std::string& v) {
        double d;
        if (!parseDouble(v, d)) return false;
        // Fractions are cut toward zero before the range check: "2.9" stores 2 and "-2.9" stores
        // -2.
        d = std::trunc(d);
        // Out of range (or not a number) has no int to become.
        if (!(d >= double(std::numeric_limits<int>::min()) && d <= double(std::numeric_limits<int>::max())))
            return false;
        *p = int(d);
        return true;
    };
}

void Fields::add(const std::string& name, double* p) {
    get_[name] = [p] { return formatNumber(*p); };
    set_[name] = [p](const std::string& v) { return parseDouble(v, *p); };
}

void Fields::add(const std::string& name, bool* p) {
    get_[name] = [p] { return std::string(*p ? "true" : "false"); };
    // Only the exact lower-case words are taken; "1" or "True" returns false and leaves the field
    // unchanged.
    set_[name] = [p](const std::string& v) {
        if (v == "true") return *p = true, true;
        if (v == "false") return *p = false, true;
        return false;
    };
}

void Fields::add(const std::string& name, std::string* p) {
    get_[name] = [p] { return *p; };
    set_[name] = [p](const std::string& v) { return *p = v, true; };
}

void Fields::add(const std::string& name, std::shared_ptr<Clip>* p) {
    get_[name] = [p] { return *p ? (*p)->name() : std::string("null"); };
    clip_[name] = [p] { return p->get(); };
}

void Fields::add(const std::string& name, Clip** p) {
    get_[name] = [p] { return *p ? (*p)->name() : std::string("null"); };
    clip_[name] = [p] { return *p; };
}

// An unknown name gives nullopt, while a known clip field that holds nothing gives the text
// "null".
std::optional<std::string> Fields::get(const std::string& name) const {
    auto it = get_.find(name);
    if (it == get_.end()) return std::nullopt;
    return it->second();
}

bool Fields::set(const std::string& name, const std::string& value) {
    auto it = set_.find(name);
    return it != set_.end() && it->second(value);
}

Clip* Fields::clip(const std::string& name) const {
    auto it = clip_.find(name);
    return it == clip_.end() ? nullptr : it->second();
}

}  // namespace rt
