// The command line of gadget-clinic: parsing it into Options, the usage line and --help.
//
//   CommandLine cl = parseCommandLine({argv + 1, argv + argc});
//   if (!cl.error.empty()) { fprintf(stderr, "error: %s\n%s\n", cl.error.c_str(), usageLine()); return 2; }
//
// Parsing checks the form of every value (numbers, WxH, house|none) and which options
// go together, but nothing on disk: whether a scene or a scenario exists is known once
// the data folder is. Options take their value as the next argument or after "=".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gc::app {

struct Options {
  bool headless = false;
  std::string scene;              // "": the game's first scene
  std::optional<float> dt;        // fixed frame time; unset: 1/60 headless
  std::optional<uint64_t> seed;   // unset: from the clock
  std::optional<double> seconds;  // stop after this much unscaled game time
  std::optional<int64_t> frames;  // stop after this many frames
  int screenWidth = 0;            // 0: the default (1920 x 1080 headless)
  int screenHeight = 0;
  std::string scenarioFile;  // --scenario
  std::string autoplay;      // --autoplay: a bundled scenario's name
  std::string logFile;       // "-": standard output
  std::string dumpFile;
  std::string prefsDir;
  bool offline = false;
  std::string ads;      // "": the build's default
  std::string dataDir;  // "": data/ next to the program, else the source tree
  bool demo = false;
  int windowWidth = 1280;  // --window WxH
  int windowHeight = 720;
  bool fullscreen = false;
  bool offscreen = false;      // draw through SDL's offscreen driver: no display needed
  std::string screenshotFile;  // --screenshot: the last frame, at exit
  bool verbose = false;
  bool help = false;
  bool version = false;
};

struct CommandLine {
  Options options;
  std::string error;  // empty when the command line is good
};

CommandLine parseCommandLine(const std::vector<std::string>& args);

// Every option the parser takes ("--headless", ...), in its table's order.
std::vector<std::string> optionNames();

// "usage: gadget-clinic [options] ..." on one line.
const char* usageLine();
// The --help text: the usage line and every option.
const char* helpText();

}  // namespace gc::app
