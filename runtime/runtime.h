#pragma once
// The runtime: the stage, the clock, timers, tweens, the frame-script queue, input dispatch,
// and the factory that builds clips from content.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/clip.h"
#include "runtime/content.h"
#include "runtime/registry.h"
#include "runtime/services.h"

namespace rt {

using TimerId = int64_t;

enum class Prop { X, Y, ScaleX, ScaleY, Width, Height, Alpha, Rotation };

struct TweenTarget {
    Prop prop;
    double value;
};

class Runtime {
public:
    Runtime(std::shared_ptr<const Library> library, const ClassRegistry& registry, Services services);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    const Library& library() const { return *library_; }
    const ContentSettings& settings() const { return library_->settings; }
    const Services& services() const { return services_; }
    void trace(const std::string& line);
    // A name that content or code looked up and did not find; `line` says which and where it was
    // asked. Traced, and kept: every headless run fails on the first one kept (the window only
    // traces it). A test that means to provoke one takes it.
    void missingName(const std::string& line);
    const std::vector<std::string>& missingNames() const { return missingNames_; }
    std::vector<std::string> takeMissingNames() { return std::exchange(missingNames_, {}); }
    const ClassRegistry& registry() const { return registry_; }

    // Builds an instance of a symbol (its behaviour class, frame-1 children, frame-1 script queued).
    // Returns nullptr (with a trace line) for an unknown symbol.
    ClipPtr create(const std::string& symbol);
    // Builds an instance of a class name bound to a symbol ("door.level57" finds the symbol whose
    // class is that name). nullptr when no symbol names it.
    ClipPtr createByClass(const std::string& className);
    ClipPtr createText(const TextDef& def);
    // A placed child of a symbol, shown at the parent's frame `frame`.
    ClipPtr createChild(const ChildDef& def, int frame);

    // Creates the main timeline and puts it on the stage; drains its first scripts.
    Clip* start();
    Clip& stage() { return *stage_; }
    Clip* root() const { return root_; }

    // --- clock and tick
    double now() const { return now_; }
    double frameMs() const { return 1000.0 / settings().fps; }
    uint64_t ticks() const { return ticks_; }
    // One tick: time moves on by one frame, then timers, per-frame listeners, playing clips,
    // tweens. Input is dispatched by the calls below as it comes, between ticks.
    void tick();
    // Ticks until the clock has moved on by at least `ms`.
    void advance(double ms);

    // --- timers (one-shot). An owned timer is cancelled when its owner leaves the stage.
    TimerId after(double ms, std::function<void()> fn, Clip* owner);
    TimerId afterUnowned(double ms, std::function<void()> fn);
    void cancel(TimerId id);
    bool pending(TimerId id) const;
    size_t pendingTimers() const { return timers_.size(); }

    // --- tweens. Owned by the tweened clip unless another owner is given.
    int64_t tween(Clip& clip, double seconds, std::vector<TweenTarget> targets,
                  std::function<void()> onComplete = {}, Clip* owner = nullptr);
    size_t activeTweens() const { return tweens_.size(); }
    bool tweening(const Clip& clip) const;

    // --- per-frame listeners: on the stage, or on any clip (EventType::EnterFrame)
    void onEnterFrame(Handler h, Clip* owner);
    void removeEnterFrame(const Handler& h);

    // --- frame scripts
    void queueScript(Clip& clip, int frame);
    void drainScripts();

    // --- input, in stage coordinates
    void pointerDown(Point p);
    void pointerUp(Point p);
    void pointerMove(Point p);
    Point pointer() const { return pointer_; }
    Clip* hitTarget(Point p);  // topmost clip taking input at p, or nullptr (the stage)
    bool handCursorAt(Point p);
    // Sends a key, activation or deactivation to the stage's listeners.
    // Returns true when a handler prevented the key's default action.
    bool key(Key k);
    void activate();
    void deactivate();

    // --- dragging
    void startDrag(Clip& c, bool lockCenter);
    void stopDrag();

    // --- rendering
    bool dirty() const { return dirty_; }
    void setDirty() { dirty_ = true; }
    void clearDirty() { dirty_ = false; }

    // Called by clips.
    void clipLeftStage(Clip& c);
    // A clip started or stopped playing or listening for frames, or came or went with such clips.
    void activityChanged() { ++activity_; }
    void trackOwnedListener(Clip& target, EventType type, const Handler& h, Clip& owner);
    // Runs the queued frame scripts once a handler has returned (not inside a drain, nor
    // inside an outer handler or goto that is still running).
    void afterHandler();

    // Held while game code runs (a handler, a timer, a goto, a change of the tree), so that
    // the scripts it queues wait until the outermost call has returned.
    class Busy {
    public:
        explicit Busy(Runtime* rt) : rt_(rt) {
            if (rt_) ++rt_->busy_;
        }
        ~Busy() {
            if (rt_) --rt_->busy_;
        }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        Runtime* rt_;
    };

private:
    struct Timer {
        TimerId id;
        double due;
        uint64_t seq;
        std::function<void()> fn;
        ClipWeak owner;
        bool owned;
    };
    struct TweenProp {
        Prop prop;
        double from, to;
        bool active;
    };
    struct Tween {
        int64_t id;
        ClipWeak clip;
        ClipWeak owner;
        double start, duration;
        std::vector<TweenProp> props;
        std::function<void()> done;
    };
    struct Queued {
        ClipWeak clip;
        int frame;
    };

    ClipPtr build(const Symbol& sym);
    void runTimers();
    void runEnterFrame();
    void advancePlaying();
    void stepTweens();
    void dispatchBubbling(Event& e, Clip* target);
    void dispatchStage(Event& e);
    struct OwnedListener {
        ClipWeak target;
        EventType type;
        Handler handler;
        ClipWeak owner;
    };
    std::vector<OwnedListener> ownedListeners_;
    std::vector<std::string> missingNames_;
    std::map<std::string, const Symbol*> byClass_;

    std::shared_ptr<const Library> library_;
    const ClassRegistry& registry_;
    Services services_;
    ClipPtr stage_;
    Clip* root_ = nullptr;
    double now_ = 0;
    uint64_t ticks_ = 0;
    TimerId nextTimer_ = 1;
    uint64_t seq_ = 0;
    std::vector<Timer> timers_;
    int64_t nextTween_ = 1;
    std::vector<Tween> tweens_;
    std::deque<Queued> scriptQueue_;
    bool draining_ = false;
    int busy_ = 0;
    Point pointer_;
    ClipWeak downTarget_;
    ClipWeak dragged_;
    Point dragOffset_;
    bool dirty_ = true;
    uint64_t activity_ = 0;
    std::vector<ClipPtr> frameListeners_, playingClips_;  // scratch of the tick
};

double getProp(const Clip& c, Prop p);
void setProp(Clip& c, Prop p, double v);

}  // namespace rt
