// Public fields by name, and the recording fakes of the device services.
#include <gtest/gtest.h>

#include <optional>

#include "hand_content.h"

namespace {

using namespace handmade;
using Strings = std::vector<std::string>;

// --- fields

struct Behaviour {
    // The refused rows of the table below read these starting values back: 5, 1.25 and false.
    int count = 5;
    double speed = 1.25;
    bool open = false;
    std::string word = "hi";
    // Both clip fields start null, and get() reads a null clip field as the text "null". The field
    // kinds differ: door holds a ClipPtr, selected a plain pointer.
    rt::ClipPtr door;
    rt::Clip* selected = nullptr;
    rt::Fields fields;
    // Fields are registered by address, so a value assigned to a member later is seen through
    // get() and clip(). The object must therefore stay where it was built for as long as its
    // fields are used.
    Behaviour() {
        fields.add("count", &count);
        fields.add("speed", &speed);
        fields.add("open", &open);
        fields.add("word", &word);
        fields.add("door", &door);
        fields.add("selected", &selected);
    }
};

struct FieldCase {
    std::string name;
    std::string field;
    std::string value;
    // What set() must return for this text.
    bool accepted;
    // What get() must return afterwards. nullopt stands for a name that was never added, which
    // differs from the text "null" of an empty clip field.
    std::optional<std::string> after;
    // googletest finds this by argument-dependent lookup and prints the case name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }
};

class FieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldTest, SetFromTextThenReadBack) {
    const FieldCase& c = GetParam();
    Behaviour b;
    // A refused value is not the end of the check: the read below must then give the old value, so
    // "1e12" on count returns false and leaves 5.
    EXPECT_EQ(b.fields.set(c.field, c.value), c.accepted);
    EXPECT_EQ(b.fields.get(c.field), c.after);
}

// Fractions are cut toward zero, not rounded down: -2.9 becomes -2, not -3. Text must be a number
// as a whole, so "3x" and "" are refused for a double, and 1e12 is refused because it does not fit
// the int.
INSTANTIATE_TEST_SUITE_P(Kinds, FieldTest,
                         ::testing::Values(FieldCase{"IntWhole", "count", "42", true, "42"},
                                           FieldCase{"IntFractionCutOff", "count", "2.9", true, "2"},
                                           FieldCase{"IntNegativeFractionCutTowardZero", "count", "-2.9", true, "-2"},
                                           FieldCase{"IntNotANumber", "count", "two", false, "5"},
                                           FieldCase{"IntOutOfRange", "count", "1e12", false, "5"},
                                           FieldCase{"IntNaN", "count", "nan", false, "5"},
                                           FieldCase{"DoubleFraction", "speed", "0.5", true, "0.5"},
                                           FieldCase{"DoubleWhole", "speed", "3", true, "3"},
                                           FieldCase{"DoubleTrailingText", "speed", "3x", false, "1.25"},
                                           FieldCase{"DoubleEmpty", "speed", "", false, "1.25"},
                                           FieldCase{"BoolTrue", "open", "true", true, "true"},
                                           FieldCase{"BoolOnlyByName", "open", "1", false, "false"},
                                           FieldCase{"String", "word", "hello there", true, "hello there"},
                                           FieldCase{"ClipNotSetByText", "door", "door", false, "null"},
                                           FieldCase{"Unknown", "nothing", "1", false, std::nullopt}),
                         ByName{});

class ClipFieldTest : public RuntimeTest {};

TEST_F(ClipFieldTest, ClipFieldsReadAsTheInstanceName) {
    Behaviour b;
    EXPECT_EQ(b.fields.clip("door"), nullptr);
    // This clip gets no parent here; b.door holds it, and its name is set by hand, where add()
    // takes the name as an argument.
    b.door = rt().create("sq");
    b.door->setName("exit");
    rt::Clip* spot = add("sq", "spot");
    b.selected = spot;
    EXPECT_EQ(b.fields.get("door"), "exit");
    EXPECT_EQ(b.fields.clip("door"), b.door.get());
    EXPECT_EQ(b.fields.get("selected"), "spot");
    EXPECT_EQ(b.fields.clip("selected"), spot);
    // clip() gives null both for an empty clip field and for a field of another kind, so null does
    // not mean that the name is unknown. has() answers that question.
    EXPECT_EQ(b.fields.clip("count"), nullptr);
    EXPECT_TRUE(b.fields.has("count"));
    EXPECT_FALSE(b.fields.has("nothing"));
}

TEST(FormatNumberTest, NumbersAreWrittenShortest) {
    EXPECT_EQ(rt::formatNumber(3), "3");
    EXPECT_EQ(rt::formatNumber(-12), "-12");
    EXPECT_EQ(rt::formatNumber(0.5), "0.5");
    EXPECT_EQ(rt::formatNumber(0.1), "0.1");
    // The largest 32-bit int comes out with all its digits, not in exponent form.
    EXPECT_EQ(rt::formatNumber(2147483647), "2147483647");
}

// --- fakes

struct FakeCase {
    std::string name;
    // Runs against the same fakes the test has prepared, so its output lands in the trace that is
    // checked afterwards.
    std::function<void(rt::FakeServices&)> call;
    std::string prefix;
    friend void PrintTo(const FakeCase& c, std::ostream* os) { *os << c.name; }
};

class FakeTraceTest : public ::testing::TestWithParam<FakeCase> {};

TEST_P(FakeTraceTest, EachCallWritesOneLineWithItsPrefix) {
    rt::FakeServices f;
    // The store rows dereference find("progress") without a check, and find() returns null for a
    // store that was never opened, so this must come before the call.
    f.stores.open("progress").set("lev1", 3);
    f.music.play("bgSound", 1);  // a playback already running
    // The preparation above writes lines of its own. They are dropped here so that the count below
    // covers the tested call alone.
    f.trace.lines.clear();
    GetParam().call(f);
    // An assertion that ends the test, since the next line reads lines[0], which must not happen
    // on an empty list.
    ASSERT_EQ(f.trace.lines.size(), 1u) << ::testing::PrintToString(f.trace.lines);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // "begins with the prefix"; anything else gives npos.
    EXPECT_EQ(f.trace.lines[0].rfind(GetParam().prefix, 0), 0u) << f.trace.lines[0];
}

// Nothing loads an interstitial before these calls, so AdsReady and AdsShow cover asking and
// showing with none loaded, and both must still write their line. Playing over a running playback
// must write one line, not a stop followed by a play.
INSTANTIATE_TEST_SUITE_P(
    Calls, FakeTraceTest,
    ::testing::Values(
        FakeCase{"StoreOpen", [](rt::FakeServices& f) { f.stores.open("other"); }, "store: "},
        FakeCase{"StoreGet", [](rt::FakeServices& f) { f.stores.find("progress")->get("lev1"); }, "store: "},
        FakeCase{"StoreSet", [](rt::FakeServices& f) { f.stores.find("progress")->set("lev2", 1); }, "store: "},
        FakeCase{"StoreSetNull", [](rt::FakeServices& f) { f.stores.find("progress")->setNull("lev2"); }, "store: "},
        FakeCase{"StoreFlush", [](rt::FakeServices& f) { f.stores.find("progress")->flush(); }, "store: "},
        FakeCase{"MusicPlayOverAPlayback", [](rt::FakeServices& f) { f.music.play("bgSound", 2147483647); }, "music: "},
        FakeCase{"MusicStopAll", [](rt::FakeServices& f) { f.music.stopAll(); }, "music: "},
        FakeCase{"LinkOpen", [](rt::FakeServices& f) { f.links.open("https://example.org/", "_blank"); }, "link: "},
        FakeCase{"AdsBanner",
                 [](rt::FakeServices& f) { f.ads.showBanner("unit", 320, 50, rt::Ads::Position::BottomCenter); },
                 "ads: "},
        FakeCase{"AdsReady", [](rt::FakeServices& f) { f.ads.interstitialReady(); }, "ads: "},
        FakeCase{"AdsShow", [](rt::FakeServices& f) { f.ads.showInterstitial(); }, "ads: "},
        FakeCase{"AdsLoad", [](rt::FakeServices& f) { f.ads.loadInterstitial("unit"); }, "ads: "},
        FakeCase{"AppKeepAwake", [](rt::FakeServices& f) { f.app.keepAwake(true); }, "app: "},
        FakeCase{"AppQuit", [](rt::FakeServices& f) { f.app.quit(); }, "app: "},
        FakeCase{"AppDisplay",
                 [](rt::FakeServices& f) {
                     f.app.setDisplay(rt::AppServices::Align::TopLeft, rt::AppServices::Scale::ExactFit, true);
                 },
                 "app: "}),
    ByName{});

TEST(FakeStoreTest, AnAbsentKeyIsNotANullOne) {
    rt::RecordingTrace trace;
    rt::FakeStores stores(&trace);
    rt::Store& s = stores.open("progress");
    // Opening a name again returns the same store, so references taken earlier still point at the
    // current values.
    EXPECT_EQ(&stores.open("progress"), &s);
    EXPECT_EQ(stores.find("progress"), &s);
    EXPECT_EQ(stores.find("other"), nullptr);

    EXPECT_EQ(s.get("lev1").state, rt::Store::State::Absent);
    s.setNull("lev1");
    EXPECT_EQ(s.get("lev1").state, rt::Store::State::Null);
    // A number replaces the null: a key is in one state at a time, and number is checked only
    // together with State::Number.
    s.set("lev1", 4);
    rt::Store::Value v = s.get("lev1");
    EXPECT_EQ(v.state, rt::Store::State::Number);
    EXPECT_EQ(v.number, 4);
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(stores.find("progress")->flushes, 1);
    // The whole trace is compared in order. Both open() calls leave a line, the find() calls leave
    // none, and a get() also records the state it found.
    EXPECT_EQ(trace.lines,
              (Strings{"store: open progress", "store: open progress", "store: progress get lev1 -> absent",
                       "store: progress set lev1 = null", "store: progress get lev1 -> null",
                       "store: progress set lev1 = 4", "store: progress get lev1 -> 4", "store: progress flush"}));
}

TEST(FakeAdsTest, AnInterstitialIsReadyAfterALoadUntilShown) {
    rt::RecordingTrace trace;
    rt::FakeAds ads(&trace);
    EXPECT_FALSE(ads.interstitialReady());
    // With nothing loaded, the request is let through but not counted, so shown stays 0.
    ads.showInterstitial();
    EXPECT_EQ(ads.shown, 0);
    ads.loadInterstitial("unit");
    EXPECT_TRUE(ads.interstitialReady());
    ads.showInterstitial();
    EXPECT_EQ(ads.shown, 1);
    // Showing uses up the loaded interstitial; another needs a new load.
    EXPECT_FALSE(ads.interstitialReady());

    // A failing load still counts as an attempt, which is why loads ends at 2 while nothing is
    // ready.
    ads.loadsSucceed = false;
    ads.loadInterstitial("unit");
    EXPECT_FALSE(ads.interstitialReady());
    EXPECT_EQ(ads.loads, 2);
}

TEST(FakeMusicTest, OnePlaybackAtATime) {
    rt::RecordingTrace trace;
    rt::FakeMusic music(&trace);
    music.play("bgSound", 2147483647);
    music.play("bgSound", 2147483647);
    EXPECT_TRUE(music.playing);
    // A play over a running one counts as a start of its own. The implied end of the first adds no
    // line, so two plays and one stop make three.
    EXPECT_EQ(music.starts, 2);
    EXPECT_EQ(music.track, "bgSound");
    music.stopAll();
    EXPECT_FALSE(music.playing);
    EXPECT_EQ(trace.lines.size(), 3u);
}

TEST(FakeLinksAndAppTest, RememberWhatWasAsked) {
    rt::RecordingTrace trace;
    rt::FakeLinks links(&trace);
    rt::FakeApp app(&trace);
    links.open("https://example.org/a", "_blank");
    app.keepAwake(true);
    app.quit();
    // Only the address is kept in opened, not the window name passed with it.
    EXPECT_EQ(links.opened, (Strings{"https://example.org/a"}));
    EXPECT_TRUE(app.awake);
    // The fake merely notes the request, so the test carries on after quit().
    EXPECT_TRUE(app.quitRequested);
}

TEST(FakeRandomTest, ScriptedValuesComeFirstThenASeededSequence) {
    // Two generators with the same seed; only r gets a script.
    rt::FakeRandom r(7), same(7);
    r.script = {0.25, 0.75};
    EXPECT_EQ(r.next(), 0.25);
    EXPECT_EQ(r.next(), 0.75);
    for (int i = 0; i < 100; ++i) {
        double v = r.next();
        // Scripted values do not use up the seeded sequence: the third value of r equals the first
        // of same. Each value lies in the range from 0 up to, but not including, 1.
        EXPECT_EQ(v, same.next());
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 1);
    }
}

}  // namespace
