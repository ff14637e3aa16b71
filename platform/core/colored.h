// Anything with a tint that tweens can fade: sprites, UI images, texts.
#pragma once

#include "platform/core/math.h"

namespace gc {

class Colored {
 public:
  virtual ~Colored() = default;
  virtual Color color() const = 0;
  virtual void setColor(Color c) = 0;
};

}  // namespace gc
