#include <cstdio>

#include "platform/setup.h"

int main() {
  gc::registerAllTypes();
  gc::Engine engine;
  gc::setupEngine(engine, {});
  std::puts("Gadget Clinic");
  return 0;
}
