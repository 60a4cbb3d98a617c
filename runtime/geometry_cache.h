#pragma once
// A slot in each shape for what the geometry works out once (bounds, flattened outlines).
#include <memory>

namespace rt {

struct ShapeDef;
struct ShapeGeometry;

// Copying a shape does not copy it: a changed copy starts afresh.
class GeometryCache {
public:
    GeometryCache() = default;
    GeometryCache(const GeometryCache&) {}
    GeometryCache& operator=(const GeometryCache&) { return *this; }
    ShapeGeometry& of(const ShapeDef& s) const;

private:
    mutable std::shared_ptr<ShapeGeometry> geom_;
};

}  // namespace rt
