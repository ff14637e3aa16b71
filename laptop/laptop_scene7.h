// Laptop stage 6, "LaptopScene7", the last of the laptop path: a new colour painted over
// the laptop and a wallpaper for its screen, then Done and the end screen.
//
// LaptopScene7 (on "LaptopScene7") runs the stage. A colour button (PaintBtn 1..3) sends
// the brush "PaintBrushD" in, dipped in that colour; LaptopScene7Drag moves it, and every
// second drag frame of a moving brush over the laptop fades "Laptop" (the old look) by
// 0.01, revealing "Laptop2" (the new colour) under it. Once faded out, "Laptop" takes the
// new colour. A wallpaper button (ScreenDecoButtonPress 1..3) shows that wallpaper on
// "Wallpaper" at once. With a colour painted and a wallpaper chosen, the Done button
// shows; Done stores "Select" and brings the end screen (Home, Replay, Rate).
//
// The sprites are loaded by path, numbered 1..3: the laptop in each colour
// ("LaptopProcess/Scene6/laptop colors/" + n), the brush dipped in it
// ("LaptopProcess/Scene6/" + n) and the wallpapers ("LaptopProcess/Scene6/wallpprs/" + n).
// Which button is disabled follows the shown sprite's name ("1", "2", "3").
//
// A second way of painting, switched on by brushComplete in the scene: a PaintMask on the
// laptop counts painted pixels into PaintCounter and calls PaintCheking, which fills the
// bar ("FillingBar", full at 500 pixels); a full bar while the finger is held ends the
// brush "PaintBrush".
#pragma once

#include "stage/progress_counters.h"
#include "stage/stage_controller.h"
#include "stage/tool_drag.h"

namespace gc {

// The painted pixels, counted in any scene (its route is added with its types).
inline ClassValue<int> PaintCounter{"LaptopScene7.PaintCounter", 0};

class LaptopScene7 : public StageController, public PaintProgressListener {
 public:
  SceneObject* Paints = nullptr;
  SceneObject* ScreenDecoBtns = nullptr;
  static inline ClassValue<int>& PaintCounter = gc::PaintCounter;
  bool brushComplete = false;
  int totalTime = 0;
  SceneObject* FillinObject = nullptr;
  SceneObject* DoneBtn = nullptr;
  bool Deco1 = false;
  bool Deco2 = false;
  bool DecoAll = false;
  bool DoneShow = false;
  SceneObject* SettingBtn = nullptr;
  SceneObject* HomeBtn = nullptr;
  SceneObject* ReplayBtn = nullptr;
  SceneObject* RateBtn = nullptr;
  int LaptopColor = 0;

  void PaintBtn(int PaintNum);
  void PaintBrushBack();
  void ScreenDecoButtonPress(int WallpaperNum);
  void PaintCheking() override;
  void DoneButton();

  void onUpdate() override;

 protected:
  void stageStart() override;

 private:
  struct Box {
    Vec2 size{1, 1}, offset;
  };
  Box brushBox;  // the brush's collider as the scene gives it
};

class LaptopScene7Drag : public ToolDrag {
 public:
  Vec3 myPos;
  int flag1 = 0;
  int flag2 = 0;

 protected:
  std::span<const ToolRow> tools() const override;
  void beforeMove(const ToolRow& row) override;
  void reached(const ToolRow& row, size_t target) override;
};

void registerLaptopScene7Types(TypeRegistry& registry);

}  // namespace gc
