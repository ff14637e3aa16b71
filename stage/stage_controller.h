// The stage frame: what every stage controller shares. A stage's controller derives
// from StageController, sits on the scene object named after its stage, and writes only
// its own script:
//
//   class LaptopScene2 : public StageController {
//     void stageStart() override;   // counters, buttons, first sequence
//     ...
//   };
//   LaptopScene2::downArrow(-4.95f, -0.08f);          // point the hint arrow
//   taskCelebration();  finalCelebration();           // a burst and a chime (and a fanfare)
//   StageController::current<LaptopScene2>().Screw1Set();  // from a tool
//
// When the controller starts it hides the banner, turns multi-touch off and hides its
// Next button, then runs stageStart(). The exit operations (NextScene, HomeBtn,
// ReplayBtn, RateBtnPress and the ...Press twins) are bound to the frame's buttons by the
// StageFrame prefab, to the scene's own controller; a stage's file says where its Next
// leads, and a stage whose Next names no scene fails to load. The hint arrow ("Arrow"), the fourteen celebration bursts ("TaskP1" ..
// "TaskP14") and the progress bar ("FillingBar") are found by name; Engine::find is an
// index, so finding them costs no scan and no allocation, also once per counted pixel.
//
// An object that the stage finds by name and that is missing or inactive is a mistake
// in the scene file: named() throws SceneDataError naming the scene and the object.
#pragma once

#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/types.h"

namespace gc {

struct Sprite;

// The active object of that name; a missing one is a scene-data error (SceneDataError).
SceneObject& named(std::string_view name);
// "Screw" + 3: the numbered objects of a stage, without building a string.
SceneObject& named(std::string_view base, int number);
// The tint of the object's first coloured part (sprite, image, text).
void setColor(SceneObject& o, Color c);
Color colorOf(SceneObject& o);
// The sprite at that resource path ("MobileProcess/Scene5/Cover" + 2); a path the art
// does not have is a scene-data error.
const Sprite& spriteByPath(const std::string& path);

class StageController : public Behaviour {
 public:
  // The Next button, hidden when the stage starts (a stage without one leaves it null).
  SceneObject* NextBtn = nullptr;

  // Points the hint arrow at world (pX, pY): the arrow moves there and bobs down and up.
  static void downArrow(float pX, float pY);
  static void downArrow(Vec2 p) { downArrow(p.x, p.y); }
  // Makes the hint arrow transparent; the next downArrow shows it again.
  static void hideArrow();

  // The controller on the scene object of that name.
  template <class T>
  static T& on(std::string_view objectName) {
    SceneObject& o = named(objectName);
    T* controller = o.get<T>();
    if (!controller) missingController(o, typeid(T));
    return *controller;
  }
  // The running stage's controller: the first enabled T on an active object of the
  // active scene, whatever the object is called. For the events of a stage (a tool at
  // its target, a tap), not for every frame: it looks through the scene. A scene
  // without one is a scene-data error.
  template <class T>
  static T& current() {
    T* found = nullptr;
    if (Scene* scene = Engine::current().activeScene())
      scene->forEach([&found](SceneObject& o) {
        if (found || !o.activeInHierarchy()) return;
        if (T* t = o.get<T>(); t && t->enabled()) found = t;
      });
    if (!found) noController(typeid(T));
    return *found;
  }

  // Exits, bound to the end-of-stage buttons. A stage whose Next does more first
  // overrides NextScene, so the inherited binding reaches its own.
  virtual void NextScene(const std::string& NextSceneName);
  void HomeBtn();
  void HomeBtnPress() { HomeBtn(); }
  void ReplayBtn();
  void ReplayBtnPress() { ReplayBtn(); }
  void RateBtnPress();

  void onStart() final;

 protected:
  // The stage's own first steps, after the common ones.
  virtual void stageStart() = 0;

  // A random one of the fourteen bursts and a task chime (never clip 0).
  void taskCelebration();
  // The task celebration and a fanfare (never clip 0); the stage then shows its Next button.
  void finalCelebration();

  // The progress bar's fill, 0..1.
  static void setFill(float amount);
  static float fill();

 private:
  [[noreturn]] static void missingController(SceneObject& o, const std::type_info& type);
  [[noreturn]] static void noController(const std::type_info& type);
};

// The hint arrow's bob: down by 0.2 and back, 0.5 s each way, from where the arrow is
// when the effect starts. downArrow adds it.
class DownArrowEffect : public Behaviour {
 public:
  void onStart() override;
};

// The same bob sideways (0.2 to the right and back); only scene files put it on an arrow,
// and the first downArrow takes it off.
class LeftArrowEffect : public Behaviour {
 public:
  void onStart() override;
};

// Registers the frame's own types: the bases StageController and ToolDrag (for stages to
// take their fields and operations from), the arrow effects and the camera controls.
void registerStageTypes(TypeRegistry& registry);

}  // namespace gc
