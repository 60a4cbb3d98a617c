#pragma once
// Stores as small text files, one per store name, written atomically so a crash or a power cut
// leaves either the old or the new content, never half of it.
//
//   hundred-doors-store 1
//   level=12
//   sound=null
//   end
//
// Keys are percent-escaped ('%', '=', spaces, control and non-ASCII bytes); values are numbers
// in shortest round-trip form or "null". The closing "end" line tells a cut-off file apart.
#include <map>
#include <memory>
#include <string>

#include "runtime/services.h"

namespace platform {

class FileStore : public rt::Store {
public:
    FileStore(std::string name, std::string path, rt::Trace* trace);
    Value get(const std::string& key) override;
    void set(const std::string& key, double value) override;
    void setNull(const std::string& key) override;
    bool flush() override;

    const std::string& path() const { return path_; }

private:
    void load();
    void say(const std::string& line);

    std::string name_, path_;
    rt::Trace* trace_;
    std::map<std::string, Value> values_;
};

class FileStoreProvider : public rt::StoreProvider {
public:
    FileStoreProvider(std::string dir, rt::Trace* trace);
    rt::Store& open(const std::string& name) override;

    // The per-user data directory SDL picks for the game (created if needed); "" if SDL has none.
    static std::string defaultStoreDir();
    // A store name as a file-name stem of [A-Za-z0-9_-] only; distinct names stay distinct.
    static std::string fileStem(const std::string& name);
    // Where the store of that name lives.
    std::string pathFor(const std::string& name) const;

private:
    std::string dir_;
    rt::Trace* trace_;
    std::map<std::string, std::unique_ptr<FileStore>> stores_;
};

// The text of a file holding these values, and back. parseStore returns false (and a reason) on
// anything but a complete, well-formed file.
std::string formatStore(const std::map<std::string, rt::Store::Value>& values);
bool parseStore(const std::string& text, std::map<std::string, rt::Store::Value>& out, std::string& why);

}  // namespace platform
