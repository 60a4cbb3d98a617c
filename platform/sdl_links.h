#pragma once
// Opens web links in the user's browser. Only http(s) URLs get through: a link comes from
// content, and anything else (file:, javascript:, intent:...) has no business being opened.
#include <functional>
#include <string>

#include "runtime/services.h"

namespace platform {

class SdlLinks : public rt::Links {
public:
    // Opens a URL, returns 0 on success (SDL_OpenURL's contract). Tests pass their own.
    using Opener = std::function<int(const std::string& url)>;

    explicit SdlLinks(rt::Trace* trace, Opener opener = {});
    // `window` (a browser target) has no meaning on the desktop: links always go to the browser.
    void open(const std::string& url, const std::string& window) override;

    // Empty when the URL may be opened, else why not.
    static std::string refusal(const std::string& url);

private:
    rt::Trace* trace_;
    Opener opener_;
};

}  // namespace platform
