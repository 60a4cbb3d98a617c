#include "platform/file_store.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kHeader = "hundred-doors-store 1";
constexpr const char* kEnd = "end";

bool plainKeyByte(unsigned char ch) {
    return ch > 0x20 && ch < 0x7f && ch != '%' && ch != '=';
}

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

bool unescapeKey(const std::string& in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); i++) {
        unsigned char ch = in[i];
        if (ch == '%') {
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
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool parseNumber(const std::string& s, double& v) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = b + s.size();
    if (*b == '+') return false;  // to_chars never writes one
    auto r = std::from_chars(b, e, v);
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

}  // namespace

std::string formatStore(const std::map<std::string, rt::Store::Value>& values) {
    std::string out = kHeader;
    out += '\n';
    for (auto& [key, v] : values) {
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

bool parseStore(const std::string& text, std::map<std::string, rt::Store::Value>& out, std::string& why) {
    out.clear();
    if (text.empty()) {
        why = "empty file";
        return false;
    }
    std::map<std::string, rt::Store::Value> values;
    size_t pos = 0;
    int lineNo = 0;
    bool ended = false;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) {
            why = "line " + std::to_string(lineNo + 1) + " cut off";
            return false;
        }
        std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        lineNo++;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (ended) {
            why = "text after the end line";
            return false;
        }
        if (lineNo == 1) {
            if (line != kHeader) {
                why = "not a store file";
                return false;
            }
            continue;
        }
        if (line == kEnd) {
            ended = true;
            continue;
        }
        auto bad = [&](const std::string& what) {
            why = "line " + std::to_string(lineNo) + ": " + what;
            return false;
        };
        size_t eq = line.find('=');
        if (eq == std::string::npos) return bad("no '='");
        std::string key;
        if (!unescapeKey(line.substr(0, eq), key)) return bad("bad key");
        std::string value = line.substr(eq + 1);
        rt::Store::Value v;
        if (value == "null") {
            v.state = rt::Store::State::Null;
        } else if (parseNumber(value, v.number)) {
            v.state = rt::Store::State::Number;
        } else {
            return bad("bad value");
        }
        if (!values.emplace(key, v).second) return bad("key given twice");
    }
    if (!ended) {
        why = "cut off before the end line";
        return false;
    }
    out = std::move(values);
    return true;
}

FileStore::FileStore(std::string name, std::string path, rt::Trace* trace)
    : name_(std::move(name)), path_(std::move(path)), trace_(trace) {
    load();
}

void FileStore::say(const std::string& line) {
    if (trace_) trace_->line(line);
}

void FileStore::load() {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;  // a first run: nothing stored yet
    std::stringstream buf;
    buf << in.rdbuf();
    in.close();
    std::string why;
    if (parseStore(buf.str(), values_, why)) return;
    values_.clear();
    // Keep the bad file for inspection, out of the way of the next write.
    std::error_code ec;
    for (int n = 1; n < 10000; n++) {
        std::string aside = path_ + ".bad-" + std::to_string(n);
        if (fs::exists(aside, ec)) continue;
        fs::rename(path_, aside, ec);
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
    values_[key] = Value{State::Number, value};
}

void FileStore::setNull(const std::string& key) {
    values_[key] = Value{State::Null, 0};
}

bool FileStore::flush() {
    fs::path dir = fs::path(path_).parent_path();
    if (dir.empty()) dir = fs::current_path();
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::string tmp = path_ + ".tmp";
    std::string text = formatStore(values_);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        say("store: " + name_ + " not saved: " + tmp + ": " + errnoText());
        return false;
    }
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    std::string err = ok ? "" : errnoText();
    if (::close(fd) != 0 && ok) ok = false, err = errnoText();
    if (ok && ::rename(tmp.c_str(), path_.c_str()) != 0) ok = false, err = errnoText();
    if (!ok) {
        ::unlink(tmp.c_str());
        say("store: " + name_ + " not saved: " + err);
        return false;
    }
    // The rename is only durable once the directory entry is.
    if (!fsyncDir(dir.string())) say("store: " + name_ + " saved, but its directory did not sync: " + errnoText());
    return true;
}

FileStoreProvider::FileStoreProvider(std::string dir, rt::Trace* trace) : dir_(std::move(dir)), trace_(trace) {}

std::string FileStoreProvider::defaultStoreDir() {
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
    if (name.empty()) return "_";
    std::string out;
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
    return (fs::path(dir_) / (fileStem(name) + ".store")).string();
}

rt::Store& FileStoreProvider::open(const std::string& name) {
    auto it = stores_.find(name);
    if (it == stores_.end()) it = stores_.emplace(name, std::make_unique<FileStore>(name, pathFor(name), trace_)).first;
    return *it->second;
}

}  // namespace platform
