/*
 * Turns the argument list into an Options value or a single error text. One table ties each option
 * name to the way its value is stored: a flag member to set, a text member to fill, or a function
 * that checks the value and writes it. parseCommandLine walks the arguments once, looks names up
 * in that table and stops at the first error; when all have been read it checks which options
 * exclude each other. optionNames reads the same table, while the usage and help texts are written
 * out by hand.
 */
#include "app/cli.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "platform/data/reading.h"

namespace gc::app {

namespace {

// A parser returns an error text, or "" when the value is good.
using ValueParser = std::function<std::string(Options&, const std::string&)>;

// One option: a flag, a text value, or a value with its own parser.
struct OptionSpec {
  const char* name;
  // An entry sets one of flag, text or parse. The parser tries them in that order, so an entry
  // without flag and text must have a parse function to call.
  bool Options::*flag = nullptr;
  std::string Options::*text = nullptr;
  ValueParser parse;
  bool takesValue() const { return flag == nullptr; }
};

// Takes the whole string or nothing: "1.5s" fails because strtod stops before the "s". The finite
// check turns away "nan", "inf" and numbers too large for a double, such as "1e999". out may be
// overwritten even when the result is false.
bool parseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(out);
}

// from_chars reports overflow as an error and accepts neither leading blanks nor a "+". For an
// unsigned type it refuses "-" as well, which is how --seed -1 fails without a range check.
template <class Int>
bool parseInt(const std::string& s, Int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

std::string parseDt(Options& o, const std::string& v) {
  double d;
  // At least a tenth of a millisecond: a smaller one would round to 0 as a float, and no
  // run with it would ever end.
  if (!parseDouble(v, d) || d < 1e-4 || d > 1) return "expected a frame time in seconds, from 0.0001 to 1";
  o.dt = float(d);
  return "";
}

std::string parseSeed(Options& o, const std::string& v) {
  uint64_t s;
  if (!parseInt(v, s)) return "expected a whole number, 0 or more";
  o.seed = s;
  return "";
}

std::string parseSeconds(Options& o, const std::string& v) {
  double d;
  if (!parseDouble(v, d) || d < 0) return "expected seconds, 0 or more";
  o.seconds = d;
  return "";
}

std::string parseFrames(Options& o, const std::string& v) {
  int64_t n;
  if (!parseInt(v, n) || n < 0) return "expected a whole number of frames, 0 or more";
  o.frames = n;
  return "";
}

std::string parseScreen(Options& o, const std::string& v) {
  // Splits at the first "x": "1920x1080" gives 1920 and 1080, while "1920x1080x2" fails on
  // "1080x2". The npos test has to come first, since the two halves mean nothing without a
  // separator.
  size_t x = v.find('x');
  int w = 0, h = 0;
  if (x == std::string::npos || !parseInt(v.substr(0, x), w) || !parseInt(v.substr(x + 1), h) || w <= 0 ||
      h <= 0 || w > 16384 || h > 16384)
    return "expected WIDTHxHEIGHT in pixels, like 1920x1080";
  o.screenWidth = w;
  o.screenHeight = h;
  return "";
}

std::string parseWindow(Options& o, const std::string& v) {
  // Parses into a scratch Options, so that the checks of --screen are reused without changing the
  // screen size in o.
  Options probe;
  if (std::string e = parseScreen(probe, v); !e.empty()) return e;
  o.windowWidth = probe.screenWidth;
  o.windowHeight = probe.screenHeight;
  return "";
}

std::string parseAds(Options& o, const std::string& v) {
  if (v != "house" && v != "none") return "expected house or none";
  o.ads = v;
  return "";
}

// Built on the first call and kept until the program ends, so the pointers that findOption returns
// stay valid. The order of the entries is the order optionNames reports.
const std::vector<OptionSpec>& optionTable() {
  static const std::vector<OptionSpec> table = {
      {"--headless", &Options::headless},
      {"--scene", nullptr, &Options::scene},
      {"--dt", nullptr, nullptr, parseDt},
      {"--seed", nullptr, nullptr, parseSeed},
      {"--seconds", nullptr, nullptr, parseSeconds},
      {"--frames", nullptr, nullptr, parseFrames},
      {"--screen", nullptr, nullptr, parseScreen},
      {"--scenario", nullptr, &Options::scenarioFile},
      {"--autoplay", nullptr, &Options::autoplay},
      {"--log", nullptr, &Options::logFile},
      {"--dump", nullptr, &Options::dumpFile},
      {"--prefs", nullptr, &Options::prefsDir},
      {"--offline", &Options::offline},
      {"--ads", nullptr, nullptr, parseAds},
      {"--data", nullptr, &Options::dataDir},
      {"--demo", &Options::demo},
      {"--window", nullptr, nullptr, parseWindow},
      {"--fullscreen", &Options::fullscreen},
      {"--offscreen", &Options::offscreen},
      {"--screenshot", nullptr, &Options::screenshotFile},
      {"--verbose", &Options::verbose},
      {"--help", &Options::help},
      {"--version", &Options::version},
  };
  return table;
}

// Matches the full name only, with no abbreviations; nullptr means that there is no such option.
const OptionSpec* findOption(const std::string& name) {
  for (auto& spec : optionTable())
    if (name == spec.name) return &spec;
  return nullptr;
}

}  // namespace

std::vector<std::string> optionNames() {
  std::vector<std::string> names;
  for (auto& spec : optionTable()) names.push_back(spec.name);
  return names;
}

// On an error the options read so far stay in the result, so a caller must look at error before
// using them. A repeated option overwrites its earlier value.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  Options& o = cl.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The one short option. It is handled before the "--" test below, which would refuse it, and
    // it does not appear in optionNames.
    if (arg == "-h") {
      o.help = true;
      continue;
    }
    // rfind with position 0 looks at the start of the text only, so this is a prefix test.
    if (arg.rfind("--", 0) != 0) {
      cl.error = "unexpected argument " + shortQuote(arg);
      return cl;
    }
    // Only the first "=" splits: "--log=a=b" gives the name "--log" and the value "a=b". Without
    // "=", eq is npos and substr returns the whole argument.
    size_t eq = arg.find('=');
    std::string name = arg.substr(0, eq);
    const OptionSpec* spec = findOption(name);
    if (!spec) {
      cl.error = "unknown option " + shortened(name);
      return cl;
    }
    if (!spec->takesValue()) {
      if (eq != std::string::npos) {
        cl.error = name + " takes no value";
        return cl;
      }
      o.*(spec->flag) = true;
      continue;
    }
    // The next argument serves as the value unless it starts with "--", so "--log -" works and
    // "--scene --dt" reports a missing value. A value that does start with "--" has to be written
    // after "=".
    std::string value;
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
      value = args[++i];
    }
    // Catches a value left out, "--scene=" with nothing behind it, and an empty next argument.
    // Text options rely on this, as an empty string in Options means that the option was not
    // given.
    if (value.empty()) {
      cl.error = name + " needs a value";
      return cl;
    }
    if (spec->text) {
      o.*(spec->text) = value;
    } else if (std::string e = spec->parse(o, value); !e.empty()) {
      cl.error = name + " " + shortened(value) + ": " + e;
      return cl;
    }
  }
  // Runs after the loop because the options may come in any order. The first conflict found is the
  // one reported.
  if (!o.scenarioFile.empty() && !o.autoplay.empty())
    cl.error = "--scenario and --autoplay do not go together";
  else if (o.demo && (!o.scenarioFile.empty() || !o.autoplay.empty()))
    cl.error = "--demo plays its own scenarios; it takes no --scenario or --autoplay";
  else if (o.demo && !o.scene.empty())
    cl.error = "--demo starts each scenario in the scene that scenarios/demo.list gives; it takes no --scene";
  return cl;
}

const char* usageLine() {
  return "usage: gadget-clinic [--headless] [--scene NAME] [--scenario FILE | --autoplay NAME | --demo] "
         "[--seconds S | --frames N] [--dump FILE] [--log FILE] ... (--help lists every option)";
}

// Kept by hand beside optionTable: a new option needs an entry there and a line here. The text
// ends with its own newline, unlike usageLine.
const char* helpText() {
  return R"(usage: gadget-clinic [options]

Gadget Clinic, a one-finger repair game. Without options it opens the game in a
window.

  --headless          no window and no audio device; frames run as fast as they
                      can with a fixed frame time
  --scene NAME        the first scene to load (default: MainMenu)
  --dt SECONDS        fixed frame time (default 1/60 when headless)
  --seed N            the random seed (default: from the clock; --verbose prints it)
  --seconds S         stop after S seconds of unscaled game time
  --frames N          stop after N frames
  --screen WxH        the screen size in pixels (default 1920x1080 headless)
  --window WxH        the window's size (default 1280x720); F11 toggles full screen
  --fullscreen        start in full screen
  --offscreen         draw without a display (SDL's offscreen driver), at a fixed
                      frame time like --headless; for screenshots
  --screenshot FILE   write the last frame to a PNG file at exit (needs a window or
                      --offscreen)
  --scenario FILE     play a scenario file (see the README for the language)
  --autoplay NAME     play the bundled scenario scenarios/NAME.txt
  --demo              headless demo: plays the scenarios of scenarios/demo.list and
                      prints each scene change and each log line
  --log FILE          write the game's log lines to FILE ("-": standard output)
  --dump FILE         write the state dump (JSON) to FILE at exit ("-": standard output)
  --prefs DIR         the settings folder
  --offline           report no network
  --ads house|none    the advertising provider
  --data DIR          the game's data folder (scenes/, scenarios/, built art and sound)
  --verbose           engine diagnostics on standard error
  --help, -h          this text
  --version           the version

Exit status: 0 done, 2 bad usage, 3 a scenario failed, 4 bad scene data.
)";
}

}  // namespace gc::app
