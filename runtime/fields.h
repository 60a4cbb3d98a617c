#pragma once
// Public fields of a behaviour by name, so that scripts and tests can read and set them.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace rt {

class Clip;

class Fields {
public:
    void add(const std::string& name, int* p);
    void add(const std::string& name, double* p);
    void add(const std::string& name, bool* p);
    void add(const std::string& name, std::string* p);
    void add(const std::string& name, std::shared_ptr<Clip>* p);
    void add(const std::string& name, Clip** p);
    bool has(const std::string& name) const { return get_.count(name) > 0; }
    // Value as text: numbers as the shortest decimal ("3", "0.5"), booleans "true"/"false",
    // clips by instance name ("null" for none).
    std::optional<std::string> get(const std::string& name) const;
    // Sets from text; false if unknown or not convertible.
    bool set(const std::string& name, const std::string& value);
    // The clip a clip field refers to, or nullptr.
    Clip* clip(const std::string& name) const;

private:
    std::map<std::string, std::function<std::string()>> get_;
    std::map<std::string, std::function<bool(const std::string&)>> set_;
    std::map<std::string, std::function<Clip*()>> clip_;
};

std::string formatNumber(double v);

}  // namespace rt
