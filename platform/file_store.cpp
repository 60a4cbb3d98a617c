/*
 * Keeps named stores of numbers and nulls as text files, read once at construction and written
 * only by flush(). A file has a header, one key=value line per entry and an end line that tells a
 * whole file from a cut one. FileStoreProvider hands out one FileStore per name, and these share a
 * StoreFolder, which may be a temporary folder made at the first flush. Saving goes through a .tmp
 * file and a rename; a file with faults is moved aside on loading. Signal handlers remove
 * temporary folders when the process is ended early.
 */
#include "platform/file_store.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
#include <filesystem>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kHeader = "hundred-doors-store 1";
constexpr const char* kEnd = "end";

// Printable ASCII without the space. '%' starts an escape and '=' ends the key, so neither may
// stand for itself in a key.
bool plainKeyByte(unsigned char ch) {
    return ch > 0x20 && ch < 0x7f && ch != '%' && ch != '=';
}

// Works on bytes, not characters: "a=b" becomes "a%3Db", and a two-byte UTF-8 letter becomes two
// escapes.
std::string escapeKey(const std::string& key) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char ch : key) {
        if (plainKeyByte(ch)) {
            out += char(ch);
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

int hexValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

// Refuses any raw byte that escapeKey() would have escaped, but takes lower-case hex digits as
// well. After a false return, out may hold part of the key.
bool unescapeKey(const std::string& in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); i++) {
        unsigned char ch = in[i];
        if (ch == '%') {
            // Both digits must be there: in "a%4" the '%' is at 1, and 1 + 2 reaches the size of
            // 3, so the key is refused.
            if (i + 2 >= in.size()) return false;
            int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += char(hi * 16 + lo);
            i += 2;
        } else if (plainKeyByte(ch)) {
            out += char(ch);
        } else {
            return false;
        }
    }
    return true;
}

std::string formatNumber(double v) {
    char buf[64];
    // The shortest text that reads back as the same double, whatever the locale: 0.1 is written
    // "0.1". Such text is far shorter than the buffer.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool parseNumber(const std::string& s, double& v) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = b + s.size();
    if (*b == '+') return false;  // to_chars never writes one
    auto r = std::from_chars(b, e, v);
    // The number must use up the whole text: "12x" stops at the 'x' and is refused.
    return r.ec == std::errc() && r.ptr == e;
}

std::string errnoText() {
    return std::strerror(errno);
}

// Writes all of `data` to fd, through short writes and interrupts.
bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool fsyncDir(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync a directory
    ::close(fd);
    return ok;
}

// Paths to remove when a signal ends the process: the files of temporary stores, then their
// folders. Written only outside the handler; an entry counts once its text is complete.
constexpr int kSignalPaths = 64;
// Fixed arrays, because a signal handler may not allocate memory or use std::string.
struct SignalPath {
    char path[4096];
    bool folder;
    volatile sig_atomic_t used;
};
SignalPath gSignalPaths[kSignalPaths];

// Files go first, since rmdir() removes only an empty folder. The signal is then raised again
// under its default action, so the parent process sees the real cause of the end.
void cleanUpAndDie(int sig) {
    for (auto& p : gSignalPaths)
        if (p.used && !p.folder) ::unlink(p.path);
    for (auto& p : gSignalPaths)
        if (p.used && p.folder) ::rmdir(p.path);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void removeOnSignal() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        // Only where nobody else handles it, and not where it is ignored on purpose (nohup).
        if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction sa {};
        sa.sa_handler = cleanUpAndDie;
        sigemptyset(&sa.sa_mask);
        ::sigaction(sig, &sa, nullptr);
    }
}

// A path already noted counts as success, because each flush notes its paths again. False means
// the path is too long or the table is full. A folder takes one entry and each store in it two, so
// one folder with 31 stores uses 63 of the 64.
bool noteForSignal(const std::string& path, bool folder) {
    if (path.size() >= sizeof gSignalPaths[0].path) return false;
    for (auto& p : gSignalPaths)
        if (p.used && path == p.path) return true;
    for (auto& p : gSignalPaths) {
        if (p.used) continue;
        // The text must be complete before used is set, as a signal may arrive between any two of
        // these lines.
        std::memcpy(p.path, path.c_str(), path.size() + 1);
        p.folder = folder;
        p.used = 1;
        return true;
    }
    return false;
}

// Drops the folder and everything noted in it.
void forgetOnSignal(const std::string& folder) {
    for (auto& p : gSignalPaths) {
        if (!p.used) continue;
        std::string_view s = p.path;
        // The '/' test keeps a sibling whose name merely starts the same: forgetting "/tmp/a" must
        // not drop "/tmp/ab".
        if (s == folder || (s.size() > folder.size() && s.compare(0, folder.size(), folder) == 0 && s[folder.size()] == '/'))
            p.used = 0;
    }
}

}  // namespace

std::string formatStore(const std::map<std::string, rt::Store::Value>& values) {
    std::string out = kHeader;
    out += '\n';
    for (auto& [key, v] : values) {
        // An absent value gets no line, so it reads back as a missing key.
        if (v.state == rt::Store::State::Absent) continue;
        out += escapeKey(key);
        out += '=';
        out += v.state == rt::Store::State::Null ? std::string("null") : formatNumber(v.number);
        out += '\n';
    }
    out += kEnd;
    out += '\n';
    return out;
}

// Returns the faults found; an empty list means the file was whole. Good lines are kept in out
// even when others fail, but a wrong or missing header ends the parse with out empty.
std::vector<std::string> parseStore(const std::string& text, std::map<std::string, rt::Store::Value>& out) {
    out.clear();
    if (text.empty()) return {"empty file"};
    std::vector<std::string> faults;
    size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // a byte-order mark from an editor
    int lineNo = 0;
    bool ended = false, header = false;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        bool whole = nl != std::string::npos;
        std::string line = text.substr(pos, whole ? nl - pos : std::string::npos);
        pos = whole ? nl + 1 : text.size();
        lineNo++;
        auto fault = [&](const std::string& what) { faults.push_back("line " + std::to_string(lineNo) + ": " + what); };
        // Lets a file saved with Windows line ends still match the header and end lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!header) {
            if (line != kHeader) return {"not a store file"};
            header = true;
            continue;
        }
        if (!whole) {
            // The last line of a cut file may be cut itself ("level=12" to "level=1"): not trusted.
            fault("cut off");
            break;
        }
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (ended) {
            fault("text after the end line");
            continue;
        }
        // This cannot be mistaken for an entry: a key named "end" is written with an '=' after it.
        if (line == kEnd) {
            ended = true;
            continue;
        }
        // The first '=' is the separator, because escapeKey() never leaves one in a key.
        size_t eq = line.find('=');
        std::string key;
        rt::Store::Value v;
        if (eq == std::string::npos) {
            fault("no '='");
        } else if (!unescapeKey(line.substr(0, eq), key)) {
            fault("bad key");
        } else if (std::string value = line.substr(eq + 1); value == "null") {
            v.state = rt::Store::State::Null;
        } else if (parseNumber(value, v.number)) {
            v.state = rt::Store::State::Number;
        } else {
            fault("bad value");
        }
        // The state is still Absent after a fault, so nothing is stored for that line. emplace()
        // keeps the first of two equal keys: "level=1" followed by "level=2" leaves 1 and reports
        // the second.
        if (v.state != rt::Store::State::Absent && !out.emplace(key, v).second) fault("key given twice");
    }
    if (!header) return {"not a store file"};
    // A file cut exactly between two lines looks sound line by line; only the missing end line
    // shows it.
    if (!ended) faults.push_back("no end line");
    return faults;
}

StoreFolder::StoreFolder(std::string path) : path_(std::move(path)) {}

// The provider and its stores share the folder, so a temporary one is deleted when the last of
// them lets go; a fixed folder stays. Its signal entries are given back for later temporary
// stores.
StoreFolder::~StoreFolder() {
    if (!temporary_ || path_.empty()) return;
    forgetOnSignal(path_);
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// The path stays empty until forWriting() makes the folder, so a run that never saves creates
// nothing on disk.
std::shared_ptr<StoreFolder> StoreFolder::temporary() {
    auto f = std::shared_ptr<StoreFolder>(new StoreFolder());
    f->temporary_ = true;
    return f;
}

// Returns the full path to write to, or an empty string with the reason in why. For a temporary
// store the first call also makes the folder.
std::string StoreFolder::forWriting(const std::string& file, std::string& why) {
    if (temporary_ && path_.empty()) {
        std::error_code ec;
        std::string tmpl = (fs::temp_directory_path(ec) / "doors-store-XXXXXX").string();
        if (ec) return why = "no temporary folder: " + ec.message(), "";
        removeOnSignal();
        // Made and noted with the signals held, so that no signal falls between the two.
        sigset_t hold, old;
        sigemptyset(&hold);
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&hold, sig);
        ::pthread_sigmask(SIG_BLOCK, &hold, &old);
        // mkdtemp() replaces the X's in place, so tmpl holds the real name afterwards.
        bool made = mkdtemp(tmpl.data()) != nullptr;
        if (!made) why = tmpl + ": " + errnoText();
        bool noted = made && noteForSignal(tmpl, true);
        ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
        if (!made) return "";
        // Stored before the check on noted, so the destructor removes the folder even when this
        // call fails.
        path_ = tmpl;
        if (!noted) return why = "too many temporary stores", "";
    }
    std::string p = (fs::path(path_) / file).string();
    // The .tmp name is noted as well, since a signal can arrive in the middle of a flush; left
    // behind, that file would keep rmdir() from removing the folder.
    if (temporary_ && !(noteForSignal(p, false) && noteForSignal(p + ".tmp", false)))
        return why = "too many temporary stores", "";
    return p;
}

FileStore::FileStore(std::string name, std::shared_ptr<StoreFolder> folder, std::string file, rt::Trace* trace)
    : name_(std::move(name)), folder_(std::move(folder)), file_(std::move(file)), trace_(trace) {
    load();
}

std::string FileStore::path() const {
    return folder_->path().empty() ? "" : (fs::path(folder_->path()) / file_).string();
}

void FileStore::say(const std::string& line) {
    if (trace_) trace_->line(line);
}

void FileStore::load() {
    // Empty only while a temporary folder is unmade or when the folder has an empty path.
    const std::string path = this->path();
    if (path.empty()) return;  // a temporary folder not made yet: nothing stored
    // Never through a link, and never blocking on a FIFO; only a regular file of sane size.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return;  // a first run: nothing stored yet
        return setAside(path, errno == ELOOP ? "a symbolic link" : errnoText());
    }
    struct stat st;
    std::string text, why;
    // Asked of the open descriptor, not of the path, so the checks apply to the very file that is
    // read below.
    if (::fstat(fd, &st) != 0) why = errnoText();
    else if (!S_ISREG(st.st_mode)) why = "not a regular file";
    else if (size_t(st.st_size) > FileStoreProvider::kMaxFileBytes) why = "larger than " + std::to_string(FileStoreProvider::kMaxFileBytes) + " bytes";
    char buf[8192];
    while (why.empty()) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) why = errnoText();
        if (n <= 0) break;
        text.append(buf, size_t(n));
        // Checked again while reading, as the file may grow after fstat(). Setting why ends the
        // loop.
        if (text.size() > FileStoreProvider::kMaxFileBytes) why = "larger than " + std::to_string(FileStoreProvider::kMaxFileBytes) + " bytes";
    }
    ::close(fd);
    if (!why.empty()) return setAside(path, why);
    std::vector<std::string> faults = parseStore(text, values_);
    if (faults.empty()) return;
    for (const std::string& f : faults) why += (why.empty() ? "" : "; ") + f;
    // The good values stay in memory, so the next flush() writes them to a new file under the
    // usual name.
    if (!values_.empty()) why += "; kept the " + std::to_string(values_.size()) + " good values";
    setAside(path, why);
}

// Keeps a bad file for inspection, out of the way of the next write.
void FileStore::setAside(const std::string& path, const std::string& why) {
    std::error_code ec;
    for (int n = 1; n < 10000; n++) {
        std::string aside = path + ".bad-" + std::to_string(n);
        // symlink_status() does not follow links, so even a dangling link counts as a name already
        // taken.
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        fs::rename(path, aside, ec);
        if (ec) break;
        say("store: " + name_ + " unreadable (" + why + "), kept as " + aside);
        return;
    }
    say("store: " + name_ + " unreadable (" + why + "), could not keep it: " + ec.message());
}

rt::Store::Value FileStore::get(const std::string& key) {
    auto it = values_.find(key);
    return it == values_.end() ? Value{} : it->second;
}

void FileStore::set(const std::string& key, double value) {
    // Changes memory only, like setNull() and erase(); the file follows at the next flush().
    values_[key] = Value{State::Number, value};
}

void FileStore::setNull(const std::string& key) {
    values_[key] = Value{State::Null, 0};
}

void FileStore::erase(const std::string& key) {
    values_.erase(key);
}

// Writes a .tmp file, syncs it, closes it and renames it over the store, so the old file stays
// whole if a step before the rename fails. Returns false when nothing was saved, and the values
// stay in memory for another try.
bool FileStore::flush() {
    std::string why;
    std::string path = folder_->forWriting(file_, why);
    if (path.empty()) {
        say("store: " + name_ + " not saved: " + why);
        return false;
    }
    fs::path dir = fs::path(path).parent_path();
    // A bare file name has no parent path; the folder to sync is then the current one.
    if (dir.empty()) dir = fs::current_path();
    std::error_code ec;
    // The result is not tested here: without the folder, the open() below fails and reports it.
    fs::create_directories(dir, ec);
    std::string tmp = path + ".tmp";
    std::string text = formatStore(values_);
    // Made afresh, never through a link: a leftover from a crash (or a planted link) is removed
    // first, which removes the link and not what it points at.
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(tmp.c_str(), flags, 0644);
    if (fd < 0 && errno == EEXIST && ::unlink(tmp.c_str()) == 0) fd = ::open(tmp.c_str(), flags, 0644);
    if (fd < 0) {
        say("store: " + name_ + " not saved: " + tmp + ": " + errnoText());
        return false;
    }
    // Synced before the rename; otherwise a power cut could leave the new name on data that never
    // reached the disk.
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    std::string err = ok ? "" : errnoText();
    // close() can report a late write error, which must stop the rename. An earlier error keeps
    // its own text.
    if (::close(fd) != 0 && ok) ok = false, err = errnoText();
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false, err = errnoText();
    if (!ok) {
        ::unlink(tmp.c_str());
        say("store: " + name_ + " not saved: " + err);
        return false;
    }
    // The rename is only durable once the directory entry is.
    if (!fsyncDir(dir.string())) say("store: " + name_ + " saved, but its directory did not sync: " + errnoText());
    // The new file is in place by now, so an unsynced directory is only traced and still counts as
    // saved.
    return true;
}

FileStoreProvider::FileStoreProvider(std::string dir, rt::Trace* trace)
    : folder_(std::make_shared<StoreFolder>(std::move(dir))), trace_(trace) {}

FileStoreProvider::FileStoreProvider(std::shared_ptr<StoreFolder> folder, rt::Trace* trace)
    : folder_(std::move(folder)), trace_(trace) {}

std::string FileStoreProvider::defaultStoreDir() {
    // SDL makes the folder if needed and returns a string the caller must free. Its trailing
    // separator is cut below, though a lone "/" is kept.
    char* p = SDL_GetPrefPath("HundredDoors", "HundredDoors");
    if (!p) return "";
    std::string dir = p;
    SDL_free(p);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string FileStoreProvider::fileStem(const std::string& name) {
    // '_' starts an escape (two upper-case hex digits), so the mapping stays one-to-one.
    static const char* hex = "0123456789ABCDEF";
    // No other name gives a lone "_", because an escape has two digits after it.
    if (name.empty()) return "_";
    std::string out;
    // '.', '/' and '_' are escaped too, so a name makes one path component: "a/b_1" becomes
    // "a_2Fb_5F1".
    for (unsigned char ch : name) {
        bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-';
        if (plain) {
            out += char(ch);
        } else {
            out += '_';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

std::string FileStoreProvider::pathFor(const std::string& name) const {
    if (folder_->path().empty()) return "";
    return (fs::path(folder_->path()) / (fileStem(name) + ".store")).string();
}

// The same name gives the same object, so all users of a store share its values. The map holds
// pointers, so a returned reference stays valid as more stores open, for as long as the provider
// lives.
rt::Store& FileStoreProvider::open(const std::string& name) {
    auto it = stores_.find(name);
    if (it == stores_.end()) it = stores_.emplace(name, std::make_unique<FileStore>(name, folder_, fileStem(name) + ".store", trace_)).first;
    return *it->second;
}

}  // namespace platform
