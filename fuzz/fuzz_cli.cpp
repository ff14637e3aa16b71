// The command line: the input is the arguments, separated by zero bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/cli.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += char(data[i]);
  }
  gc::app::CommandLine cl = gc::app::parseCommandLine(args);
  // A line that parses gives values in their ranges.
  if (cl.error.empty() && cl.options.dt && !(*cl.options.dt > 0)) __builtin_trap();
  return 0;
}
