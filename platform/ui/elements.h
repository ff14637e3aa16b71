// The UI elements drawn on a RectTransform (rect.h): images, texts and buttons.
//
//   auto& bar = fillingBar.add<Image>();
//   bar.sprite = findSprite("ui/bar");
//   bar.fillMethod = FillMethod::Horizontal;
//   bar.setFillAmount(0.4f);               // clamped to 0..1; horizontal fills from the left
//
//   auto& next = nextBtn.add<Button>();     // a press released over it fires onClick
//   next.onClick = {...};                   // bindings, usually from the scene file
//   next.interactable = false;              // ignores presses (it still hides what is under it)
//
//   auto& label = meter.add<Text>();
//   label.text = "12.5";
//   label.setColor({1, 0, 0, 1});
//
// Image and Text are Colored, so tweens fade them. A Button receives the pointer events
// of its object like any component: it looks pressed (pressedColor multiplies the
// object's Image, pressedScale scales the element) from the press until the release,
// and fires onClick on a tap (released over the same button) while interactable.
// The renderer draws these; nothing here draws. Left out: sliced sprites, radial and
// vertical fills, rich text, word wrap.
#pragma once

#include <string>
#include <vector>

#include "platform/core/colored.h"
#include "platform/core/component.h"
#include "platform/core/types.h"
#include "platform/data/binding.h"

namespace gc {

struct Sprite;

enum class FillMethod { None, Horizontal };
enum class TextAlign { Left, Center, Right };

class Image : public Component, public Colored {
 public:
  const Sprite* sprite = nullptr;
  Color tint;
  FillMethod fillMethod = FillMethod::None;
  // Whether the image catches the pointer: a press on it goes to its object (or the
  // nearest Button above it) and not to what lies under it.
  bool raycastTarget = true;

  Color color() const override { return tint; }
  void setColor(Color c) override { tint = c; }
  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float amount);
  // The colour to draw with: the tint, times the pressed colour of a pressed Button on
  // the same object.
  Color drawColor() const;

  void dumpPart(nlohmann::json& entry) const override;

 private:
  float fillAmount_ = 1;
};

class Button : public Component {
 public:
  bool interactable = true;
  Color pressedColor{0.8f, 0.8f, 0.8f, 1};
  float pressedScale = 0.95f;
  // The least side, in reference pixels, of the square centred on the element that a
  // press catches: a small icon that a child's finger still hits (0: the element alone).
  float hitSize = 0;
  std::vector<Binding> onClick;

  // Held down on it now (and interactable).
  bool pressed() const { return pressed_ && interactable; }
  // Fires the bindings in order, as a tap does.
  void click();

  void onPointerDown() override;
  void onPointerUp() override;
  void onTap() override;
  void onDisable() override;
  void dumpPart(nlohmann::json& entry) const override;

 private:
  bool pressed_ = false;
};

class Text : public Component, public Colored {
 public:
  std::string text;
  Color tint;
  float size = 36;  // reference pixels
  TextAlign alignment = TextAlign::Left;
  std::string font;  // a font name from the assets; "" is the default font

  Color color() const override { return tint; }
  void setColor(Color c) override { tint = c; }

  void dumpPart(nlohmann::json& entry) const override;
};

// Scene files write the enums as words: "none" / "horizontal", "left" / "center" / "right".
template <>
struct EnumNames<FillMethod> {
  static constexpr const char* values[] = {"none", "horizontal"};
};
template <>
struct EnumNames<TextAlign> {
  static constexpr const char* values[] = {"left", "center", "right"};
};

}  // namespace gc
