// How a PaintMask's counted pixels reach the stage that counts them.
//
// A pixel counted by a mask (see paint_mask.h: wiped, or painted) follows a route: the
// scene in which it counts, the class-level counter it adds 1 to, and the object whose
// PaintProgressListener is then called (CleaningCheking for a wiped pixel, PaintCheking
// for a painted one). A stage that counts pixels adds its own route where it registers
// its types, and holds its own counter:
//
//   inline ClassValue<int> LaptopScene1CleanCounter{"LaptopScene1.LaptopScene1CleanCounter", 0};
//   addProgressRoute({Counted::Wiped, "LaptopScene1", &LaptopScene1CleanCounter, "LaptopScene1"});
//
//   class LaptopScene1 : public StageController, public PaintProgressListener {
//     void CleaningCheking() override;   // reads LaptopScene1CleanCounter
//   };
//
// A wiped pixel counts only in a scene that has a route for wiping; a painted one in the
// scene of its route or, with a route of no scene, in any scene. Where nothing counts,
// the pixel still changes. The checking operations run once per counted pixel, hundreds
// of times in one stamp: keep them free of allocation and scene scans.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/statics.h"

namespace gc {

enum class Counted : uint8_t { Wiped, Painted };

struct ProgressRoute {
  Counted counted = Counted::Wiped;
  // The scene in which it counts; empty: any. Both names must outlive the program (a
  // literal).
  std::string_view scene;
  ClassValue<int>* counter = nullptr;
  std::string_view listener;  // the object carrying the PaintProgressListener
};

// Adds a route, or replaces the one of the same kind and scene.
void addProgressRoute(const ProgressRoute& route);
// The route for a pixel of that kind counted in that scene (one of its own before one of
// any scene), or null.
const ProgressRoute* progressRoute(Counted counted, std::string_view scene);

class PaintProgressListener {
 public:
  // A wiped pixel was counted (cleaning stages).
  virtual void CleaningCheking() {}
  // A painted pixel was counted (painting stage).
  virtual void PaintCheking() {}

 protected:
  ~PaintProgressListener() = default;
};

}  // namespace gc
