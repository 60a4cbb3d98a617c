#pragma once
// Reads drawn content from text files (the format is in assets/README.md).
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/content.h"

namespace rt {

// Thrown on bad content; the message names the file, the line, the symbol and the field.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses one content file's text into the library (file is used for messages only).
void parseContent(Library& lib, const std::string& text, const std::string& file);
// Reads every *.clip file under dir (recursively, in name order), then checks the whole library:
// every placed symbol exists, the root symbol exists, no symbol is defined twice.
std::shared_ptr<Library> loadContent(const std::string& dir);
// Checks references across the library, and that no symbol nests too deep or builds too many
// clips; throws ContentError.
void validateLibrary(const Library& lib);
// The text with control bytes shown as \xNN, safe to print on a terminal whole.
std::string printable(std::string_view s);

}  // namespace rt
