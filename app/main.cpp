// gadget-clinic: the game, the headless demo and the test driver. See app/run.h.
#include "app/run.h"

int main(int argc, char** argv) {
  return gc::app::runProgram({argv + 1, argv + argc});
}
