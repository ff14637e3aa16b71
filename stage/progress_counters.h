// The counters and the listener through which a PaintMask reports wiped and painted
// pixels to the stage controllers of the cleaning and painting stages.
//
// PaintMask counts a pixel by adding 1 to one of these class-level counters and then
// finding the stage's controller object by name and calling its checking operation:
//
//   counted                            counter                   calls            on
//   wiped in "LaptopScene1"            LaptopScene1CleanCounter  CleaningCheking  "LaptopScene1"
//   wiped in "MobileProcessScene1"     MobileScene1CleanCounter  CleaningCheking  "MobileProcessScene1"
//   painted (paint alpha 255), any     PaintCounter              PaintCheking     "LaptopScene7"
//
// A stage controller takes part by deriving from PaintProgressListener as well as from
// its own base, and overriding the operation it needs:
//
//   class LaptopScene1 : public StageController, public PaintProgressListener {
//     void CleaningCheking() override;   // reads LaptopScene1CleanCounter
//   };
//
// and may name the counter as its own: `static inline ClassValue<int>& LaptopScene1CleanCounter
// = gc::LaptopScene1CleanCounter;`. The checking operations run once per counted pixel,
// hundreds of times in one stamp: keep them free of allocation and scene scans.
// The paint mask itself depends only on this header, not on the stages.
#pragma once

#include "platform/core/statics.h"

namespace gc {

inline ClassValue<int> LaptopScene1CleanCounter{"LaptopScene1.LaptopScene1CleanCounter", 0};
inline ClassValue<int> MobileScene1CleanCounter{"MobileScene1.MobileScene1CleanCounter", 0};
inline ClassValue<int> PaintCounter{"LaptopScene7.PaintCounter", 0};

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
