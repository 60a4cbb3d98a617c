#pragma once
// Timeline clips and the display tree.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/content.h"
#include "runtime/fields.h"
#include "runtime/geom.h"
#include "runtime/geometry.h"

namespace rt {

class Clip;
class Runtime;
using ClipPtr = std::shared_ptr<Clip>;
using ClipWeak = std::weak_ptr<Clip>;

enum class EventType {
    PointerDown,
    PointerUp,
    Click,
    PointerMove,
    EnterFrame,
    AddedToStage,
    RemovedFromStage,
    KeyDown,
    Activate,
    Deactivate,
};

enum class Key { Other, Back };

struct Event {
    explicit Event(EventType t) : type(t) {}
    EventType type;
    Clip* target = nullptr;         // where it started
    Clip* currentTarget = nullptr;  // whose handler runs now
    Point stage;                    // pointer position in stage coordinates
    Key key = Key::Other;
    bool defaultPrevented = false;
    bool stopped = false;
    void preventDefault() { defaultPrevented = true; }
    void stopPropagation() { stopped = true; }
};

// A listener with a stable identity: (self, key). Adding the same identity twice adds nothing.
struct Handler {
    const void* self = nullptr;
    std::string key;
    std::function<void(Event&)> fn;

    template <class T>
    static Handler of(T* obj, void (T::*m)(Event&), const char* name) {
        return {obj, name, [obj, m](Event& e) { (obj->*m)(e); }};
    }
    template <class T>
    static Handler of(T* obj, void (T::*m)(), const char* name) {
        return {obj, name, [obj, m](Event&) { (obj->*m)(); }};
    }
    bool same(const Handler& o) const { return self == o.self && key == o.key; }
};
// RT_HANDLER(this, Mainclass::addfun) names the handler after its method.
#define RT_HANDLER(obj, method) ::rt::Handler::of(obj, &method, #method)

// Glow filter, as data; the renderer draws it around the clip.
struct Glow {
    uint32_t color = 0xFFFFFF;
    double alpha = 1;
    double blurX = 6, blurY = 6;
    double strength = 2;
    int quality = 1;
    bool inner = false;
    bool knockout = false;
    bool operator==(const Glow&) const = default;
};

// Lines drawn into a clip by code (under its children).
struct DrawnLine {
    std::vector<Point> points;
    double width = 1;
    Color color;
};

class TextField;

class Clip : public std::enable_shared_from_this<Clip> {
public:
    Clip();
    virtual ~Clip();
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

    // The game's constructor of a behaviour: runs once the frame-1 children exist.
    virtual void construct() {}
    virtual TextField* asText() { return nullptr; }
    // Public fields by name, for scripts and tests (see fields.h).
    Fields& fields() { return fields_; }

    // --- identity and tree
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const Symbol* symbol() const { return symbol_; }
    Runtime* runtime() const { return rt_; }
    Clip* parent() const { return parent_; }
    // The main timeline (the child of the stage) this clip is under, or nullptr.
    Clip* root();
    bool onStage() const { return onStage_; }
    ClipPtr self() { return shared_from_this(); }

    Clip* child(const std::string& name) const;  // first child of that instance name
    // Dotted path of instance names below this clip ("cup.s1"); nullptr if any is missing.
    Clip* find(const std::string& path) const;
    const std::vector<ClipPtr>& children() const { return children_; }
    void addChild(ClipPtr c);
    void addChildAt(ClipPtr c, size_t index);
    void removeChild(Clip* c);
    void removeFromParent();
    bool contains(const Clip* c) const;  // c is this clip or under it

    // --- timeline
    int currentFrame() const { return frame_; }
    int totalFrames() const;
    bool isPlaying() const { return playing_; }
    // Label on the current frame exactly, if any.
    std::optional<std::string> frameLabel() const;
    // Label of the current frame or the nearest earlier one.
    std::optional<std::string> currentLabel() const;
    int frameOf(const std::string& label) const;  // 0 if unknown
    void stop() { playing_ = false, updateActive(); }
    void play() { playing_ = true, updateActive(); }
    void gotoAndStop(int frame);
    void gotoAndPlay(int frame);
    void gotoAndStop(const std::string& label);
    void gotoAndPlay(const std::string& label);
    void nextFrame() { gotoAndStop(frame_ + 1); }
    void prevFrame() { gotoAndStop(frame_ - 1); }
    void addFrameScript(int frame, std::function<void()> script);
    bool hasFrameScript(int frame) const { return scripts_.count(frame) > 0; }
    void runFrameScript(int frame);  // used by the runtime's script drain

    // --- display properties
    double x() const { return x_; }
    double y() const { return y_; }
    void setX(double v);
    void setY(double v);
    void setPosition(double x, double y) { setX(x), setY(y); }
    double scaleX() const { return sx_; }
    double scaleY() const { return sy_; }
    void setScaleX(double v);
    void setScaleY(double v);
    double rotation() const { return rot_; }
    void setRotation(double deg);
    double alpha() const { return alpha_; }
    void setAlpha(double v);
    bool visible() const { return visible_; }
    void setVisible(bool v);
    // Bounds of the content times scale (as the parent sees it, without rotation).
    double width() const;
    double height() const;
    void setWidth(double w);
    void setHeight(double h);
    Matrix matrix() const;
    Matrix globalMatrix() const;  // to stage coordinates
    Point localToGlobal(Point p) const { return globalMatrix().apply(p); }
    Point globalToLocal(Point p) const { return globalMatrix().inverted().apply(p); }
    // Bounds of everything drawn, in the coordinates of `space` (nullptr: own coordinates).
    Rect bounds(const Clip* space = nullptr) const;
    // Bounding boxes of the two clips overlap in stage coordinates.
    bool hitTestObject(const Clip& other) const;
    // The point (stage coordinates) lies on a drawn shape of this clip or its children.
    bool hitTestPoint(Point stage) const;
    Point mouse() const;  // pointer position in own coordinates

    // --- input
    bool mouseEnabled = true;
    bool mouseChildren = true;
    bool handCursor = false;
    void addEventListener(EventType type, Handler h, Clip* owner = nullptr);
    void removeEventListener(EventType type, const Handler& h);
    bool hasEventListener(EventType type) const;
    size_t listenerCount(EventType type) const;
    // Dispatch to this clip only (no bubbling).
    void dispatch(Event& e);

    // --- filters and drawing
    const std::vector<Glow>& filters() const { return filters_; }
    void setFilters(std::vector<Glow> f);
    const std::vector<DrawnLine>& lines() const { return lines_; }
    void lineStyle(double width, Color color);
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void clearGraphics();

    // Shapes of the current frame, in depth order, with the index of the element.
    template <class F>
    void forEachShape(F&& f) const {
        if (!symbol_) return;
        for (auto& el : symbol_->elements)
            if (auto* s = std::get_if<ShapeDef>(&el); s && s->span.covers(frame_, symbol_->frames)) f(*s);
    }
    // Display list of the current frame: shapes and children, bottom first.
    struct Item {
        const ShapeDef* shape = nullptr;
        Clip* child = nullptr;
    };
    std::vector<Item> displayList() const;
    // The same items from the top down, without a list: f(shape, child) for each, one of them
    // null, until f returns true. Returns whether it did.
    template <class F>
    bool forEachItemFromTop(F&& f) const {
        size_t k = children_.size();
        if (symbol_) {
            int total = totalFrames();
            for (size_t i = symbol_->elements.size(); i-- > 0;) {
                auto* s = std::get_if<ShapeDef>(&symbol_->elements[i]);
                if (!s || !s->span.covers(frame_, total)) continue;
                for (; k > 0 && slots_[k - 1].depth >= long(i); --k)
                    if (f(static_cast<const ShapeDef*>(nullptr), children_[k - 1].get())) return true;
                if (f(s, static_cast<Clip*>(nullptr))) return true;
            }
        }
        for (; k > 0; --k)
            if (f(static_cast<const ShapeDef*>(nullptr), children_[k - 1].get())) return true;
        return false;
    }
    // The point, in this clip's own coordinates, lies on its own shapes, lines or text box.
    // `scale` is how much the clip is magnified on the stage.
    bool hitsOwn(Point local, double scale) const;
    // The point, in the parent's coordinates, lies on this clip or anything under it (hidden
    // clips left out).
    bool hitsDrawn(Point parentLocal, double scale) const;

    // Set by the runtime when it builds a clip.
    void bind(Runtime* rt, const Symbol* sym) { rt_ = rt, symbol_ = sym, markDirty(), updateActive(); }
    // This clip or one under it plays or listens for frames: the tick looks only there.
    bool activeBelow() const { return activeCount_ > 0; }

protected:
    Fields fields_;
    void markDirty();

private:
    friend class Runtime;
    struct Listener {
        EventType type;
        Handler handler;
        ClipWeak owner;
        bool owned = false;
    };
    struct Slot {
        int element = -1;  // index into symbol elements, -1 for children added by code
        long depth = 0;
    };

    void changeFrame(int frame);
    void applyKeys(Clip& c, const ChildDef& def, int frame);
    void setOnStage(bool on);
    void detach(Clip* c);  // out of children_, nothing else
    bool listening(EventType type, const Handler& h) const;
    Rect ownBounds() const;  // kept until the clip or anything under it changes
    size_t insertIndexForDepth(long depth) const;
    void attach(ClipPtr c, size_t index, Slot slot);

    std::string name_;
    Runtime* rt_ = nullptr;
    const Symbol* symbol_ = nullptr;
    Clip* parent_ = nullptr;
    bool onStage_ = false;
    std::vector<ClipPtr> children_;
    std::vector<Slot> slots_;  // parallel to children_
    long nextDynamicDepth_ = 1000000;

    int frame_ = 1;
    bool playing_ = true;
    std::map<int, std::function<void()>> scripts_;

    double x_ = 0, y_ = 0, sx_ = 1, sy_ = 1, rot_ = 0, alpha_ = 1;
    bool visible_ = true;
    std::vector<Listener> listeners_;
    std::vector<Glow> filters_;
    std::vector<DrawnLine> lines_;
    double penWidth_ = 1;
    Color penColor_;
    Point pen_;
    bool penDown_ = false;  // the last line is open and ends at pen_
    mutable Rect bounds_;
    mutable bool boundsValid_ = false;
    // Whether this clip plays through frames or listens for them, and how many clips of its
    // subtree (itself included) do; kept as they change, so that the tick skips still subtrees.
    bool active_ = false;
    int activeCount_ = 0;
    void updateActive();
    void addActive(int delta);
};

class TextField : public Clip {
public:
    TextField* asText() override { return this; }
    const std::string& text() const { return text_; }
    void setText(std::string t);
    TextDef style;  // box, font size, colour, alignment

private:
    std::string text_;
};

// Where a placed child stands at a frame of its parent (its keys interpolated).
Placement placementAt(const ChildDef& def, int frame);


// Looks a clip's behaviour up by type: the clip itself when it is one.
template <class T>
T* as(Clip* c) {
    return dynamic_cast<T*>(c);
}

}  // namespace rt
