#pragma once
// Content made for one test process out of pieces of the game's assets and a fixture. The folder
// is removed when the process ends.
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace test_content {

// A clip (or controller) the fixture must have. A missing one fails the running case, by an
// exception GoogleTest catches and reports with `what`, instead of crashing the whole binary.
// Whether one of `lines` (the names the game did not find, taken from its runtime) has `text`.
inline bool anyHas(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

template <class T>
T* need(T* p, const std::string& what) {
    if (!p) throw std::runtime_error("the fixture has no " + what);
    return p;
}

// A folder (all its .clip files, sub-folders kept) or one file below the source tree, copied to
// `to` below the content folder.
struct Piece {
    const char* from;
    const char* to;
};

class Folder {
public:
    Folder(const std::string& name, std::initializer_list<Piece> pieces) {
        namespace fs = std::filesystem;
        fs::path out = fs::temp_directory_path() / ("doors_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(out);
        fs::create_directories(out);
        fs::path src(DOORS_SOURCE_DIR);
        for (const Piece& p : pieces) {
            fs::path from = src / p.from, to = out / p.to;
            fs::create_directories(to);
            if (!fs::is_directory(from)) {
                fs::copy_file(from, to / from.filename(), fs::copy_options::overwrite_existing);
                continue;
            }
            for (auto& e : fs::recursive_directory_iterator(from)) {
                if (!e.is_regular_file() || e.path().extension() != ".clip") continue;
                fs::path dest = to / fs::relative(e.path(), from);
                fs::create_directories(dest.parent_path());
                fs::copy_file(e.path(), dest, fs::copy_options::overwrite_existing);
            }
        }
        path_ = out.string();
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace test_content
