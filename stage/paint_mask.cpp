#include "stage/paint_mask.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"
#include "stage/progress_counters.h"

namespace gc {

namespace {

// The scenes whose wiping counts, and the objects that carry their controllers.
constexpr std::string_view kLaptopCleaning = "LaptopScene1";
constexpr std::string_view kPhoneCleaning = "MobileProcessScene1";
constexpr std::string_view kPaintingController = "LaptopScene7";

constexpr int kMinCanvas = 4, kMaxCanvas = 4096;
constexpr const char* kMainTexture = "_MainTex";

// Clamps before the cast, since converting a float too large or too small for uint8_t is
// undefined. The fraction is dropped: 99.9 becomes 99.
uint8_t toByte(float v) {
  return uint8_t(std::clamp(v, 0.0f, 255.0f));
}

}  // namespace

// ---- the brush ----

void PaintMask::computeBrush() {
  assert(brushSize >= 1 && "set the brush with SetBrushSize, which clamps it");
  radius_ = brushSize;
  brushSizeX1_ = brushSize * 2;
  brushSizeXbrushSize_ = brushSize * brushSize;
  brushSizeX4_ = brushSizeXbrushSize_ * 4;
  // The stamp covers dx, dy in -radius..radius-1 with dx² + dy² <= radius²; per row the
  // covered dx run from -reach to min(reach, radius - 1).
  reach_.resize(size_t(radius_) * 2);
  // For brushSize 3 the rows -3 to 2 get the reaches 0, 2, 2, 3, 2, 2: at dy = -2 the rest is 9 -
  // 4 = 5, whose whole root is 2.
  for (int dy = -radius_; dy < radius_; ++dy) {
    int rest = brushSizeXbrushSize_ - dy * dy;
    // A rounded root could be one off, so the two loops below settle on the largest integer whose
    // square is at most rest.
    int reach = int(std::sqrt(double(rest)));
    while ((reach + 1) * (reach + 1) <= rest) ++reach;
    while (reach * reach > rest) --reach;
    reach_[size_t(dy + radius_)] = reach;
  }
  // Together these give alpha / 255 * strength, the share of the way one additive stamp goes:
  // alpha 255 and strength 0.5 give 255 / 510 = 0.5.
  brushAlphaStrengthVal_ = 255.0f / brushAlphaStrength;
  alphaLerpVal_ = float(paintColor.a) / brushAlphaStrengthVal_;
}

// Stamps read the table made by computeBrush, so writing the brushSize field alone does not change
// them. brushSizeDiv4 is how many line points are passed over between stamps: size 10 gives 2, so
// every third point is stamped.
void PaintMask::SetBrushSize(int n) {
  brushSize = std::clamp(n, 1, 999);
  brushSizeDiv4 = hiQualityBrush ? 0 : brushSize / 4;
  computeBrush();
}

void PaintMask::SetPaintColor(Rgba8 color) {
  paintColor = color;
  alphaLerpVal_ = float(paintColor.a) / brushAlphaStrengthVal_;
}

void PaintMask::SetBrushAlphaStrength(float strength) {
  brushAlphaStrength = strength;
  brushAlphaStrengthVal_ = 255.0f / brushAlphaStrength;
  alphaLerpVal_ = float(paintColor.a) / brushAlphaStrengthVal_;
}

// ---- creation ----

void PaintMask::onCreate() {
  renderer_ = object().get<SpriteRenderer>();
  assert(renderer_ && "a PaintMask paints its object's SpriteRenderer");
  assert(!useLockArea && "lock areas are not provided");
  computeBrush();
  canvasSizeAdjust = canvasSizeAdjust * (scaleAdjust * float(camera().screenHeight()) / 480.0f);
  makeCanvas();
  ClearImage();
  if (isInitialAlphaZero) {
    std::vector<uint8_t> shown = pixels_;
    for (size_t k = 3; k < shown.size(); k += 4) shown[k] = 0;
    texture_->setPixels(shown.data());
    markChanged(0, texHeight_ - 1, 0, texWidth_ - 1);  // the texture differs from the canvas everywhere
  }
}

void PaintMask::makeCanvas() {
  const Sprite* sprite = renderer_->sprite;
  originalSprite_ = sprite;
  usingClearingImage_ =
      targetTexture == kMainTexture && sprite && sprite->texture && sprite->width > 0 && sprite->height > 0;
  if (usingClearingImage_) {
    texWidth_ = sprite->width;
    texHeight_ = sprite->height;
    clearPixels_.resize(size_t(texWidth_) * texHeight_ * 4);
    sprite->texture->getPixels(sprite->x, sprite->y, texWidth_, texHeight_, clearPixels_.data());
    // The canvas changes alpha alone, so it keeps straight colours.
    if (sprite->texture->premultiplied()) unpremultiplyAlpha(clearPixels_.data(), clearPixels_.size() / 4);
  } else {
    if (overrideResolution) {
      auto checked = [this](int v, const char* field) {
        if (v < 0 || v > kMaxCanvas)
          warn("PaintMask on \"" + object().path() + "\": " + field + " " + std::to_string(v) +
               " is outside 0..4096; clamped to 4..4096");
        return std::clamp(v, kMinCanvas, kMaxCanvas);
      };
      texWidth_ = checked(overrideWidth, "overrideWidth");
      texHeight_ = checked(overrideHeight, "overrideHeight");
    } else {
      const Camera& cam = camera();
      texWidth_ = int(resolutionScaler * float(cam.screenWidth()) + canvasSizeAdjust.x);
      texHeight_ = int(resolutionScaler * float(cam.screenHeight()) + canvasSizeAdjust.y);
      texWidth_ = std::clamp(texWidth_, kMinCanvas, kMaxCanvas);
      texHeight_ = std::clamp(texHeight_, kMinCanvas, kMaxCanvas);
    }
    // A blank canvas: what painting brings back is the clear colour.
    clearPixels_.resize(size_t(texWidth_) * texHeight_ * 4);
    for (size_t k = 0; k < clearPixels_.size(); k += 4) {
      clearPixels_[k] = clearColor.r;
      clearPixels_[k + 1] = clearColor.g;
      clearPixels_[k + 2] = clearColor.b;
      clearPixels_[k + 3] = clearColor.a;
    }
  }
  pixels_.resize(clearPixels_.size());
  // Not cleared: ClearImage writes every pixel.
  texture_ = std::make_shared<Texture>(texWidth_, texHeight_, allocatePixels(pixels_.size()), filterMode);

  if (usingClearingImage_) {
    canvasSprite_ = Sprite::ofTexture(texture_, sprite->name, sprite->pixelsPerUnit, sprite->pivot);
    canvasSprite_.path = sprite->path;
    canvasSprite_.worldSize = sprite->size();
  } else {
    // Stretched over the canvas quad when there is one, else over the camera's view.
    float worldHeight = 2 * camera().halfHeight();
    if (auto* quad = object().get<QuadCollider3D>()) worldHeight = quad->size.y;
    canvasSprite_ = Sprite::ofTexture(texture_, object().name(), float(texHeight_) / worldHeight);
  }
  renderer_->sprite = &canvasSprite_;
  if (alphaOneMaterial) renderer_->material = Material::AlphaOne;
}

// Acts only while the renderer still shows the canvas; a sprite that other code has set since is
// left alone, and so is its material.
void PaintMask::onDestroy() {
  // The renderer may outlive this component: give it its own sprite back.
  if (auto* r = object().get<SpriteRenderer>(); r && r->sprite == &canvasSprite_) {
    r->sprite = originalSprite_;
    r->material = Material::Normal;
  }
}

// Uploads the whole canvas at once, so no changed rows are left waiting. A blank canvas is
// refilled from clearColor as it is now. Undo copies and progress counters are not touched.
void PaintMask::ClearImage() {
  if (usingClearingImage_) {
    std::copy(clearPixels_.begin(), clearPixels_.end(), pixels_.begin());
  } else {
    for (size_t k = 0; k < pixels_.size(); k += 4) {
      pixels_[k] = clearColor.r;
      pixels_[k + 1] = clearColor.g;
      pixels_[k + 2] = clearColor.b;
      pixels_[k + 3] = clearColor.a;
    }
  }
  texture_->setPixels(pixels_.data());
  changedFirst_ = 0;
  changedLast_ = -1;
}

// ---- the frame ----

void PaintMask::onUpdate() {
  // This also holds back the upload below: rows already marked wait until stopTouch is cleared.
  if (stopTouch) return;
  if (enableTouch)
    touchPath();
  else
    pointerPath();
  const Time& time = Engine::current().time;
  // Without realTimeTexUpdate, uploads are spaced by textureUpdateSpeed: at 0.1, one at time 2.0
  // puts the next after 2.1. The flag stays set meanwhile, so the changes of several frames go up
  // together.
  if (textureNeedsUpdate_ && (realTimeTexUpdate || time.time > nextTextureUpdate_)) {
    nextTextureUpdate_ = time.time + textureUpdateSpeed;
    textureNeedsUpdate_ = false;
    UpdateTexture();
  }
}

// Turns a screen position into a canvas pixel: uv (0.5, 0.25) on a 512 x 256 canvas gives (256,
// 64). A uv of 1 lands one past the last pixel, which forEachCovered clips. On a miss pixelPoint
// keeps its value.
bool PaintMask::castRay(Vec2 screen, Vec2& pixelPoint) const {
  Vec2 uv;
  SceneObject* hit = nullptr;
  if (!raycastQuad(screen, paintLayerMask, uv, hit)) return false;
  pixelPoint = {uv.x * float(texWidth_), uv.y * float(texHeight_)};
  return true;
}

// Must run before the stroke's first stamp, so that the undo copy holds the canvas without the
// stroke. uiHidden_ records that the mask itself hid the interface, and endStroke shows it again
// only then.
void PaintMask::beginStroke() {
  if (hideUIWhilePainting && userInterface) {
    userInterface->setActive(false);
    uiHidden_ = true;
  }
  if (undoEnabled) keepUndoCopy();
}

void PaintMask::endStroke() {
  if (!uiHidden_) return;
  uiHidden_ = false;
  if (userInterface) userInterface->setActive(true);
}

// Drawing sends paintColor.a and erasing clearColor.a; from that value stamp chooses between
// restoring the picture's alpha and overwriting it. Colour channels are not used.
void PaintMask::stampAtPoint(Vec2 point) {
  int x = int(point.x), y = int(point.y);
  if (drawMode == DrawMode::Default)
    stamp(x, y, paintColor.a);
  else if (drawMode == DrawMode::Eraser && eraserMode == EraserMode::BackgroundColor)
    stamp(x, y, clearColor.a);
  else
    gameLog("Unknown drawMode");
}

void PaintMask::joinPoints(Vec2 from, Vec2 to) {
  int x0 = int(from.x), y0 = int(from.y), x1 = int(to.x), y1 = int(to.y);
  if (drawMode == DrawMode::Default)
    line(x0, y0, x1, y1, paintColor.a);
  else if (drawMode == DrawMode::Eraser && eraserMode == EraserMode::BackgroundColor)
    line(x0, y0, x1, y1, clearColor.a);
}

void PaintMask::pointerPath() {
  Input& in = input();
  if (undoEnabled && in.keyPressed('u')) Undo();
  // Comes before the interface check, so that a release over a button still brings the hidden
  // interface back.
  if (in.pointerReleased()) endStroke();
  if (in.pointerOverUI() || in.selectedUI()) return;

  bool pressed = in.pointerPressed();
  if (pressed) beginStroke();
  bool hit = false;
  if (in.pointerHeld()) {
    Vec2 screen = in.pointerPosition();
    // Holding the pointer then only switches painting on; the stamp goes where the followed object
    // appears on screen.
    if (isFollowObject && objectToFollow) screen = camera().worldToScreen(objectToFollow->position()).xy();
    Vec2 point;
    if (!castRay(screen, point)) {
      wentOutside_ = true;
      return;
    }
    hit = true;
    pixelUVOld_ = pixelUV_;
    pixelUV_ = point;
    // Coming back onto the canvas starts afresh at the point of return; otherwise a line would
    // cross from where the pointer left.
    if (wentOutside_) {
      pixelUVOld_ = pixelUV_;
      wentOutside_ = false;
    }
    stampAtPoint(pixelUV_);
    textureNeedsUpdate_ = true;
  }
  // A new stroke does not join the last one.
  if (pressed && hit) pixelUVOld_ = pixelUV_;
  // The flag may still be set from an earlier frame whose upload is waiting. Both points are equal
  // by then, so the line is a single point.
  if (connectBrushStokes && textureNeedsUpdate_) {
    joinPoints(pixelUVOld_, pixelUV_);
    pixelUVOld_ = pixelUV_;
    textureNeedsUpdate_ = true;
  }
}

void PaintMask::touchPath() {
  Input& in = input();
  int count = in.touchCount();
  UI& screenUI = ui();
  // One finger on the interface stops painting for every finger in this frame.
  for (int i = 0; i < count; ++i)
    if (screenUI.raycast(in.touch(i).position)) return;
  if (in.selectedUI()) return;

  for (int i = 0; i < count; ++i) {
    const Touch& touch = in.touch(i);
    if (touch.id < 0 || touch.id >= kMaxTouches) continue;
    auto finger = size_t(touch.id);
    bool began = touch.phase == Touch::Phase::Began;
    if (touch.phase == Touch::Phase::Ended) endStroke();
    if (began) beginStroke();
    // A resting finger adds no stamp here, whereas pointerPath stamps in each frame the pointer is
    // held, which matters for additive stamps.
    if (began || touch.phase == Touch::Phase::Moved) {
      Vec2 point;
      if (!castRay(touch.position, point)) {
        wentOutside_ = true;
        return;
      }
      pixelUVs_[finger] = point;
      if (wentOutside_) {
        pixelUVOlds_[finger] = point;
        wentOutside_ = false;
      }
      stampAtPoint(point);
      textureNeedsUpdate_ = true;
    }
    if (began) pixelUVOlds_[finger] = pixelUVs_[finger];
    if (connectBrushStokes && textureNeedsUpdate_) {
      joinPoints(pixelUVOlds_[finger], pixelUVs_[finger]);
      pixelUVOlds_[finger] = pixelUVs_[finger];
      textureNeedsUpdate_ = true;
    }
  }
}

// ---- stamps ----

// Visits the stamp's pixels inside the canvas in the order of the offsets (dy, then dx,
// each rising) and stores what `rule(byteIndex, oldAlpha)` returns as the new alpha.
template <class Rule>
void PaintMask::forEachCovered(int x, int y, Rule rule) {
  int firstRow = INT_MAX, lastRow = -1, firstColumn = INT_MAX, lastColumn = -1;
  for (int dy = -radius_; dy < radius_; ++dy) {
    int py = y + dy;
    if (py < 0 || py >= texHeight_) continue;
    int reach = reach_[size_t(dy + radius_)];
    int from = std::max(-reach, -x);
    int to = std::min({reach, radius_ - 1, texWidth_ - 1 - x});
    if (from > to) continue;
    size_t k = (size_t(py) * size_t(texWidth_) + size_t(x + from)) * 4;
    int left = INT_MAX, right = -1;
    for (int dx = from; dx <= to; ++dx, k += 4) {
      uint8_t old = pixels_[k + 3];
      uint8_t now = rule(k, old);
      if (now != old) {
        pixels_[k + 3] = now;
        left = std::min(left, dx);
        right = dx;
      }
    }
    if (right >= left) {
      firstRow = std::min(firstRow, py);
      lastRow = py;
      firstColumn = std::min(firstColumn, x + left);
      lastColumn = std::max(lastColumn, x + right);
    }
  }
  markChanged(firstRow, lastRow, firstColumn, lastColumn);
}

void PaintMask::stamp(int x, int y, uint8_t paintAlpha) {
  // Makes notify look the controller up anew for this stamp, since a pointer kept from an earlier
  // one could outlive its object.
  listenerName_ = {};
  if (useAdditiveColors) {
    // Moves alpha by the share t towards paintAlpha: from 200 towards 0 with t = 0.5 gives 100.
    // This branch counts no progress.
    float t = alphaLerpVal_;
    forEachCovered(x, y,
                   [&](size_t, uint8_t old) { return toByte(float(old) + t * float(paintAlpha - old)); });
  } else if (paintAlpha == 255) {
    // Alpha 255 brings the picture back: each pixel gets its own alpha from clearPixels_, so parts
    // that were transparent in it stay so.
    forEachCovered(x, y, [&](size_t k, uint8_t old) {
      // An old alpha of exactly 1 makes a pixel count, here and in the branch below. Once another
      // value is stored, further stamps over the pixel do not count it again.
      if (old == 1) countPainted();
      return clearPixels_[k + 3];
    });
  } else {
    forEachCovered(x, y, [&](size_t, uint8_t old) {
      if (old == 1) countWiped();
      return paintAlpha;
    });
  }
}

// Uses paintColor.a whatever drawMode is, and only marks the rows; they reach the texture with the
// next UpdateTexture.
void PaintMask::DrawCircle(int x, int y) {
  stamp(x, y, paintColor.a);
}

void PaintMask::DrawLine(int x0, int y0, int x1, int y1) {
  line(x0, y0, x1, y1, paintColor.a);
}

// Walks between the points one pixel at a time in x or in y, not both at once: (0,0) to (2,1)
// visits (0,0), (1,0), (2,0) and (2,1). The sign and size of err choose the axis.
void PaintMask::line(int x0, int y0, int x1, int y1, uint8_t paintAlpha) {
  int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  int sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
  int err = dx - dy;
  int skip = 0;
  int x = x0, y = y0;
  for (;;) {
    if (hiQualityBrush) {
      stamp(x, y, paintAlpha);
    } else if (++skip > brushSizeDiv4) {
      // With brushSizeDiv4 at 2 this stamps the third, sixth and ninth points. The ends may be
      // passed over; in a stroke, stampAtPoint has stamped them.
      stamp(x, y, paintAlpha);
      skip = 0;
    }
    if (x == x1 && y == y1) break;
    int e = 2 * err;
    if (e > -dy) {
      err -= dy;
      x += sx;
    } else if (e < dx) {
      err += dx;
      y += sy;
    }
  }
}

// ---- the progress hook ----

void PaintMask::countWiped() {
  // Wiping in any other scene counts nothing. The counter rises before the call, so the
  // controller's check can read a total that includes this pixel.
  const std::string& scene = Engine::current().activeSceneName();
  if (scene == kLaptopCleaning) {
    ++LaptopScene1CleanCounter.value;
    notify(kLaptopCleaning, &PaintProgressListener::CleaningCheking);
  } else if (scene == kPhoneCleaning) {
    ++MobileScene1CleanCounter.value;
    notify(kPhoneCleaning, &PaintProgressListener::CleaningCheking);
  }
}

void PaintMask::countPainted() {
  ++PaintCounter.value;
  notify(kPaintingController, &PaintProgressListener::PaintCheking);
}

// The controller is found by name at the first counted pixel of a stamp and called for
// each; objects go only at the end of a frame, so it stays valid for the stamp.
void PaintMask::notify(std::string_view controllerObject, void (PaintProgressListener::*check)()) {
  if (listenerName_ != controllerObject) {
    // Stored even if the search fails, so a stamp with many counted pixels searches the scene
    // once, not once for each pixel.
    listenerName_ = controllerObject;
    SceneObject* o = Engine::current().find(controllerObject);
    listener_ = o ? o->get<PaintProgressListener>() : nullptr;
    if (!listener_ && !warnedNoController_) {
      warnedNoController_ = true;
      warn("PaintMask on \"" + object().path() + "\": no stage controller on \"" +
           std::string(controllerObject) + "\" to hear of the counted pixels");
    }
  }
  if (listener_) (listener_->*check)();
}

// ---- uploads ----

void PaintMask::markChanged(int firstRow, int lastRow, int firstColumn, int lastColumn) {
  if (firstRow > lastRow || firstColumn > lastColumn) return;
  if (changedFirst_ > changedLast_) {
    changedFirst_ = firstRow;
    changedLast_ = lastRow;
    changedLeft_ = firstColumn;
    changedRight_ = lastColumn;
  } else {
    changedFirst_ = std::min(changedFirst_, firstRow);
    changedLast_ = std::max(changedLast_, lastRow);
    changedLeft_ = std::min(changedLeft_, firstColumn);
    changedRight_ = std::max(changedRight_, lastColumn);
  }
}

void PaintMask::UpdateTexture() {
  if (changedFirst_ > changedLast_) return;
  size_t bytes = size_t(changedRight_ - changedLeft_ + 1) * 4;
  for (int y = changedFirst_; y <= changedLast_; ++y)
    std::memcpy(texture_->pixel(changedLeft_, y),
                &pixels_[(size_t(y) * size_t(texWidth_) + changedLeft_) * 4], bytes);
  texture_->markDirty(changedLeft_, changedFirst_, changedRight_, changedLast_);
  changedFirst_ = 0;
  changedLast_ = -1;
}

// ---- undo ----

void PaintMask::keepUndoCopy() {
  if (maxUndoBuffers < 1) return;
  if (undoCopies_.size() != size_t(maxUndoBuffers)) {
    undoCopies_.resize(size_t(maxUndoBuffers));
    undoNewest_ = -1;
    undoCount_ = 0;
  }
  // A full ring overwrites its oldest copy: with three slots, the fourth stroke goes to slot 0 and
  // undoCount_ stays 3.
  undoNewest_ = (undoNewest_ + 1) % maxUndoBuffers;
  undoCopies_[size_t(undoNewest_)] = pixels_;
  undoCount_ = std::min(undoCount_ + 1, maxUndoBuffers);
}

void PaintMask::Undo() {
  if (undoCount_ == 0) return;
  pixels_ = undoCopies_[size_t(undoNewest_)];
  int n = int(undoCopies_.size());
  // Adding n keeps the index from going negative: from slot 0 of 3 it steps to slot 2. n is the
  // ring's real size, as maxUndoBuffers may have changed since the last copy.
  undoNewest_ = (undoNewest_ - 1 + n) % n;
  --undoCount_;
  texture_->setPixels(pixels_.data());
  changedFirst_ = 0;
  changedLast_ = -1;
}

// ---- scene files ----

std::string PaintMask::filterModeName() const {
  return filterMode == TextureFilter::Nearest ? "nearest" : "linear";
}

// makeCanvas hands the filter to the texture it builds, so a name set after creation does not
// reach the canvas.
void PaintMask::setFilterModeName(std::string name) {
  if (name == "nearest")
    filterMode = TextureFilter::Nearest;
  else if (name == "linear")
    filterMode = TextureFilter::Linear;
  else
    throw FieldError("expected \"nearest\" or \"linear\"");
}

void FieldCodec<Rgba8>::read(const nlohmann::json& j, Rgba8& v, LoadContext&) {
  Color c = parseColor(j);
  // Rounds to the nearest step: 0.5 gives 127.5, stored as 128.
  auto byte = [](float f) { return uint8_t(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
  v = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

nlohmann::json FieldCodec<Rgba8>::write(Rgba8 v) {
  char text[10];
  std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", v.r, v.g, v.b, v.a);
  return text;
}

// Turns settings the painter cannot carry out into an error that names the field. onCreate's
// asserts cover only some of them and are gone when NDEBUG is defined.
void validatePaintMask(PaintMask& m) {
  if (m.drawMode != PaintMask::DrawMode::Default && m.drawMode != PaintMask::DrawMode::Eraser)
    throw FieldError(std::string("drawMode \"") + EnumNames<PaintMask::DrawMode>::values[size_t(m.drawMode)] +
                     "\" is not provided: a PaintMask stamps its circle in \"Default\" or erases with it in "
                     "\"Eraser\" (eraserMode \"BackgroundColor\")");
  if (m.eraserMode == PaintMask::EraserMode::Default)
    throw FieldError(
        "eraserMode \"Default\" (erasing with an image) is not provided: use \"BackgroundColor\", which "
        "erases "
        "with clearColor");
  if (m.useLockArea) throw FieldError("useLockArea: lock areas are not provided");
  if (m.targetTexture != kMainTexture)
    throw FieldError("targetTexture \"" + m.targetTexture +
                     "\": only \"_MainTex\" (the sprite) can be painted");
  if (m.brushSize < 1 || m.brushSize > 999) throw FieldError("brushSize: must be 1 to 999 canvas pixels");
  if (m.undoEnabled && m.maxUndoBuffers < 1)
    throw FieldError("maxUndoBuffers: must be at least 1 with undoEnabled");
  if (m.maxUndoBuffers > 30) throw FieldError("maxUndoBuffers: at most 30 (each is a copy of the canvas)");
  if (m.isFollowObject && !m.objectToFollow) throw FieldError("isFollowObject needs objectToFollow");
  if (m.hideUIWhilePainting && !m.userInterface) throw FieldError("hideUIWhilePainting needs userInterface");
  if (!m.object().get<SpriteRenderer>())
    throw FieldError("needs a SpriteRenderer on its object: that is the canvas it paints");
}

// onCreate does not derive brushSizeDiv4, so a value from the scene file holds until SetBrushSize
// replaces it.
void registerPaintMaskTypes(TypeRegistry& r) {
  r.add<PaintMask>("PaintMask")
      .property<bool>("enabled", &PaintMask::enabled, &PaintMask::setEnabled)
      .field("enableTouch", &PaintMask::enableTouch)
      .field("stopTouch", &PaintMask::stopTouch)
      .field("paintLayerMask", &PaintMask::paintLayerMask)
      .field("connectBrushStokes", &PaintMask::connectBrushStokes)
      .field("paintColor", &PaintMask::paintColor)
      .field("brushSize", &PaintMask::brushSize)
      .field("hiQualityBrush", &PaintMask::hiQualityBrush)
      .field("brushSizeDiv4", &PaintMask::brushSizeDiv4)
      .field("realTimeTexUpdate", &PaintMask::realTimeTexUpdate)
      .field("textureUpdateSpeed", &PaintMask::textureUpdateSpeed)
      .field("useAdditiveColors", &PaintMask::useAdditiveColors)
      .field("brushAlphaStrength", &PaintMask::brushAlphaStrength)
      .field("isInitialAlphaZero", &PaintMask::isInitialAlphaZero)
      .field("drawMode", &PaintMask::drawMode)
      .field("eraserMode", &PaintMask::eraserMode)
      .field("useLockArea", &PaintMask::useLockArea)
      .field("clearColor", &PaintMask::clearColor)
      .field("targetTexture", &PaintMask::targetTexture)
      .property<std::string>("filterMode", &PaintMask::filterModeName, &PaintMask::setFilterModeName)
      .field("resolutionScaler", &PaintMask::resolutionScaler)
      .field("canvasSizeAdjust", &PaintMask::canvasSizeAdjust)
      .field("overrideResolution", &PaintMask::overrideResolution)
      .field("overrideWidth", &PaintMask::overrideWidth)
      .field("overrideHeight", &PaintMask::overrideHeight)
      .field("scaleAdjust", &PaintMask::scaleAdjust)
      .field("isFollowObject", &PaintMask::isFollowObject)
      .field("objectToFollow", &PaintMask::objectToFollow)
      .field("undoEnabled", &PaintMask::undoEnabled)
      .field("maxUndoBuffers", &PaintMask::maxUndoBuffers)
      .field("hideUIWhilePainting", &PaintMask::hideUIWhilePainting)
      .field("userInterface", &PaintMask::userInterface)
      .field("alphaOneMaterial", &PaintMask::alphaOneMaterial)
      .validate(validatePaintMask)
      .op("SetBrushSize", &PaintMask::SetBrushSize)
      .op("ClearImage", &PaintMask::ClearImage)
      .op("Undo", &PaintMask::Undo);
}

}  // namespace gc
