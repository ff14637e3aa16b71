/*
 * Turns anchors, pivot and size into a rectangle on screen. layout() climbs to the nearest
 * ancestor with a RectTransform, recurses into its layout and returns a size plus a matrix to
 * canvas pixels; screenCorners() applies both and the canvas scale, and the other screen queries
 * start from those corners. Nothing is cached, so each query walks the chain of parents again.
 */
#include "platform/ui/rect.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/ui/elements.h"
#include "platform/ui/ui.h"

namespace gc {

namespace {

Mat4 localTransform(const SceneObject& o) {
  return Mat4::trs(o.localPosition(), Quat::fromEuler(o.localEulerAngles()), o.localScale());
}

Mat4 translation(Vec2 t) {
  return Mat4::trs({t.x, t.y, 0}, Quat{}, {1, 1, 1});
}

Engine* engineOf(const Component& c) {
  Scene* s = c.object().scene();
  return s ? s->engine() : nullptr;
}

}  // namespace

float RectTransform::canvasScale() const {
  Engine* e = engineOf(*this);
  Camera* cam = e ? e->findService<Camera>() : nullptr;
  return cam ? float(cam->screenHeight()) / kReferenceHeight : 1.0f;
}

RectTransform::Layout RectTransform::layout() const {
  // The parent rectangle in the parent's element space, and the transforms of the plain
  // objects between (this object's own included).
  Mat4 between = localTransform(object());
  const RectTransform* parentRect = nullptr;
  for (SceneObject* p = object().parent(); p; p = p->parent()) {
    // The UI parent's own transform stays out of the product, because its layout() already
    // contains it.
    if ((parentRect = p->get<RectTransform>())) break;
    between = localTransform(*p) * between;
  }
  Layout parent;
  Vec2 parentMin;
  if (parentRect) {
    parent = parentRect->layout();
    parentMin = {-parentRect->pivot.x * parent.size.x, -parentRect->pivot.y * parent.size.y};
  } else {
    float s = canvasScale();
    Engine* e = engineOf(*this);
    Camera* cam = e ? e->findService<Camera>() : nullptr;
    parent.size = {cam ? float(cam->screenWidth()) / s : kReferenceWidth, kReferenceHeight};
  }
  Vec2 span{(anchorMax.x - anchorMin.x) * parent.size.x, (anchorMax.y - anchorMin.y) * parent.size.y};
  // The point the pivot goes to, in the parent's space. On a 1920 x 1080 canvas, anchors 0 and 1
  // in x with pivot 0.5 give a span of 1920 and x = 960; a size.x of -100 then makes the element
  // 1820 wide.
  Vec2 anchorPoint{parentMin.x + anchorMin.x * parent.size.x + pivot.x * span.x,
                   parentMin.y + anchorMin.y * parent.size.y + pivot.y * span.y};
  Layout out;
  out.size = span + size;
  // Applied right to left: the object's own transform acts about the pivot, then comes the
  // placement, then the parent's matrix.
  out.toCanvas = parent.toCanvas * translation(anchorPoint + anchoredPosition) * between;
  // Scales about the pivot and reaches children through toCanvas; size stays the same, so their
  // anchors resolve as before.
  if (const Button* b = object().get<Button>(); b && b->pressed())
    out.toCanvas = out.toCanvas * Mat4::trs({}, Quat{}, {b->pressedScale, b->pressedScale, 1});
  return out;
}

Vec2 RectTransform::rectSize() const {
  return layout().size;
}

void RectTransform::screenCorners(Vec2 out[4]) const {
  Layout l = layout();
  float s = canvasScale();
  Vec2 lo{-pivot.x * l.size.x, -pivot.y * l.size.y};
  Vec2 hi = lo + l.size;
  Vec2 local[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
  for (int i = 0; i < 4; ++i) out[i] = l.toCanvas.transformPoint({local[i].x, local[i].y, 0}).xy() * s;
}

PixelRect RectTransform::screenRect() const {
  Vec2 c[4];
  screenCorners(c);
  Vec2 lo = c[0], hi = c[0];
  for (Vec2 p : c) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vec2 RectTransform::screenCenter() const {
  Vec2 c[4];
  screenCorners(c);
  return (c[0] + c[2]) * 0.5f;
}

bool RectTransform::containsScreenPoint(Vec2 p) const {
  // Solve p - c0 = a * (c1 - c0) + b * (c3 - c0); inside when a and b are in 0..1.
  Vec2 c[4];
  screenCorners(c);
  Vec2 e1 = c[1] - c[0], e2 = c[3] - c[0], d = p - c[0];
  float det = e1.x * e2.y - e1.y * e2.x;
  // Zero when the rectangle has collapsed to a line or a point, for instance at scale 0; the
  // division below needs it nonzero.
  if (det == 0) return false;
  float a = (d.x * e2.y - d.y * e2.x) / det, b = (e1.x * d.y - e1.y * d.x) / det;
  return a >= 0 && a <= 1 && b >= 0 && b <= 1;
}

void RectTransform::onEnable() {
  if (Engine* e = engineOf(*this))
    if (UI* u = e->findService<UI>()) u->add(*this);
}

void RectTransform::onDisable() {
  if (Engine* e = engineOf(*this))
    if (UI* u = e->findService<UI>()) u->remove(*this);
}

void RectTransform::dumpPart(nlohmann::json& entry) const {
  auto round2 = [](float v) { return std::round(v * 100) / 100; };
  PixelRect r = screenRect();
  Engine* e = engineOf(*this);
  Camera* cam = e ? e->findService<Camera>() : nullptr;
  float screenHeight = cam ? float(cam->screenHeight()) : kReferenceHeight;
  // Flips y to a top-left origin: screen height 1080, y 920 and height 120 give 1080 - 920 - 120 =
  // 40.
  entry["rect"] = {round2(r.x), round2(screenHeight - r.y - r.height), round2(r.width), round2(r.height)};
}

}  // namespace gc
