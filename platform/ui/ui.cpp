#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/core/order.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"

namespace gc {

namespace {

// Whether the element catches the pointer at all (wherever the point is).
bool catchesPointer(const SceneObject& o) {
  for (auto& c : o.components()) {
    if (!c->isActiveAndEnabled()) continue;
    if (auto* b = dynamic_cast<const Button*>(c.get()); b && b->interactable) return true;
    if (auto* i = dynamic_cast<const Image*>(c.get()); i && i->raycastTarget) return true;
  }
  return false;
}

// Whether the point is in the square of an interactable Button's hitSize round the
// element's centre.
bool inHitSquare(const RectTransform& r, Vec2 p, float uiScale) {
  const Button* b = r.object().get<Button>();
  if (!b || !b->interactable || b->hitSize <= 0) return false;
  Vec2 c[4];
  r.screenCorners(c);
  Vec2 centre = (c[0] + c[2]) * 0.5f;
  float half = b->hitSize * uiScale * 0.5f;
  return std::abs(p.x - centre.x) <= half && std::abs(p.y - centre.y) <= half;
}

}  // namespace

float UI::scale() const {
  return float(camera().screenHeight()) / kReferenceHeight;
}

Vec2 UI::canvasSize() const {
  return {float(camera().screenWidth()) / scale(), kReferenceHeight};
}

void UI::add(RectTransform& r) {
  // Adding the same element twice leaves one entry, so it is not listed twice in the draw order.
  if (std::find(live_.begin(), live_.end(), &r) == live_.end()) live_.push_back(&r);
}

void UI::remove(RectTransform& r) {
  std::erase(live_, &r);
}

const std::vector<RectTransform*>& UI::drawOrder() {
  listed_.clear();
  for (RectTransform* r : live_)
    if (!r->removed()) listed_.push_back(r);
  // Grows only, so the inner vectors keep their storage; entries past listed_.size() are leftovers
  // and are not read.
  if (paths_.size() < listed_.size()) paths_.resize(listed_.size());
  for (size_t i = 0; i < listed_.size(); ++i) hierarchyPath(listed_[i]->object(), paths_[i]);
  sorted_.resize(listed_.size());
  // Indices are sorted instead of pointers, since paths_ and top_ are looked up by position in
  // listed_.
  std::iota(sorted_.begin(), sorted_.end(), 0u);
  top_.resize(listed_.size());
  for (size_t i = 0; i < listed_.size(); ++i) top_[i] = onTop(listed_[i]->object());
  std::sort(sorted_.begin(), sorted_.end(), [&](uint32_t a, uint32_t b) {
    // When just one of the two is in the topmost subtree, the other sorts first and is drawn
    // beneath it.
    if (top_[a] != top_[b]) return bool(top_[b]);
    return hierarchyBefore(paths_[a], paths_[b]);
  });
  order_.clear();
  for (uint32_t i : sorted_) order_.push_back(listed_[i]);
  return order_;
}

bool UI::onTop(const SceneObject& o) const {
  const SceneObject* top = topmost_.get();
  if (!top) return false;
  // Starts at the object itself, so the subtree's root counts as on top too.
  for (const SceneObject* up = &o; up; up = up->parent())
    if (up == top) return true;
  return false;
}

SceneObject* UI::raycast(Vec2 p) {
  const std::vector<RectTransform*>& order = drawOrder();
  for (size_t i = order.size(); i-- > 0;) {
    SceneObject& o = order[i]->object();
    if (!catchesPointer(o)) continue;
    if (!order[i]->containsScreenPoint(p) && !inHitSquare(*order[i], p, scale())) continue;
    for (SceneObject* up = &o; up; up = up->parent())
      if (up->get<Button>()) return up;
    return &o;
  }
  return nullptr;
}

void registerUITypes(TypeRegistry& r) {
  r.add<RectTransform>("RectTransform", TypeKind::Part)
      .field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("size", &RectTransform::size);
  r.add<Image>("Image", TypeKind::Part)
      .field("sprite", &Image::sprite)
      .property("color", &Image::color, &Image::setColor)
      .property("fillAmount", &Image::fillAmount, &Image::setFillAmount)
      .field("fillMethod", &Image::fillMethod)
      .field("raycastTarget", &Image::raycastTarget);
  r.add<Button>("Button", TypeKind::Part)
      .field("interactable", &Button::interactable)
      .field("pressedColor", &Button::pressedColor)
      .field("pressedScale", &Button::pressedScale)
      .range(0.5, 2)  // the element pressed stays where the finger is
      .field("hitSize", &Button::hitSize)
      .range(0, 1080)
      .field("onClick", &Button::onClick);
  r.add<Text>("Text", TypeKind::Part)
      .field("text", &Text::text)
      .property("color", &Text::color, &Text::setColor)
      .field("size", &Text::size)
      .field("alignment", &Text::alignment)
      .field("font", &Text::font);
}

}  // namespace gc
