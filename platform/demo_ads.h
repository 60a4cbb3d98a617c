#pragma once
// Stand-in ads for the desktop: a grey banner box and a full-stage "interstitial" with a close
// button, so the game's ad flow can be seen and played through without an ad network.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "runtime/clip.h"
#include "runtime/render/renderer.h"
#include "runtime/services.h"

namespace platform {

class DemoAds : public rt::Ads {
public:
    using Clock = std::function<double()>;  // milliseconds
    static constexpr double kLoadMs = 500;

    DemoAds(rt::Trace* trace, Clock now, double stageWidth, double stageHeight);
    ~DemoAds() override;

    void showBanner(const std::string& unitId, int width, int height, Position pos) override;
    bool interstitialReady() override;
    void showInterstitial() override;
    void loadInterstitial(const std::string& unitId) override;

    // Off ("ads.enabled" = "false"): nothing is drawn and nothing takes input; calls still work.
    void setEnabled(bool on);
    // Reads "ads.enabled" from the content's settings: "false", "0" or "off" turn the ads off.
    void applySettings(const std::map<std::string, std::string>& values);
    bool enabled() const { return enabled_; }

    bool bannerShown() const { return banner_; }
    bool interstitialShowing() const { return showing_; }
    void closeInterstitial();
    // Stage rectangles, for drawing and hit tests.
    rt::Rect bannerRect() const;
    rt::Rect closeButtonRect() const;

    // Input in stage coordinates. pointerDown returns true when the ads took the event (any
    // press while the interstitial shows; a press on its X also closes it). capturing() says
    // whether moves and releases belong to the ads too.
    bool pointerDown(rt::Point stagePoint);
    bool capturing() const { return enabled_ && showing_; }
    bool handCursorAt(rt::Point stagePoint) const;

    // True once after anything visible changed.
    bool takeChanged();
    void draw(rt::Raster& out, const rt::Matrix& stageToDevice, rt::TextPainter* text);

private:
    void say(const std::string& line);
    std::shared_ptr<rt::TextField> label(const std::string& text, double size, rt::Color color);

    rt::Trace* trace_;
    Clock now_;
    double stageW_, stageH_;
    bool enabled_ = true;
    bool banner_ = false;
    int bannerW_ = 320, bannerH_ = 50;
    Position bannerPos_ = Position::BottomCenter;
    bool loading_ = false;
    double loadStarted_ = 0;
    bool showing_ = false;
    bool changed_ = false;
    std::shared_ptr<rt::TextField> bannerText_, fullText_, fullHint_;
};

}  // namespace platform
