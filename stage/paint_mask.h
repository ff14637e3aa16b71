// PaintMask: wipes (or paints back) the alpha of a sprite under the player's finger, and
// counts the pixels it wipes for the cleaning and painting stages.
//
// Put it on an object that shows a sprite and carries a QuadCollider3D of the sprite's
// size (centre pivot), on a layer of its own:
//
//   {"name": "DustCloth", "layer": 8, "components": [
//     {"type": "SpriteRenderer", "sprite": "LaptopProcess/Scene1/dust", "color": [1, 1, 1, 0.85]},
//     {"type": "QuadCollider3D", "size": [6, 3.5]},
//     {"type": "PaintMask", "enabled": false, "paintLayerMask": 256, "paintColor": "#00000000",
//      "brushSize": 24}]}
//
// When created (even while disabled) it copies the sprite's pixels into its canvas and
// shows the canvas texture in place of the sprite; without a sprite the canvas is made
// from the screen size (or the override size) and filled with `clearColor`. While it is
// enabled and the pointer (or, with `enableTouch`, any finger) is held on a canvas of
// `paintLayerMask`, every frame stamps a circle of radius `brushSize` at the hit and joins
// it to the last point with a line of stamps. A stamp changes only alpha bytes:
//   - wiping (paint alpha below 255): a pixel of alpha exactly 1 is counted, then takes
//     the paint alpha, so it counts once;
//   - painting (paint alpha 255): a pixel of alpha exactly 1 is counted, then takes the
//     alpha of the original picture (`clearPixels`), so it may count again;
//   - `useAdditiveColors`: the alpha moves towards the paint alpha; nothing is counted.
// Counting goes through stage/progress_counters.h: a wiped pixel counts only in the scenes
// "LaptopScene1" and "MobileProcessScene1", a painted one in any scene. The controller is
// found by name at a stamp's first counted pixel and called for every one.
//
// The changed rectangle is copied to the canvas texture once per frame (or every
// `textureUpdateSpeed` seconds without `realTimeTexUpdate`); the texture's dirty rows are
// exactly the rows whose alpha changed, and its dirty columns the span of the changed
// pixels in them, so a renderer uploads only that rectangle. With
// `alphaOneMaterial` (the default) the sprite renderer draws the canvas with
// Material::AlphaOne: every pixel of alpha 1 or more shows at the renderer's opacity, so
// dust made of alpha-1 pixels is seen, and a wiped pixel (alpha 0) is gone.
//
// The pointer ray takes the nearest canvas of `paintLayerMask`, which may be another
// object's: give canvases that are enabled together layers of their own. Undo (key "u",
// with `undoEnabled`) keeps the canvas as it was at each press, up to `maxUndoBuffers`,
// and leaves the counters as they are.
//
// Left out: custom brush images, flood fill, patterns, shape lines, erasing with an
// image and lock areas. A scene file that selects one (a `drawMode` other than Default or
// Eraser, `eraserMode` Default, `useLockArea`) is rejected when it loads. Only the
// sprite ("_MainTex") can be painted.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/types.h"
#include "platform/render/sprite.h"

namespace gc {

class SpriteRenderer;
class PaintProgressListener;

// An 8-bit colour of the canvas. Scene files write it like any colour ("#RRGGBBAA", or
// [r, g, b, a] in 0..1, rounded to bytes).
struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(Rgba8, Rgba8) = default;
};

class PaintMask : public Behaviour {
 public:
  enum class DrawMode : uint8_t { Default, CustomBrush, FloodFill, Pattern, ShapeLines, Eraser };
  enum class EraserMode : uint8_t { Default, BackgroundColor };
  static constexpr int kMaxTouches = 20;

  // ---- settings (scene data) ----
  bool enableTouch = false;  // every finger (touch path), else the one pointer
  bool stopTouch = false;    // the frame step does nothing
  int paintLayerMask = 1;    // bit n: layer n
  bool connectBrushStokes = true;
  Rgba8 paintColor{0, 0, 0, 0};  // only its alpha is used
  int brushSize = 24;            // radius in canvas pixels; change it with SetBrushSize
  bool hiQualityBrush = false;   // joining lines stamp at every point
  int brushSizeDiv4 = 6;         // else: line points skipped between two stamps
  bool realTimeTexUpdate = true;
  float textureUpdateSpeed = 0.1f;  // seconds between uploads without realTimeTexUpdate
  bool useAdditiveColors = false;
  float brushAlphaStrength = 0.01f;  // change it with SetBrushAlphaStrength
  bool isInitialAlphaZero = false;   // the canvas shows fully transparent until painted
  DrawMode drawMode = DrawMode::Default;
  EraserMode eraserMode = EraserMode::BackgroundColor;
  bool useLockArea = false;
  Rgba8 clearColor{255, 255, 255, 255};  // blank canvas; the eraser's paint
  std::string targetTexture = "_MainTex";
  TextureFilter filterMode = TextureFilter::Linear;
  float resolutionScaler = 1;  // canvas per screen pixel, without a sprite
  Vec2 canvasSizeAdjust{0, 0};
  bool overrideResolution = false;
  int overrideWidth = 1024, overrideHeight = 768;
  float scaleAdjust = 1;
  bool isFollowObject = false;  // aim at objectToFollow's screen point, not the pointer
  SceneObject* objectToFollow = nullptr;
  bool undoEnabled = false;
  int maxUndoBuffers = 10;
  bool hideUIWhilePainting = false;
  SceneObject* userInterface = nullptr;  // hidden from a press to its release
  bool alphaOneMaterial = true;          // draw the canvas with Material::AlphaOne

  // ---- the brush ----
  // Clamps n to 1..999; brushSizeDiv4 becomes n / 4 (0 with hiQualityBrush).
  void SetBrushSize(int n);
  void SetPaintColor(Rgba8 color);
  void SetBrushAlphaStrength(float strength);
  int brushSizeX1() const { return brushSizeX1_; }
  int brushSizeXbrushSize() const { return brushSizeXbrushSize_; }
  int brushSizeX4() const { return brushSizeX4_; }
  float brushAlphaStrengthVal() const { return brushAlphaStrengthVal_; }
  float alphaLerpVal() const { return alphaLerpVal_; }

  // ---- the canvas ----
  // Back to the original picture (or clearColor), shown at once.
  void ClearImage();
  // One stamp of the brush at canvas pixel (x, y), with the progress hook.
  void DrawCircle(int x, int y);
  // Stamps along the line from (x0, y0) to (x1, y1), both ends included.
  void DrawLine(int x0, int y0, int x1, int y1);
  // Restores the canvas kept at the last press (undoEnabled), shown at once.
  void Undo();
  // Copies the rectangle changed since the last upload into the canvas texture.
  void UpdateTexture();

  int texWidth() const { return texWidth_; }
  int texHeight() const { return texHeight_; }
  // RGBA, rows from the bottom; pixel (x, y) at (y * texWidth + x) * 4.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  uint8_t alphaAt(int x, int y) const { return pixels_[(size_t(y) * texWidth_ + x) * 4 + 3]; }
  bool usingClearingImage() const { return usingClearingImage_; }
  // The texture the object shows (null before creation).
  Texture* canvas() const { return texture_.get(); }
  bool textureNeedsUpdate() const { return textureNeedsUpdate_; }
  int undoCount() const { return undoCount_; }

  // filterMode in scene files: "nearest" or "linear".
  std::string filterModeName() const;
  void setFilterModeName(std::string name);

  void onCreate() override;
  void onUpdate() override;
  void onDestroy() override;

 private:
  void computeBrush();
  void makeCanvas();
  template <class Rule>
  void forEachCovered(int x, int y, Rule rule);
  void stamp(int x, int y, uint8_t paintAlpha);
  void line(int x0, int y0, int x1, int y1, uint8_t paintAlpha);
  void stampAtPoint(Vec2 uv);
  void joinPoints(Vec2 from, Vec2 to);
  bool castRay(Vec2 screen, Vec2& pixelPoint) const;
  void beginStroke();
  void endStroke();
  void pointerPath();
  void touchPath();
  void countWiped();
  void countPainted();
  void notify(std::string_view controllerObject, void (PaintProgressListener::*check)());
  void markChanged(int firstRow, int lastRow, int firstColumn, int lastColumn);
  void keepUndoCopy();

  // Brush.
  int radius_ = 0;
  int brushSizeX1_ = 0, brushSizeXbrushSize_ = 0, brushSizeX4_ = 0;
  float brushAlphaStrengthVal_ = 0, alphaLerpVal_ = 0;
  std::vector<int> reach_;  // per row of the stamp, from dy = -radius: the largest |dx| inside

  // Canvas.
  SpriteRenderer* renderer_ = nullptr;
  const Sprite* originalSprite_ = nullptr;
  Sprite canvasSprite_;
  std::shared_ptr<Texture> texture_;
  int texWidth_ = 0, texHeight_ = 0;
  std::vector<uint8_t> pixels_, clearPixels_;
  bool usingClearingImage_ = false;
  // The rectangle of pixels_ that differs from the texture: rows, and columns.
  int changedFirst_ = 0, changedLast_ = -1, changedLeft_ = 0, changedRight_ = -1;
  bool textureNeedsUpdate_ = false;
  double nextTextureUpdate_ = 0;

  // Strokes.
  Vec2 pixelUV_, pixelUVOld_;
  bool wentOutside_ = false;
  std::array<Vec2, kMaxTouches> pixelUVs_{}, pixelUVOlds_{};
  bool uiHidden_ = false;
  std::string_view listenerName_;  // the controller found for the stamp being made
  PaintProgressListener* listener_ = nullptr;
  bool warnedNoController_ = false;

  // Undo: a ring of canvas copies, the newest at undoNewest_.
  std::vector<std::vector<uint8_t>> undoCopies_;
  int undoNewest_ = -1, undoCount_ = 0;
};

// Scene-file checks: modes that are not provided, and what the component needs.
void validatePaintMask(PaintMask& mask);
void registerPaintMaskTypes(TypeRegistry& registry);

template <>
struct FieldCodec<Rgba8> {
  static void read(const nlohmann::json& j, Rgba8& v, LoadContext& ctx);
  static nlohmann::json write(Rgba8 v);
};
template <>
struct EnumNames<PaintMask::DrawMode> {
  static constexpr const char* values[] = {"Default", "CustomBrush", "FloodFill",
                                           "Pattern", "ShapeLines",  "Eraser"};
};
template <>
struct EnumNames<PaintMask::EraserMode> {
  static constexpr const char* values[] = {"Default", "BackgroundColor"};
};

}  // namespace gc
