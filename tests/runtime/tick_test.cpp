// The tick looks only where clips play or listen for frames: whatever way a clip starts or stops
// doing either, deep in a still tree, the next tick sees it.
#include <gtest/gtest.h>

#include "hand_content.h"

namespace {

using namespace handmade;

class TickTest : public RuntimeTest {
protected:
    TickTest() {
        content.symbol("reel", 5).elements.push_back(box(0, 0, 10, 10));
        rt::Symbol& still = content.symbol("still");
        auto parked = place("parked", "reel");
        parked.stopped = true;  // placed stopped: set up before it joins its parent
        still.elements.push_back(parked);
        still.elements.push_back(place("reel", "reel"));
        for (int k = 0; k < 3; ++k) still.elements.push_back(place("pad" + std::to_string(k), "sq"));
    }
    // reel inside two still clips (sq > still > reel), beside a parked one.
    rt::Clip* deepReel() {
        rt::Clip* outer = add("sq", "outer");
        rt::Clip* inner = add("still", "inner", outer);
        return inner->child("reel");
    }
};

TEST_F(TickTest, ADeepClipAdvancesWhilePlayingAndStaysWhenStopped) {
    rt::Clip* reel = deepReel();
    rt().tick();
    EXPECT_EQ(reel->currentFrame(), 2);
    reel->stop();
    rt().tick();
    EXPECT_EQ(reel->currentFrame(), 2);
    reel->play();
    rt().tick();
    EXPECT_EQ(reel->currentFrame(), 3);
    reel->gotoAndStop(1);
    rt().tick();
    EXPECT_EQ(reel->currentFrame(), 1);
    reel->gotoAndPlay(4);
    rt().tick();
    EXPECT_EQ(reel->currentFrame(), 5);
}

TEST_F(TickTest, ASubtreeOffTheStageRestsAndPlaysOnWhenItComesBack) {
    rt::Clip* reel = deepReel();
    rt::ClipPtr outer = root().child("outer")->self();
    root().removeChild(outer.get());
    rt().tick();
    EXPECT_EQ(reel->currentFrame(), 1);
    rt::Clip* holder = add("sq", "holder");
    holder->addChild(outer);
    rt().tick();
    EXPECT_EQ(reel->currentFrame(), 2);
}

TEST_F(TickTest, FrameListenersRunWhereverTheyAreAndStopWhenRemoved) {
    rt::Clip* pad = deepReel()->parent()->child("pad1");
    ASSERT_TRUE(pad);
    rt::Handler h = note("frame");
    pad->addEventListener(rt::EventType::EnterFrame, h);
    rt().tick();
    rt().tick();
    EXPECT_EQ(log.size(), 2u);
    pad->removeEventListener(rt::EventType::EnterFrame, h);
    rt().tick();
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(TickTest, AClipStartedByAFrameListenerAdvancesInTheSameTick) {
    rt::Clip* reel = deepReel();
    reel->stop();
    rt::Clip* pad = reel->parent()->child("pad0");
    pad->addEventListener(rt::EventType::EnterFrame, note("start", [reel](rt::Event&) { reel->play(); }));
    rt().tick();
    EXPECT_EQ(reel->currentFrame(), 2);
    // And one added by a listener, playing from its frame 1.
    rt::Clip* late = nullptr;
    pad->addEventListener(rt::EventType::EnterFrame, note("add", [&](rt::Event&) {
                              if (!late) late = add("reel", "late", reel->parent());
                          }));
    rt().tick();
    ASSERT_TRUE(late);
    EXPECT_EQ(late->currentFrame(), 2);
}

}  // namespace
