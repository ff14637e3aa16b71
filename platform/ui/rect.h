// RectTransform: where a screen-space UI element sits. An object is UI when it has one.
//
// The canvas is laid out for a 1920 x 1080 reference screen and scaled with the screen
// height: one reference pixel is screenHeight / 1080 screen pixels, and the canvas is
// screenWidth / scale reference pixels wide (wider screens get more room at the sides).
//
// An element is placed in its parent rectangle: the RectTransform of the nearest
// ancestor that has one, or else the whole canvas.
//   anchorMin, anchorMax  0..1 of the parent rectangle; equal anchors pin the element to
//                         one point (a corner, an edge's middle, the centre); apart, the
//                         element stretches with the parent between them
//   pivot                 0..1 of the element's own rectangle: the point that is placed
//   anchoredPosition      the pivot's offset from the anchor point, reference pixels
//   size                  the element's size, reference pixels; with anchors apart, what
//                         is added to the span between them (0: exactly the span)
//
//   auto& rt = settingsButton.add<RectTransform>();
//   rt.anchorMin = rt.anchorMax = rt.pivot = {1, 1};  // top right corner
//   rt.anchoredPosition = {-40, -40};
//   rt.size = {120, 120};
//
// The object's own transform applies on top of the layout, about the pivot and in
// reference pixels: its position moves the element, its scale and z rotation scale and
// turn it, and children follow. So tweens can move, pulse and wobble UI elements, and
// siblings with the same anchors can be moved onto each other's world positions. Plain
// objects between an element and its UI parent add their transforms the same way.
// A Button on the object that is pressed adds its pressed scale.
//
// Screen points and rectangles are in pixels with the origin at the bottom left, like
// the pointer's. Left out: layout groups, content fitting, masks.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace gc {

constexpr float kReferenceWidth = 1920;
constexpr float kReferenceHeight = 1080;

// An axis-aligned rectangle in screen pixels, origin at the bottom left.
struct PixelRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 size{100, 100};

  // The laid-out size in reference pixels, before the object's scale.
  Vec2 rectSize() const;
  // The four corners on screen: bottom left, bottom right, top right, top left of the
  // element's own rectangle (turned with it).
  void screenCorners(Vec2 out[4]) const;
  // The bounding rectangle of the corners.
  PixelRect screenRect() const;
  // The centre of the element's rectangle on screen.
  Vec2 screenCenter() const;
  // Whether a screen point lies inside the element's (possibly turned) rectangle.
  bool containsScreenPoint(Vec2 p) const;

  void onEnable() override;
  void onDisable() override;
  // "rect": [x, y, width, height] in screen pixels, origin at the top left.
  void dumpPart(nlohmann::json& entry) const override;

 private:
  struct Layout {
    Mat4 toCanvas;  // element space (origin at the pivot) to canvas reference pixels
    Vec2 size;
  };
  Layout layout() const;
  float canvasScale() const;
};

}  // namespace gc
