/*
 * Tests the command line parser through its public results: the options a good line sets, the
 * error a bad line gives, and the agreement between the help text and the option names. The first
 * two tests are tables of whole lines, which words() cuts into the argument list that
 * parseCommandLine() takes. A new option needs a row in the tables and a line in the help text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"

using namespace gc::app;

namespace {

// Cuts at spaces and drops empty pieces, so "" gives no arguments at all and double spaces do no
// harm. It knows no quotes, so a value in these tables cannot hold a space.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < line.size()) {
    size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    if (end > at) out.push_back(line.substr(at, end - at));
    // After the last word this is one past the end of the line, which still ends the loop.
    at = end + 1;
  }
  return out;
}

}  // namespace

TEST(CommandLine, GoodLinesGiveTheirOptions) {
  struct Case {
    const char* line;
    std::function<void(const Options&)> check;
  };
  // The rows cover both spellings, "--seed 7" and "--seed=7", and a lone "-" taken as a value.
  // When an option is repeated the last one stands: a.txt then b.txt leaves b.txt.
  const Case cases[] = {
      {"",
       [](const Options& o) {
         EXPECT_FALSE(o.headless);
         EXPECT_EQ(o.scene, "");
         // These are tests for presence, not for value: a frame count of 0 that was given must
         // differ from none given, as the "--demo --frames 0" row checks.
         EXPECT_FALSE(o.dt || o.seed || o.seconds || o.frames);
         EXPECT_EQ(o.screenWidth, 0);
       }},
      {"--headless --scene MainMenu --dt 0.02 --seed 7 --frames 10 --screen 1280x720",
       [](const Options& o) {
         EXPECT_TRUE(o.headless);
         EXPECT_EQ(o.scene, "MainMenu");
         EXPECT_FLOAT_EQ(*o.dt, 0.02f);
         EXPECT_EQ(*o.seed, 7u);
         EXPECT_EQ(*o.frames, 10);
         EXPECT_EQ(o.screenWidth, 1280);
         EXPECT_EQ(o.screenHeight, 720);
       }},
      {"--seconds=2.5 --seed=18446744073709551615 --log - --dump out.json",
       [](const Options& o) {
         EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
         // The largest 64-bit unsigned value, 2^64 - 1. Reading it through a signed integer or a
         // double would lose it.
         EXPECT_EQ(*o.seed, 18446744073709551615u);
         EXPECT_EQ(o.logFile, "-");
         EXPECT_EQ(o.dumpFile, "out.json");
       }},
      {"--autoplay laptop --prefs /tmp/p --offline --ads none --data /opt/gc --verbose",
       [](const Options& o) {
         EXPECT_EQ(o.autoplay, "laptop");
         EXPECT_EQ(o.prefsDir, "/tmp/p");
         EXPECT_TRUE(o.offline);
         EXPECT_EQ(o.ads, "none");
         EXPECT_EQ(o.dataDir, "/opt/gc");
         EXPECT_TRUE(o.verbose);
       }},
      {"--scenario a.txt --scenario b.txt", [](const Options& o) { EXPECT_EQ(o.scenarioFile, "b.txt"); }},
      {"--demo --frames 0", [](const Options& o) { EXPECT_TRUE(o.demo && *o.frames == 0); }},
      {"--help", [](const Options& o) { EXPECT_TRUE(o.help); }},
      {"-h", [](const Options& o) { EXPECT_TRUE(o.help); }},
      {"--version", [](const Options& o) { EXPECT_TRUE(o.version); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.line);
    CommandLine cl = parseCommandLine(words(c.line));
    // Checked before the options, so a refused line shows its message next to the failed option
    // checks.
    EXPECT_EQ(cl.error, "");
    c.check(cl.options);
  }
}

TEST(CommandLine, BadLinesSayWhatIsWrong) {
  struct Case {
    std::string line;
    std::string error;
  };
  // A long argument is quoted by its first 48 characters and its full size: "--" and 100000
  // letters show the dashes, 46 letters and "(100002 bytes)". A value that is missing, empty or
  // followed by another option gives the same "needs a value" error.
  const Case cases[] = {
      {"--frobnicate", "unknown option --frobnicate"},
      {"MainMenu", "unexpected argument \"MainMenu\""},
      {"--scene", "--scene needs a value"},
      {"--scene --headless", "--scene needs a value"},
      {"--scene=", "--scene needs a value"},
      {"--headless=yes", "--headless takes no value"},
      {"--dt 0", "--dt 0: expected a frame time"},
      {"--dt fast", "--dt fast: expected a frame time"},
      {"--dt 2", "--dt 2: expected a frame time"},
      {"--dt 1e-50", "--dt 1e-50: expected a frame time"},  // 0 as a float: a run without end
      {"--dt 0.00001", "--dt 0.00001: expected a frame time"},
      {"--seconds 1e999", "--seconds 1e999: expected seconds"},
      {"--seed " + std::string(100000, '9'),
       "--seed " + std::string(48, '9') + "... (100000 bytes): expected a whole number"},
      {"--" + std::string(100000, 'x'), "unknown option --" + std::string(46, 'x') + "... (100002 bytes)"},
      {"--seed -1", "--seed -1: expected a whole number"},
      {"--seconds -3", "--seconds -3: expected seconds"},
      {"--seconds inf", "--seconds inf: expected seconds"},
      {"--frames 1.5", "--frames 1.5: expected a whole number"},
      {"--screen 1920", "--screen 1920: expected WIDTHxHEIGHT"},
      {"--screen 0x100", "--screen 0x100: expected WIDTHxHEIGHT"},
      {"--screen 800x600x2", "--screen 800x600x2: expected WIDTHxHEIGHT"},
      {"--ads banner", "--ads banner: expected house or none"},
      {"--scenario a.txt --autoplay b", "--scenario and --autoplay do not go together"},
      {"--demo --autoplay b", "--demo plays its own scenarios"},
      {"--demo --scene MainMenu", "--demo starts each scenario in the scene"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.line);
    // rfind from position 0 is a starts-with test, so a row may give just the beginning of a
    // longer message.
    EXPECT_EQ(parseCommandLine(words(c.line)).error.rfind(c.error, 0), 0u)
        << "got: " << parseCommandLine(words(c.line)).error;
  }
}

TEST(CommandLine, HelpListsEveryOptionTheParserTakesAndNoOther) {
  const std::string help = helpText();
  const std::vector<std::string> taken = optionNames();
  // The two spaces before the name and the space or comma after it make the match exact: a line
  // for "--scenario" cannot stand in for a missing "--scene".
  for (const std::string& name : taken)
    EXPECT_TRUE(help.find("  " + name + " ") != std::string::npos ||
                help.find("  " + name + ",") != std::string::npos)
        << name << " is missing from --help";
  // Every "--word" that starts a line of the list is an option the parser knows.
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  --", 0) != 0) continue;
    // The name runs from column 2 to the first space or comma: "  --ads MODE" has its space at 7,
    // so 5 characters are taken, "--ads". With neither present, the length is huge and substr
    // stops at the end of the line.
    std::string name = line.substr(2, line.find_first_of(" ,", 2) - 2);
    EXPECT_NE(std::find(taken.begin(), taken.end(), name), taken.end()) << "--help lists " << name;
  }
}
