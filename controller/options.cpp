// The options panel, sound, the back key and activation; ads and links.
#include "controller/mainclass.h"

namespace game {

namespace {

// Covers the options panel, the music, the back key's quit dialog, ads and outgoing links. Opening
// the panel shows stopPanel and wires the buttons; closing it, or leaving through the menu or
// level button, hides stopPanel again. pauseSoundVar decides whether the music may start, and
// soundVar which frame the sound button shows. The services may be null, so each is tested before
// use.
const char* const kTrack = "bgSound";
constexpr int kForever = 2147483647;
// The panel keeps its x and slides only in y, between -350 and 350.
constexpr double kPanelX = 600, kPanelIn = 350, kPanelOut = -350;
constexpr double kDialogShown = 382, kDialogAway = 1500;

}  // namespace

// --- options panel

void Mainclass::optionsFunc(Event&) {
    interAdFun();
    auto label = currentLabel();
    if (Clip* c = page("stopPanel")) c->setVisible(true);
    Clip* panel = page("optionsPanel");
    if (!panel) return;
    rt().tween(*panel, 0.5, {{rt::Prop::X, kPanelX}, {rt::Prop::Y, kPanelIn}});
    if (Clip* c = page("optionsPanel.closeOp")) {
        c->handCursor = true;
        c->addEventListener(rt::EventType::Click, RT_HANDLER(this, Mainclass::closeOptionsPanel));
    }
    if (Clip* c = page("optionsPanel.walk_mc")) {
        c->handCursor = true;
        c->addEventListener(rt::EventType::Click, RT_HANDLER(this, Mainclass::walkFun));
    }
    // Opened on another page, the panel leaves the menu button without a hand or a handler.
    if (label && *label == "playpage")
        if (Clip* c = page("optionsPanel.menuBtn")) {
            c->handCursor = true;
            c->addEventListener(rt::EventType::Click, RT_HANDLER(this, Mainclass::menuFunc));
        }
    Clip* sound = page("optionsPanel.sound");
    if (sound) {
        sound->handCursor = true;
        sound->addEventListener(rt::EventType::Click, RT_HANDLER(this, Mainclass::muteFunc));
    }
    if (Clip* c = page("optionsPanel.levelSelectBtn")) {
        c->handCursor = true;
        c->addEventListener(rt::EventType::Click, RT_HANDLER(this, Mainclass::optionsLevSel));
    }
    // muteFunc reads the sound state from this frame, so it has to match soundVar before the
    // button can be pressed.
    if (sound) sound->gotoAndStop(soundVar ? 2 : 1);
}

void Mainclass::closeOptionsPanel(Event&) {
    // Hidden at once, while the panel still needs half a second to slide out.
    if (Clip* c = page("stopPanel")) c->setVisible(false);
    if (Clip* panel = page("optionsPanel")) rt().tween(*panel, 0.5, {{rt::Prop::X, kPanelX}, {rt::Prop::Y, kPanelOut}});
}

void Mainclass::walkFun(Event&) {
    if (levk < 1 || levk > 4) {
        rt().trace("controller: no walkthrough for stage " + std::to_string(levk));
        return;
    }
    openLink("link.walkthrough" + std::to_string(levk));
}

void Mainclass::menuFunc(Event&) {
    if (Clip* c = page("stopPanel")) c->setVisible(false);
    // startPage starts the track again on arrival unless pauseSoundVar is set.
    if (auto* music = services().music) music->stopAll();
    gotoAndStop("startpage");
}

void Mainclass::muteFunc(Event&) {
    Clip* sound = page("optionsPanel.sound");
    if (!sound) return;
    // Frame 1 means sound on, so a press there mutes. Both flags change together: one holds back
    // startPage and onActivate, the other restores the button's frame at the next opening.
    if (sound->currentFrame() == 1) {
        pauseSoundVar = true;
        sound->gotoAndStop(2);
        if (auto* music = services().music) music->stopAll();
        soundVar = true;
    } else {
        pauseSoundVar = false;
        sound->gotoAndStop(1);
        startMusic();
        soundVar = false;
    }
}

void Mainclass::optionsLevSel(Event&) {
    if (Clip* c = page("stopPanel")) c->setVisible(false);
    // Nothing of the run is reset here; that happens in refreshfun once a level is chosen.
    gotoLevelPage();
}

// --- sound and activation

void Mainclass::startMusic() {
    // The player starts the track from its beginning, replacing a playback still running.
    if (auto* music = services().music) music->play(kTrack, kForever);
}

void Mainclass::onActivate(Event&) {
    if (!pauseSoundVar) startMusic();
}

void Mainclass::onDeactivate(Event&) {
    // pauseSoundVar is left alone, so that onActivate can tell a game put in the background from
    // one the player muted.
    if (auto* music = services().music) music->stopAll();
}

// --- the back key and the quit dialog

void Mainclass::handleKeys(Event& e) {
    if (e.key != rt::Key::Back) return;
    // Comes before the dialog lookup, so the key's default action is held back even on a page
    // without the dialog.
    e.preventDefault();
    Clip* dialog = page("gamesClose_mc");
    if (!dialog) return;
    // A fade still running loses its hold on the dialog: it is shown again, opaque, and stays.
    ++closeFade_;
    if (rt().tweening(*dialog)) rt().tween(*dialog, 0, {{rt::Prop::Alpha, 1}});
    dialog->setAlpha(1);
    dialog->setVisible(true);
    dialog->setY(kDialogShown);
    if (Clip* c = page("gamesClose_mc.yes_btn")) {
        c->handCursor = true;
        c->addEventListener(rt::EventType::PointerDown, RT_HANDLER(this, Mainclass::yesFunclose1));
    }
    if (Clip* c = page("gamesClose_mc.no_btn")) {
        c->handCursor = true;
        c->addEventListener(rt::EventType::PointerDown, RT_HANDLER(this, Mainclass::noFunclose1));
    }
}

void Mainclass::yesFunclose1(Event&) {
    if (auto* music = services().music) music->stopAll();
    if (auto* app = services().app) app->quit();
}

void Mainclass::noFunclose1(Event&) {
    Clip* dialog = page("gamesClose_mc");
    if (!dialog) return;
    // Each fade remembers its own number. If this one takes 5 and the back key then raises
    // closeFade_ to 6, the callback finds them different and leaves the dialog shown.
    int fade = ++closeFade_;
    // A weak reference, so the waiting callback does not keep the dialog alive after its page is
    // gone.
    rt::ClipWeak weak = dialog->weak_from_this();
    rt().tween(*dialog, 0.7, {{rt::Prop::Alpha, 0}}, [this, fade, weak] {
        ClipPtr d = weak.lock();
        if (!d || fade != closeFade_) return;
        d->setVisible(false);
        // handleKeys restores the alpha, the visibility and this position when it shows the dialog
        // again.
        d->setY(kDialogAway);
    });
}

// --- ads

void Mainclass::interAdFun() {
    auto* ads = services().ads;
    if (!ads) return;
    // Only an ad that is ready is shown. Otherwise one is requested and the caller goes on without
    // it, so a later call may find it ready.
    if (ads->interstitialReady())
        ads->showInterstitial();
    else
        ads->loadInterstitial(fullID);
}

// --- links

void Mainclass::openLink(const std::string& key) {
    std::string url = setting(key);
    if (url.empty()) {
        rt().trace("controller: no setting " + key);
        return;
    }
    if (auto* links = services().links) links->open(url, "_blank");
}

void Mainclass::rateFun() {
    openLink("link.store");
}

void Mainclass::ratefun2(Event&) {
    rateFun();
}

void Mainclass::rateCallFun() {
    // gameEndPage calls this from a timer, so the clip is looked up when the timer fires.
    if (Clip* c = page("Rate_mc")) c->addEventListener(rt::EventType::Click, RT_HANDLER(this, Mainclass::ratefun2));
}

void Mainclass::decorefun(Event&) {
    openLink("link.developer");
}

}  // namespace game
