// Runs the built program as a person or a script would, and checks exit status and output.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// Relative paths, so the tests must run from the folder that holds tests/.
const std::string kData = "--data tests/app/fixtures/data";
const std::string kOther = "--data tests/app/fixtures/other";

// A status of -1 means the command did not exit normally, which no expected status matches.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The process id keeps test processes that run at the same time apart. Within one process a name
// is used again, so one run must end before the next begins.
fs::path tempFile(const std::string& name) {
  return fs::temp_directory_path() / ("gc_program_test_" + std::to_string(getpid()) + "_" + name);
}

// `prefix` goes before the program (for example "timeout -s INT 0.5").
Outcome run(const std::string& args, const std::string& prefix = "") {
  fs::path out = tempFile("out"), err = tempFile("err");
  // The shell splits this line and nothing in it is quoted, so no argument or path may hold a
  // space. Output goes to files because std::system returns only a status.
  std::string cmd = prefix + " " + GC_PROGRAM + " " + args + " >" + out.string() + " 2>" + err.string();
  int rc = std::system(cmd.c_str());
  Outcome r;
  // std::system returns a wait status that packs the exit code with other bits, so it has to be
  // unpacked before it can be compared with 2, 3 or 4.
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.out = readFile(out);
  r.err = readFile(err);
  fs::remove(out);
  fs::remove(err);
  return r;
}

nlohmann::json runForDump(const std::string& args, int expectStatus = 0) {
  fs::path dump = tempFile("dump.json");
  Outcome r = run(args + " --dump " + dump.string());
  // An EXPECT, because the ASSERT macros need a function that returns void.
  EXPECT_EQ(r.status, expectStatus) << r.err;
  // Without a dump file the result is a null JSON value, so a caller's check fails as an ordinary
  // mismatch and parse() is not given empty text.
  nlohmann::json d = fs::exists(dump) ? nlohmann::json::parse(readFile(dump)) : nlohmann::json();
  fs::remove(dump);
  return d;
}

// The newline that ends the last line adds no empty entry, so the result can be compared with a
// plain list.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

}  // namespace

TEST(Program, ExitStatusSaysWhatWentWrong) {
  struct Case {
    std::string args;
    int status;
    std::string err;  // the start of standard error
  };
  // Status 2 stands for options the program cannot use, a log it cannot write included; 3 for a
  // scenario that cannot be read or played; 4 for scene data that fails to load.
  const Case cases[] = {
      {"--frobnicate", 2, "error: unknown option --frobnicate\nusage: gadget-clinic"},
      {"--headless --frames x", 2, "error: --frames x: expected a whole number"},
      {"--data /no/such/folder", 2, "error: --data /no/such/folder: no such folder"},
      {"--headless " + kData + " --scene Nowhere", 2, "error: --scene Nowhere: no such scene"},
      {"--headless " + kData + " --scene Demo --scenario tests/app/fixtures/fail.txt", 3,
       "error: tests/app/fixtures/fail.txt:2: await @Nobody 0.2: timed out after 0.2 s"},
      {"--headless " + kData + " --scenario tests/app/fixtures/bad.txt", 3,
       "error: tests/app/fixtures/bad.txt:1: unknown command \"jump\""},
      {"--headless " + kData + " --autoplay missing", 3,
       "error: tests/app/fixtures/data/scenarios/missing.txt: cannot read"},
      {"--headless " + kData + " --scenario tests/app/fixtures", 3,
       "error: tests/app/fixtures: cannot read the scenario file (a folder, not a file)"},
      {"--headless --dt 1e-50 --frames 1", 2, "error: --dt 1e-50: expected a frame time"},
      {"--headless --frames 60 --log /dev/full", 2,  // the menu logs in its first second
       "error: --log /dev/full: cannot write to it (No space left on device)"},
      {"--headless " + kOther + " --scene Broken", 4, "error: "},
      {"--headless " + kOther + " --autoplay toBroken", 4, "error: "},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.args);
    Outcome r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    // These rows give no more than "error: ", so the name of the broken file is looked for
    // separately. It must appear whether the scene is opened at the start or by a scenario.
    if (c.status == 4) {
      EXPECT_NE(r.err.find("Broken.json"), std::string::npos) << r.err;
    }
  }
}

TEST(Program, HelpAndVersion) {
  Outcome help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--autoplay NAME"), std::string::npos);
  Outcome version = run("--version");
  EXPECT_EQ(version.status, 0);
  // Compared whole, with its newline, so a script can rely on the exact line.
  EXPECT_EQ(version.out, std::string("gadget-clinic ") + GC_VERSION + "\n");
}

TEST(Program, PlaysAScenarioAfterThePersistentObjectsAndDumpsAtTheEnd) {
  nlohmann::json d = runForDump("--headless " + kData + " --scene Fixture --autoplay reload --seed 5");
  EXPECT_EQ(d["scene"], "Fixture");
  EXPECT_EQ(d["frame"], 1);  // the reload takes one frame; the scenario then ends
  std::vector<std::string> paths;
  for (auto& o : d["objects"])
    paths.push_back(o["scene"].get<std::string>() + ":" + o["path"].get<std::string>());
  // The persistent objects come before those of the scene, and each parent comes before its
  // children. Index 3 below is therefore the lamp.
  EXPECT_EQ(paths, (std::vector<std::string>{"DontDestroyOnLoad:Keeper", "DontDestroyOnLoad:Keeper/loopsound",
                                             "Fixture:Desk", "Fixture:Desk/Lamp", "Fixture:Drawer"}));
  EXPECT_EQ(d["objects"][3]["position"], (nlohmann::json{1, -1, 0}));
  EXPECT_EQ(d["camera"]["screen"], (nlohmann::json{1920, 1080}));
}

TEST(Program, FirstSceneIsTheMenuAndADataFolderWithoutOneIsAnError) {
  EXPECT_EQ(runForDump("--headless --frames 1 " + kOther)["scene"], "MainMenu");
  // Same arguments but for the folder: this one has scenes, but none named MainMenu, and no
  // --scene to choose another.
  Outcome r = run("--headless --frames 1 " + kData);
  EXPECT_EQ(r.status, 4);
  EXPECT_NE(r.err.find("error: no scene \"MainMenu\" in tests/app/fixtures/data/scenes"), std::string::npos)
      << r.err;
}

TEST(Program, StopsAfterFramesOrSecondsOfUnscaledTime) {
  struct Case {
    std::string args;
    int frame;
  };
  // Whichever limit comes first ends the run. One second at 0.1 is 10 frames, half a second at the
  // default step is 30, and 3 frames end before 10 seconds do. In the last row the scenario ends
  // at frame 30, before the limit of 100.
  const Case cases[] = {
      {"--frames 5", 5},
      {"--frames 0", 0},
      {"--seconds 1 --dt 0.1", 10},
      {"--seconds 0.5", 30},
      {"--frames 3 --seconds 10", 3},
      {"--frames 100 --scenario tests/app/fixtures/data/scenarios/pause.txt", 30},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.args);
    nlohmann::json d = runForDump("--headless " + kData + " --scene Demo --screen 800x600 " + c.args);
    EXPECT_EQ(d["frame"], c.frame);
    EXPECT_EQ(d["camera"]["screen"], (nlohmann::json{800, 600}));
  }
}

TEST(Program, InterruptEndsTheRunAtTheEndOfAFrameWithTheDump) {
  fs::path dump = tempFile("interrupted.json");
  // No frame or time limit is given, so the interrupt after one second has to end the run. With
  // --preserve-status, timeout passes on the program's own exit status; otherwise it would report
  // its own code for a command that timed out.
  Outcome r = run("--headless " + kData + " --scene Demo --dump " + dump.string(),
                  "timeout -s INT --preserve-status 1");
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(fs::exists(dump));
  nlohmann::json d = nlohmann::json::parse(readFile(dump));
  // Proves that frames ran before the signal came, not that the program stopped while loading.
  EXPECT_GT(d["frame"].get<int>(), 0);
  EXPECT_EQ(d["scene"], "Demo");
  fs::remove(dump);
}

TEST(Program, DemoPrintsEachScenarioSceneChangeAndLogLine) {
  Outcome r = run(kData + " --demo");
  EXPECT_EQ(r.status, 0) << r.err;
  // The same scene is printed twice in a row, so a line marks each load and not just a change of
  // name.
  EXPECT_EQ(lines(r.out), (std::vector<std::string>{"scenario: reload", "scene: Fixture", "scene: Fixture",
                                                    "scenario: pause", "scene: Demo"}));
}

TEST(Program, BundledDemoRuns) {
  Outcome r = run("--demo");
  EXPECT_EQ(r.status, 0) << r.err;
  auto out = lines(r.out);
  // An ASSERT, since the next check reads the first line.
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0].rfind("scenario: ", 0), 0u);
  int scenes = 0;
  for (auto& l : out) {
    // The exact output is not fixed here, just the three kinds of line, so the bundled scenarios
    // can change without a change to this test.
    bool known = l.rfind("scenario: ", 0) == 0 || l.rfind("scene: ", 0) == 0 || l.rfind("log: ", 0) == 0;
    EXPECT_TRUE(known) << l;
    // The comparison adds 1 for a scene line and 0 for any other.
    scenes += l.rfind("scene: ", 0) == 0;
  }
  EXPECT_GE(scenes, 2);
}
