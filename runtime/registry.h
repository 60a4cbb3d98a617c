#pragma once
// Behaviour classes by name: the content names a class for a symbol, the registry makes it.
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace rt {

class Clip;

class ClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<Clip>()>;
    void add(const std::string& className, Factory f) { factories_[className] = std::move(f); }
    template <class T>
    void add(const std::string& className) {
        add(className, [] { return std::make_shared<T>(); });
    }
    bool has(const std::string& className) const { return factories_.count(className) > 0; }
    std::shared_ptr<Clip> make(const std::string& className) const {
        auto it = factories_.find(className);
        return it == factories_.end() ? nullptr : it->second();
    }
    const std::map<std::string, Factory>& all() const { return factories_; }

private:
    std::map<std::string, Factory> factories_;
};

}  // namespace rt
