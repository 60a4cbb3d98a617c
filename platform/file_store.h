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
// A file someone edited (a byte-order mark, CRLF, blank lines) still reads; a damaged one keeps
// every good value, and the file itself is set aside as NAME.store.bad-N.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/services.h"

namespace platform {

// The folder the stores live in: one given, or a temporary one that is made on the first write
// and removed with this object, or when the process ends by SIGINT, SIGTERM or SIGHUP.
class StoreFolder {
public:
    explicit StoreFolder(std::string path);
    static std::shared_ptr<StoreFolder> temporary();
    ~StoreFolder();
    StoreFolder(const StoreFolder&) = delete;
    StoreFolder& operator=(const StoreFolder&) = delete;

    // "" while a temporary folder is not made yet (there is nothing to read then).
    const std::string& path() const { return path_; }
    // The path of `file` in the folder, making a temporary folder first; "" (and why) on failure.
    std::string forWriting(const std::string& file, std::string& why);

private:
    StoreFolder() = default;
    std::string path_;
    bool temporary_ = false;
};

class FileStore : public rt::Store {
public:
    FileStore(std::string name, std::shared_ptr<StoreFolder> folder, std::string file, rt::Trace* trace);
    Value get(const std::string& key) override;
    void set(const std::string& key, double value) override;
    void setNull(const std::string& key) override;
    void erase(const std::string& key) override;
    bool flush() override;

    // "" while its temporary folder is not made yet.
    std::string path() const;

private:
    void load();
    void setAside(const std::string& path, const std::string& why);
    void say(const std::string& line);

    std::string name_;
    std::shared_ptr<StoreFolder> folder_;
    std::string file_;
    rt::Trace* trace_;
    std::map<std::string, Value> values_;
};

class FileStoreProvider : public rt::StoreProvider {
public:
    FileStoreProvider(std::string dir, rt::Trace* trace);
    FileStoreProvider(std::shared_ptr<StoreFolder> folder, rt::Trace* trace);
    rt::Store& open(const std::string& name) override;

    // A store file larger than this is not one the game wrote.
    static constexpr size_t kMaxFileBytes = 1 << 20;

    // The per-user data directory SDL picks for the game (created if needed); "" if SDL has none.
    static std::string defaultStoreDir();
    // A store name as a file-name stem of [A-Za-z0-9_-] only; distinct names stay distinct.
    static std::string fileStem(const std::string& name);
    // Where the store of that name lives ("" while a temporary folder is not made yet).
    std::string pathFor(const std::string& name) const;

private:
    std::shared_ptr<StoreFolder> folder_;
    rt::Trace* trace_;
    std::map<std::string, std::unique_ptr<FileStore>> stores_;
};

// The text of a file holding these values, and back. parseStore keeps every well-formed value in
// `out` and returns the faults it found ("line 3: bad value"), none for a whole, well-formed
// file; a text that is not a store file at all keeps nothing.
std::string formatStore(const std::map<std::string, rt::Store::Value>& values);
std::vector<std::string> parseStore(const std::string& text, std::map<std::string, rt::Store::Value>& out);

}  // namespace platform
