/*
 * Checks a URL and hands it to the opener, which is SDL_OpenURL unless the constructor was given
 * another. open() asks refusal() first, and a non-empty reason ends the call there, so the opener
 * gets only URLs that passed. A refused URL is traced through printable() because it may hold
 * control bytes; an accepted one is plain printable ASCII and is traced whole.
 */
#include "platform/sdl_links.h"

#include <SDL.h>

#include <cctype>

namespace platform {

namespace {

constexpr size_t kMaxUrl = 4096;

// Only s is lowercased, so prefix has to be given in lower case. An s shorter than prefix gives
// false.
bool startsWithNoCase(const std::string& s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; i++)
        if (i >= s.size() || std::tolower((unsigned char)s[i]) != prefix[i]) return false;
    return true;
}

// The URL as a trace line may show it: control bytes as \xNN.
std::string printable(const std::string& url) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    // The cut counts input bytes, so 200 control bytes still grow to 800 characters.
    for (unsigned char ch : url.substr(0, 200)) {
        if (ch < 0x20 || ch >= 0x7f) {
            out += "\\x";
            out += hex[ch >> 4];
            out += hex[ch & 15];
        } else {
            out += char(ch);
        }
    }
    if (url.size() > 200) out += "...";
    return out;
}

}  // namespace

SdlLinks::SdlLinks(rt::Trace* trace, Opener opener) : trace_(trace), opener_(std::move(opener)) {
    if (!opener_) opener_ = [](const std::string& url) { return SDL_OpenURL(url.c_str()); };
}

std::string SdlLinks::refusal(const std::string& url) {
    if (url.empty()) return "empty";
    if (url.size() > kMaxUrl) return "too long";
    for (unsigned char ch : url) {
        if (ch <= 0x20 || ch == 0x7f) return "contains a space or control character";
        // Non-ASCII must come percent-encoded; raw bytes could hide C1 controls.
        if (ch >= 0x80) return "contains a non-ASCII byte";
    }
    size_t rest;
    if (startsWithNoCase(url, "https://")) rest = 8;
    else if (startsWithNoCase(url, "http://")) rest = 7;
    else return "not an http or https link";
    if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return "no host";
    return "";
}

void SdlLinks::open(const std::string& url, const std::string&) {
    std::string why = refusal(url);
    if (!why.empty()) {
        if (trace_) trace_->line("link: refused " + printable(url) + " (" + why + ")");
        return;
    }
    if (opener_(url) != 0) {
        if (trace_) trace_->line("link: could not open " + url + ": " + SDL_GetError());
        return;
    }
    if (trace_) trace_->line("link: open " + url);
}

}  // namespace platform
