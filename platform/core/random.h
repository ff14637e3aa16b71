// The game's one random generator. Seed it for repeatable runs: the same seed gives the
// same numbers on every platform.
#pragma once

#include <cstdint>
#include <random>

namespace gc {

class Random {
 public:
  void seed(uint64_t s) {
    seed_ = s;
    gen_.seed(s);
  }
  uint64_t seedValue() const { return seed_; }
  // An integer in [a, b); a when b <= a.
  int range(int a, int b) {
    if (b <= a) return a;
    // Not std::uniform_int_distribution: its results differ between standard libraries,
    // and a scenario must play the same natively and in the browser.
    uint64_t span = uint64_t(int64_t(b) - a);
    return int(int64_t(a) + int64_t((gen_() >> 8) % span));
  }
  // A real number in [a, b], both ends included.
  float range(float a, float b) {
    if (b <= a) return a;
    uint32_t r = static_cast<uint32_t>(gen_() & 0xFFFFFF);
    return a + (b - a) * (static_cast<float>(r) / float(0xFFFFFF));
  }

 private:
  uint64_t seed_ = 0;
  std::mt19937_64 gen_{0};
};

}  // namespace gc
