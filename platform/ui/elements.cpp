/*
 * Carries the behaviour of images, buttons and texts: press tracking, the pressed tint, the firing
 * of bindings, and JSON dumps of their state. The pointer handlers set the button's pressed flag,
 * which Image::drawColor reads through the object they share.
 */
#include "platform/ui/elements.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/object.h"
#include "platform/render/sprite.h"

namespace gc {

namespace {
nlohmann::json colorJson(Color c) {
  return {c.r, c.g, c.b, c.a};
}
}  // namespace

// ---- Image ----

void Image::setFillAmount(float amount) {
  fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

Color Image::drawColor() const {
  const Button* b = object().get<Button>();
  if (!b || !b->pressed()) return tint;
  Color p = b->pressedColor;
  // Alpha is multiplied too, so a pressed colour can also fade the image.
  return {tint.r * p.r, tint.g * p.g, tint.b * p.b, tint.a * p.a};
}

void Image::dumpPart(nlohmann::json& entry) const {
  entry["image"] = {{"sprite", sprite ? nlohmann::json(sprite->name) : nlohmann::json(nullptr)},
                    {"color", colorJson(tint)},
                    {"fillAmount", fillAmount_}};
}

// ---- Button ----

void Button::click() {
  // A binding may change the list (a scene load, a rebinding): walk a copy.
  std::vector<Binding> bindings = onClick;
  for (const Binding& b : bindings) b.invoke();
}

void Button::onPointerDown() {
  // A press on a non-interactable button is not recorded, so making it interactable mid-press does
  // not make it look pressed.
  pressed_ = interactable;
}
void Button::onPointerUp() {
  pressed_ = false;
}
void Button::onTap() {
  if (interactable) click();
}
void Button::onDisable() {
  // A button disabled while held must not come back looking pressed.
  pressed_ = false;
}

void Button::dumpPart(nlohmann::json& entry) const {
  nlohmann::json clicks = nlohmann::json::array();
  for (const Binding& b : onClick) clicks.push_back(b.describe());
  entry["button"] = {{"interactable", interactable}, {"onClick", std::move(clicks)}};
}

// ---- Text ----

void Text::dumpPart(nlohmann::json& entry) const {
  entry["text"] = {{"text", text}, {"color", colorJson(tint)}};
}

}  // namespace gc
