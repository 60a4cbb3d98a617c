/*
 * Plays the part of an ad network with drawn boxes, a clock and trace lines. An interstitial goes
 * from loading to ready by elapsed time, is used up when shown, and then takes every press until
 * it is closed or the ads are turned off. Calls that alter the picture set one shared changed
 * flag, which takeChanged() hands to the caller as the cue to draw again.
 */
#include "platform/demo_ads.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace platform {

namespace {

using Contours = std::vector<std::vector<rt::Point>>;

// Each corner is mapped on its own, so the shape stays right when the matrix rotates or skews.
std::vector<rt::Point> box(const rt::Matrix& m, rt::Rect r) {
    return {m.apply(rt::Point{r.x, r.y}), m.apply(rt::Point{r.x + r.w, r.y}), m.apply(rt::Point{r.x + r.w, r.y + r.h}),
            m.apply(rt::Point{r.x, r.y + r.h})};
}

// A bar of the given thickness from a to b, as a polygon.
std::vector<rt::Point> bar(const rt::Matrix& m, rt::Point a, rt::Point b, double thickness) {
    // (nx, ny) is the bar's unit normal times half the thickness: from (0, 0) to (10, 0) with
    // thickness 4 it is (0, 2), which puts the edges at y = 2 and y = -2. The two ends must
    // differ, since len is a divisor.
    double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    double nx = -dy / len * thickness / 2, ny = dx / len * thickness / 2;
    return {m.apply(rt::Point{a.x + nx, a.y + ny}), m.apply(rt::Point{b.x + nx, b.y + ny}),
            m.apply(rt::Point{b.x - nx, b.y - ny}), m.apply(rt::Point{a.x - nx, a.y - ny})};
}

rt::Paint solid(uint32_t rgb) {
    rt::Paint p;
    p.on = true;
    p.color = rt::Color::rgb(rgb);
    return p;
}

}  // namespace

// The clock must be callable, because loading an interstitial and asking whether it is ready both
// read it. A null trace just silences say().
DemoAds::DemoAds(rt::Trace* trace, Clock now, double stageWidth, double stageHeight)
    : trace_(trace), now_(std::move(now)), stageW_(stageWidth), stageH_(stageHeight) {
    bannerText_ = label("Ad banner (demo)", 16, rt::Color::rgb(0x5A5A5A));
    // Sized for the stage, so a small stage keeps each line on one line.
    fullText_ = label("Advertisement (demo)", std::min(40.0, stageWidth / 16), rt::Color::rgb(0xF2F2F2));
    fullHint_ = label("Close it with the X at the top right", std::min(18.0, stageWidth / 36), rt::Color::rgb(0xA8ADB3));
}

DemoAds::~DemoAds() = default;

std::shared_ptr<rt::TextField> DemoAds::label(const std::string& text, double size, rt::Color color) {
    auto t = std::make_shared<rt::TextField>();
    t->style.size = size;
    t->style.color = color;
    t->style.align = rt::Align::Center;
    t->setText(text);
    return t;
}

void DemoAds::say(const std::string& line) {
    if (trace_) trace_->line(line);
}

void DemoAds::setEnabled(bool on) {
    if (on == enabled_) return;
    // banner_ and a running load are left as they are, so turning the ads on again brings the
    // banner back.
    enabled_ = on;
    // Nothing may take input unseen.
    if (!on) showing_ = false;
    changed_ = true;
}

void DemoAds::applySettings(const std::map<std::string, std::string>& values) {
    auto it = values.find("ads.enabled");
    if (it == values.end()) return;
    std::string v;
    for (char ch : it->second) v += char(std::tolower((unsigned char)ch));
    // Letter case is ignored, so "OFF" works too. Any value but these four, even an empty one,
    // turns the ads on.
    setEnabled(!(v == "false" || v == "0" || v == "off" || v == "no"));
}

void DemoAds::showBanner(const std::string& unitId, int width, int height, Position pos) {
    banner_ = true;
    // A zero or negative size falls back to 320 by 50.
    bannerW_ = width > 0 ? width : 320;
    bannerH_ = height > 0 ? height : 50;
    bannerPos_ = pos;
    // The smallest limit wins, so the label fits low or narrow banners: 320x50 gives min(16, 20,
    // 26.7) = 16, and 120x20 gives min(16, 8, 10) = 8.
    bannerText_->style.size = std::min({16.0, bannerH_ * 0.4, bannerW_ / 12.0});
    changed_ = true;
    say("ads: banner " + unitId + " " + std::to_string(bannerW_) + "x" + std::to_string(bannerH_) + " (demo)");
}

void DemoAds::loadInterstitial(const std::string& unitId) {
    if (loading_) return;  // one load at a time; a ready one stays ready
    loading_ = true;
    loadStarted_ = now_();
    say("ads: interstitial load " + unitId + " (demo)");
}

bool DemoAds::interstitialReady() {
    // Worked out from the clock at each call, with no timer behind it: a load started at 1000 is
    // ready from 1500 on.
    return loading_ && now_() - loadStarted_ >= kLoadMs;
}

void DemoAds::showInterstitial() {
    if (!interstitialReady()) {
        say("ads: interstitial show (none ready)");
        return;
    }
    // Showing uses up the load, so the next interstitial needs a new loadInterstitial() and its
    // full wait.
    loading_ = false;
    say("ads: interstitial shown (demo)");
    if (!enabled_) return;  // seen and closed at once: nothing to show it with
    showing_ = true;
    changed_ = true;
}

void DemoAds::closeInterstitial() {
    if (!showing_) return;
    showing_ = false;
    changed_ = true;
    say("ads: interstitial closed");
}

rt::Rect DemoAds::bannerRect() const {
    double x = std::round((stageW_ - bannerW_) / 2);
    double y = bannerPos_ == Position::TopCenter ? 0 : stageH_ - bannerH_;
    return {x, y, double(bannerW_), double(bannerH_)};
}

rt::Rect DemoAds::closeButtonRect() const {
    const double size = 48, margin = 16;
    return {stageW_ - size - margin, margin, size, size};
}

bool DemoAds::pointerDown(rt::Point p) {
    // Without an interstitial on view the press is left to the caller, even when it falls on the
    // banner.
    if (!capturing()) return false;
    if (closeButtonRect().contains(p)) closeInterstitial();
    return true;
}

bool DemoAds::handCursorAt(rt::Point p) const {
    return capturing() && closeButtonRect().contains(p);
}

bool DemoAds::takeChanged() {
    // Reading clears the flag, so there can be one poller only; a second would miss changes.
    bool c = changed_;
    changed_ = false;
    return c;
}

void DemoAds::draw(rt::Raster& out, const rt::Matrix& m, rt::TextPainter* text) {
    if (!enabled_) return;
    auto fill = [&](Contours c, uint32_t rgb, double alpha = 1) { out.fill(c, solid(rgb), alpha); };
    auto write = [&](rt::TextField& t, rt::Rect r) {
        if (!text) return;
        // The field takes the size of r, so its centred text is centred in r; the matrix then
        // moves it to r's corner.
        t.style.w = r.w, t.style.h = r.h;
        text->draw(out, t, m * rt::Matrix{1, 0, 0, 1, r.x, r.y}, 1);
    };
    // The banner gives way while the interstitial covers the stage, and returns after it closes.
    if (banner_ && !showing_) {
        rt::Rect r = bannerRect();
        fill({box(m, r)}, 0x9C9C9C);
        // Drawn one unit smaller on each side, so the darker box beneath shows as a border.
        fill({box(m, {r.x + 1, r.y + 1, r.w - 2, r.h - 2})}, 0xDEDEDE);
        double lineH = bannerText_->style.size * 1.4;
        write(*bannerText_, {r.x, r.y + (r.h - lineH) / 2, r.w, lineH});
    }
    if (showing_) {
        fill({box(m, {0, 0, stageW_, stageH_})}, 0x1D2126, 0.96);
        double lineH = fullText_->style.size * 1.4;
        // The title's line ends at half the stage height and the hint starts 8 units below it.
        write(*fullText_, {0, stageH_ / 2 - lineH, stageW_, lineH});
        write(*fullHint_, {0, stageH_ / 2 + 8, stageW_, fullHint_->style.size * 1.4});
        rt::Rect c = closeButtonRect();
        fill({box(m, c)}, 0x6B7178);
        fill({box(m, {c.x + 2, c.y + 2, c.w - 4, c.h - 4})}, 0x343A41);
        // Inset of the X: a 48 unit button leaves 48 - 2 * 14 = 20 units for the cross each way.
        double in = 14;
        rt::Point a{c.x + in, c.y + in}, b{c.x + c.w - in, c.y + c.h - in};
        rt::Point a2{c.x + c.w - in, c.y + in}, b2{c.x + in, c.y + c.h - in};
        // Two overlapping bars: non-zero winding fills their crossing once.
        fill({bar(m, a, b, 4), bar(m, a2, b2, 4)}, 0xF2F2F2);
    }
}

}  // namespace platform
