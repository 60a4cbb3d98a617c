#pragma once
// doorpuz6, the path-drawing puzzle: a press on the handle `tiger` starts a trace; a red line
// follows the finger and the probe `ball` is dragged with it. The trace counts when the probe
// passes the checkpoints r1 .. r10 in order (a wrong zone rt1 .. rt4 sends the count back to 0)
// and is released on the goal r11 while item 83 has been picked up. Then item 83 is consumed and
// the room's `cup` goes to its frame 2 at once. Any other release erases the line.
#include "controller/api/clip_host.h"
#include "runtime/clip.h"
#include "runtime/registry.h"


namespace clips {

inline constexpr int kPathCheckpoints = 10;
inline constexpr int kPathWrongZones = 4;
inline constexpr int kPathItem = 83;
inline constexpr double kPathArmDelayMs = 100;

class doorpuz6 : public rt::Clip {
public:
    doorpuz6();
    void construct() override;

    void startfun();
    void click_fun(rt::Event& e);
    void move_fun(rt::Event& e);
    void up_fun(rt::Event& e);

    int count = 0;  // checkpoints passed in order in this trace
    bool tracing() const { return tracing_; }
    bool solved() const { return solved_; }

private:
    game::ClipHost* host();
    rt::Clip* part(const std::string& name) const { return child(name); }
    bool overlapsProbe(const std::string& name) const;
    void endTrace();
    void leftStage(rt::Event& e);
    void removeStageListeners();

    bool tracing_ = false;
    bool solved_ = false;
};

void registerDoorpuz6(rt::ClassRegistry& reg);

}  // namespace clips
