#pragma once
// The game controller: the main timeline and the owner of all game state.
// Its operations are spread over a few files by topic:
//   mainclass.cpp  state, start-up, pages, loading screen, progress
//   options.cpp    options panel, sound, back key, activation, ads and links
//   level_flow.cpp starting and completing levels, the ending walk
//   inventory.cpp  the inventory, selection, close-up panels, item-use rules
//   puzzles.cpp    the dial-puzzle families and their combination rules
//   clip_host.cpp  what the scene clips may ask of it (controller/api/clip_host.h)
#include <array>
#include <string>

#include "controller/api/clip_host.h"
#include "runtime/clip.h"
#include "runtime/runtime.h"
#include "runtime/services.h"

namespace game {

using rt::Clip;
using rt::ClipPtr;
using rt::Event;

class Mainclass : public rt::Clip, public ClipHost {
public:
    Mainclass();
    void construct() override;

    // --- progress (stored in "Rarod")
    double selectCnt = 3;
    double selectCnt1 = 25, selectCnt2 = 25, selectCnt3 = 1, selectCnt4 = 1;
    int levk = 3;
    int lev1 = 1, lev2 = 1, lev3 = 1, lev4 = 1;
    int lev = 1;
    rt::Store* sharedObj = nullptr;

    // --- level play
    bool gameStart = false;
    ClipPtr bgClip;  // the current scene; an empty clip until the first level
    ClipPtr dummy;   // the selected inventory item clip, or none
    int num = 0;
    int str1 = 0;
    bool fix = false;
    bool panelvar1 = false;
    bool fr1 = false, fr2 = false;
    std::array<bool, 101> n{};  // n[1] .. n[100]: item flags
    bool inVar1 = false;
    rt::Glow glowVarh{0xFFFFFF, 7, 7, 7, 7, 7, false, false};

    // --- sound
    bool pauseSoundVar = false;
    bool soundVar = false;

    // --- ads (settings)
    std::string appID, bannerID, fullID, videoID, nativeID;

    // --- scratch counters of the page scripts
    int s1 = 0, s = 0, s2 = 0, s3 = 0, s4 = 0;
    int space = 0;

    // --- start-up
    void initFun2();

    // --- pages and navigation
    void playfun(Event& e);
    void playfun1(Event& e);
    void nextfunction(Event& e);
    void prevlevelfun(Event& e);
    void levelSelected1(Event& e);
    void levelSelected(Event& e);
    void levelSelected2(Event& e);
    void levelSelected3(Event& e);
    void levelSelected4(Event& e);
    void refreshfun();

    // --- progress
    void incFunc();

    // --- level flow
    void startFunc();
    void startGame();
    void boywalk();
    void opendoor();
    void removefun1();

    // --- options, sound, back key, activation
    void optionsFunc(Event& e);
    void closeOptionsPanel(Event& e);
    void walkFun(Event& e);
    void menuFunc(Event& e);
    void muteFunc(Event& e);
    void optionsLevSel(Event& e);
    void onActivate(Event& e);
    void onDeactivate(Event& e);
    void handleKeys(Event& e);
    void yesFunclose1(Event& e);
    void noFunclose1(Event& e);
    void startMusic();

    // --- ads and links
    void interAdFun();
    void rateFun();
    void ratefun2(Event& e);
    void rateCallFun();
    void decorefun(Event& e);

    // --- inventory
    void addfun(Event& e);
    void addstorage(Clip* obj, int item);
    int getfreespace();
    void placeobj(Clip* obj);
    void move_inv();
    void freeobject();
    void fillnull();
    void stagefix(bool f);

    // --- selection and close-up panels
    void selectfn(Event& e);
    void closefunc(Event& e);
    void close23func(Event& e);

    // --- item-use rules
    void hitfunction(Event& e);

    // --- dial-puzzle families
    void puzlefun();
    void puzlefun1();
    void puzlefun2();
    void puzlefun3();
    void puzlefun5();
    void puzlefun6();
    void puzlefun8();
    void puzlefun9();
    void click_fun(Event& e);
    void click_fun1(Event& e);
    void click_fun2(Event& e);
    void click_fun3(Event& e);
    void click_fun5(Event& e);
    void click_fun6(Event& e);
    void click_fun8(Event& e);
    void click_fun9(Event& e);
    void successfun();
    void successfun1();
    void successfunk();
    void successfunkk();
    void successfunk5();
    void successfunk6();
    void successfunk8();
    void successfunk9();

    // --- helpers shared by the topics
    rt::Runtime& rt() { return *runtime(); }
    const rt::Services& services() { return runtime()->services(); }
    // A clip the editor placed on the current page, by name or dotted path ("coml.levl3");
    // nullptr, as a missing name, when the page has none.
    Clip* page(const std::string& path) const override;
    // The current scene's room picture layer, or nullptr.
    Clip* room() const override;

    // --- the host of the scene clips (clip_host.cpp)
    Clip* scene() const override { return bgClip.get(); }
    void offerItem(Clip& thing) override;
    void wireSpot(Clip& spot) override;
    bool hasItem(int item) const override;
    void consume(int item) override;
    void armFamily(dials::FamilyId family) override;
    void autoZoom() override;
    bool zoomFlag() const override;
    void completeLevel() override { removefun1(); }
    void interstitial() override { interAdFun(); }
    // The level in stage of the current stage.
    int& levelInStage();
    // A setting of the content ("" when absent).
    std::string setting(const std::string& key) const;

private:
    void registerFields();
    void readProgress();
    // A stored count, when it is a whole number in lo..hi; anything else is traced and ignored.
    bool storedCount(const std::string& key, double lo, double hi, double& out);

    // Frame scripts of the pages.
    void loadingPage();
    void startPage();
    void stagePage();
    void levelPage(int stage);
    void gameEndPage();
    void playPage();
    // "levelpage", "levelpage1".. for the current stage.
    void gotoLevelPage();
    void openLink(const std::string& key);

    // Bumped by every show or fade of the quit dialog, so that a stale fade cannot hide it.
    int closeFade_ = 0;
};

// The loading screen on frame 1 of the main timeline.
class PreloaderClass : public rt::Clip {
public:
    void construct() override;
    void loadTick(Event& e);
    void loadCompleteFun();
    double loadedval = 0;
    double txtPerct = 0;
    bool loadingVar = false;
};

}  // namespace game
