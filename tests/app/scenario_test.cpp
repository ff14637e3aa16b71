#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/scenario.h"
#include "platform/physics/collider.h"
#include "platform/ui/elements.h"
#include "platform/ui/rect.h"
#include "tests/app/fixture.h"
#include "tests/support/test_engine.h"

using namespace gc;
using namespace gc::app;
using test::Greeter;
using test::InputProbe;

namespace {

// With this step half a second is 30 frames, the basis of the frame counts below.
constexpr float kDt = 1.0f / 60;

struct Played {
  ScenarioRunner::State state;
  int frames;  // frames stepped while the scenario ran
  std::string error;
};

// The runner steps first, so it can set input or end before the engine's next frame. A command
// that finishes at once costs no frame: a script with nothing else in it gives 0.
Played play(test::TestEngine& t, std::string_view text, float dt = kDt) {
  ScenarioRunner runner(parseScenario(text, "t.txt"), t.engine, dt);
  int frames = 0;
  // The limit turns a script that never ends into a failed check of the state, not a test that
  // hangs.
  while (runner.step() == ScenarioRunner::State::Running && frames < 100000) {
    t.engine.step(dt);
    ++frames;
  }
  return {runner.state(), frames, runner.error() ? runner.error()->what() : ""};
}

// Returns an empty string when the text parses, which no row of the error table accepts.
std::string parseError(std::string_view text) {
  try {
    parseScenario(text, "t.txt");
  } catch (const ScenarioError& e) {
    return e.what();
  }
  return "";
}

// A fresh engine for each test or table row. Registering the types again is harmless, since
// registerFixtureTypes() returns when Greeter is already known.
struct Fixture {
  test::TestEngine t;
  Fixture() { test::registerFixtureTypes(); }
  // Call this before play(), so that frames[0] is the first frame of the script.
  InputProbe& probe() { return t.scene().create("Probe").add<InputProbe>(); }
};

}  // namespace

TEST(ScenarioParse, BadLinesNameFileLineAndReason) {
  // The parser looks up behaviour types, operations and fields itself, so they must be registered
  // before any text is parsed.
  test::registerFixtureTypes();
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"jump 1 2", "t.txt:1: unknown command \"jump\""},
      {"wiat 1", "t.txt:1: unknown command \"wiat\" (did you mean \"wait\"?)"},
      {"wait", "t.txt:1: missing SECONDS (expected: wait SECONDS)"},
      {"wait -1", "t.txt:1: SECONDS cannot be negative"},
      {"wait soon", "t.txt:1: SECONDS \"soon\" is not a number"},
      {"frames 2.5", "t.txt:1: N must be a whole number"},
      {"# intro\n\nmove 1", "t.txt:3: missing Y"},
      {"down @", "t.txt:1: \"@\" is not an object"},
      {"await Brush", "t.txt:1: await needs an object"},
      {"await @Brush soon", "t.txt:1: TIMEOUT \"soon\" is not a number"},
      {"await-log \"unclosed", "t.txt:1: a quoted text has no closing \""},
      {"up now", "t.txt:1: unexpected \"now\""},
      {"click @A @B", "t.txt:1: unexpected \"@B\""},
      {"circle 0 0 0 1 1", "t.txt:1: the radius must be above 0"},
      {"circle @Screw 1 2", "t.txt:1: missing SECONDS"},
      {"scrub 0 0 1 1 0 2", "t.txt:1: ROWS must be a whole number of 1 or more"},
      {"key space", "t.txt:1: unknown key \"space\""},
      {"invoke Greeter", "t.txt:1: \"Greeter\" is not Type.Operation"},
      {"invoke Greter.Say hi", "t.txt:1: no behaviour type \"Greter\" (did you mean \"Greeter\"?)"},
      {"invoke Greeter.Sya hi", "t.txt:1: Greeter has no operation \"Sya\" (did you mean \"Say\"?)"},
      {"invoke Greeter.Say", "t.txt:1: Greeter.Say takes a text"},
      {"invoke Greeter.Count x", "t.txt:1: argument \"x\" is not a number"},
      {"invoke Greeter.Wake now", "t.txt:1: unexpected \"now\""},
      {"down @Greeter.Targt", "t.txt:1: Greeter has no field \"Targt\" (did you mean \"Target\"?)"},
      {"wait 1\r\nload\r\n", "t.txt:2: missing scene name"},
      // Sizes that would not fit in memory, time or a float.
      {"scrub 0 0 1 1 1000000000000 2", "t.txt:1: ROWS must be a whole number of 1 or more, at most 1000"},
      {"wait 1e12", "t.txt:1: SECONDS \"1e12\" is out of range (at most 86400)"},
      {"move 0 0 1e300", "t.txt:1: SECONDS \"1e300\" is out of range"},
      {"down 1e30 0", "t.txt:1: X \"1e30\" is out of range (at most 1e+06)"},
      {"circle 0 0 1 1e9 1", "t.txt:1: TURNS \"1e9\" is out of range (at most 1000)"},
      {"circle 0 0 1e20 1 1", "t.txt:1: RADIUS \"1e20\" is out of range"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string e = parseError(c.text);
    // Just the start is compared, so "missing Y" need not repeat the usage hint that may follow
    // it.
    EXPECT_EQ(e.rfind(c.error, 0), 0u) << "got: " << e;
  }
}

TEST(ScenarioParse, ReadsEveryCommandWithCommentsAndQuotes) {
  test::registerFixtureTypes();
  Scenario s = parseScenario(R"(# a comment line
wait 0.5   # a comment after a command
await-log "Ads Number #2" 5
await @Lid.Left
down @Greeter.Target
invoke Greeter.Say "two words"
invoke Greeter.Count -4
key u
)",
                             "t.txt");
  ASSERT_EQ(s.steps.size(), 7u);
  EXPECT_EQ(s.steps[0].line, 2);
  EXPECT_EQ(s.steps[0].seconds, 0.5);
  // A # inside quotes is part of the text and starts no comment.
  EXPECT_EQ(s.steps[1].text, "Ads Number #2");
  EXPECT_EQ(s.steps[1].seconds, 5);
  EXPECT_EQ(s.steps[2].ref.name, "Lid.Left");  // not a type: an object name with a dot
  // The script gives no timeout here, so this is the default.
  EXPECT_EQ(s.steps[2].seconds, 30);
  // Greeter is a registered type, so the same dotted form means its field.
  EXPECT_EQ(s.steps[3].point.ref.field->name, "Target");
  EXPECT_EQ(s.steps[4].text, "two words");
  EXPECT_EQ(s.steps[5].intArg, -4);
  EXPECT_EQ(s.steps[6].text, "u");
}

TEST(ScenarioParse, LongWordsAreQuotedShortAndNotSearchedForLikeNames) {
  test::registerFixtureTypes();
  const std::string huge(10 << 20, 'x');
  for (const std::string& text : {huge, "key " + huge, "invoke Greeter." + huge, "click @A " + huge}) {
    size_t steps = closestNameStepsTaken();
    std::string e = parseError(text);
    EXPECT_NE(e.find("xxx...\" (10485760 bytes)"), std::string::npos) << e.substr(0, 200);
    EXPECT_LT(e.size(), 300u) << e.substr(0, 200);
    EXPECT_EQ(closestNameStepsTaken() - steps, 0u) << "a 10 MB word is no slip of the finger";
  }
}

TEST(ScenarioParse, UnreadableFileIsNamed) {
  try {
    loadScenario("no/such/scenario.txt");
    // FAIL() leaves the test at once, while ADD_FAILURE() in the loop below goes on to the next
    // path.
    FAIL();
  } catch (const ScenarioError& e) {
    EXPECT_STREQ(e.what(), "no/such/scenario.txt: cannot read the scenario file");
  }
  // A folder or a FIFO is refused at once, never waited on.
  std::string folder = testing::TempDir() + "gc_scenario_" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  std::string fifo = folder + "/fifo.txt";
  // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
  // here does. A loader that opened it without looking at its kind first would hang this test.
  // mkfifo fails on an existing path, hence the process id in the folder's name.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (auto [path, reason] : {std::pair{folder, "a folder, not a file"}, {fifo, "not a regular file"}}) {
    try {
      loadScenario(path);
      ADD_FAILURE() << path;
    } catch (const ScenarioError& e) {
      EXPECT_EQ(e.what(), path + ": cannot read the scenario file (" + reason + ")");
    }
  }
  std::filesystem::remove_all(folder);
}

TEST(ScenarioRun, EachCommandTakesItsFrames) {
  struct Case {
    const char* text;
    int frames;
    // Rows without a third value use the usual step; the second row shows that waits follow the
    // step, 0.5 s at 0.1 being 5 frames.
    float dt = kDt;
  };
  // Waits join without a lost frame: 30 and 15 make 45. A press and a release take one frame each,
  // so a click takes 2. Load, invoke and dump take none, and quit takes one frame and drops the
  // wait after it.
  const Case cases[] = {
      {"wait 0.5", 30},
      {"wait 0.5", 5, 0.1f},
      {"wait 0.5\nwait 0.25", 45},
      {"wait 0", 0},
      {"frames 7", 7},
      {"frames 0", 0},
      {"down 0 0\nup", 2},
      {"click 1 1", 2},
      {"move 1 1", 1},
      {"move 1 1 0.5", 30},
      {"circle 0 0 1 2 1", 60},
      {"scrub -1 -1 1 1 3 0.5", 30},
      {"key back", 1},
      {"load Test\ninvoke Greeter.Wake\ndump /dev/null", 0},
      {"quit\nwait 5", 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    Fixture f;
    // The invoke row needs an active Greeter; the other rows ignore it.
    f.t.scene().create("G").add<Greeter>();
    Played p = play(f.t, c.text, c.dt);
    EXPECT_EQ(p.state, ScenarioRunner::State::Done) << p.error;
    EXPECT_EQ(p.frames, c.frames);
  }
}

TEST(ScenarioRun, AwaitsEndAsSoonAsTheGameDidIt) {
  Fixture f;
  auto& late = f.t.scene().create("Late");
  late.setActive(false);
  auto& w = f.t.scene().create("Clock").add<test::Waker>();
  w.wake = &late;
  // Late becomes active in the 12th update, and the whole script must end at that count. The three
  // awaits after the first add no frame, because what they wait for has already happened.
  w.afterFrames = 12;
  auto& g = f.t.scene().create("Host").add<Greeter>();
  g.Target = &late;
  // "Host started" is logged in the first frame, before the await-log begins.
  Played p = play(
      f.t, "await @Late\nawait-log \"Clock woke\" 1\nawait-log \"Host started\" 1\nawait @Greeter.Target");
  EXPECT_EQ(p.state, ScenarioRunner::State::Done) << p.error;
  EXPECT_EQ(p.frames, 12);
}

TEST(ScenarioRun, AwaitSceneFollowsALoad) {
  Fixture f;
  // Makes just the scene Next; for another name it returns null.
  f.t.engine.setSceneFactory(
      [](std::string_view name) { return name == "Next" ? std::make_unique<Scene>("Next") : nullptr; });
  // The first await holds at once and load itself takes no frame, so the single frame counted is
  // the one in which the scene changes.
  Played p = play(f.t, "await-scene Test\nload Next\nawait-scene Next 1");
  EXPECT_EQ(p.state, ScenarioRunner::State::Done) << p.error;
  EXPECT_EQ(p.frames, 1);
  EXPECT_EQ(f.t.engine.activeSceneName(), "Next");
}

TEST(ScenarioRun, FailuresNameFileLineAndWhat) {
  struct Case {
    const char* text;
    const char* error;
    int frames;
  };
  // A timeout starts with its own command: 0.1 s of waiting is 6 frames and the 0.5 s timeout 30
  // more, 36 in all. Commands that cannot find their object or write their file fail without
  // taking a frame, so just the frames before them count.
  const Case cases[] = {
      {"wait 0.1\nawait @Nobody 0.5",
       "t.txt:2: await @Nobody 0.5: timed out after 0.5 s: @Nobody is not active", 36},
      {"await-scene Menu 0.25",
       "t.txt:1: await-scene Menu 0.25: timed out after 0.25 s: the scene is \"Test\"", 15},
      {"await-log \"Ads Number 2\" 0.1",
       "t.txt:1: await-log \"Ads Number 2\" 0.1: timed out after 0.1 s: the last log line was \"G started\"",
       6},
      {"frames 2\ndown @Nobody", "t.txt:2: down @Nobody: no object named \"Nobody\" in the loaded scenes", 2},
      {"invoke Greeter.Say hi", "t.txt:1: invoke Greeter.Say hi: no active Greeter in the loaded scenes", 0},
      {"click @Greeter.Target", "t.txt:1: click @Greeter.Target: no active Greeter in the loaded scenes", 0},
      {"screenshot a.png", "t.txt:1: screenshot a.png: this run has no renderer", 0},
      {"dump /no/such/dir/x.json", "t.txt:1: dump /no/such/dir/x.json: cannot write the dump", 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    Fixture f;
    // The await-log row quotes the last log line, "G started", so something must log it. The
    // invoke and click rows expect no Greeter and must not get one.
    if (std::string(c.text).find("await-log") != std::string::npos) f.t.scene().create("G").add<Greeter>();
    Played p = play(f.t, c.text);
    EXPECT_EQ(p.state, ScenarioRunner::State::Failed);
    EXPECT_EQ(p.error.rfind(c.error, 0), 0u) << "got: " << p.error;
    EXPECT_EQ(p.frames, c.frames);
  }
}

TEST(ScenarioRun, InvokeCallsTheFirstActiveBehaviourOfTheType) {
  Fixture f;
  auto& sleeping = f.t.scene().create("Sleeping");
  sleeping.add<Greeter>();
  // Both wrong choices are created before the right one: a Greeter on an inactive object, then a
  // disabled one on an active object. Taking the first of the type without checking either would
  // fail.
  sleeping.setActive(false);
  auto& off = f.t.scene().create("Off").add<Greeter>();
  off.setEnabled(false);
  f.t.scene().create("Awake").add<Greeter>();
  Played p = play(f.t, "frames 1\ninvoke Greeter.Say \"good morning\"\ninvoke Greeter.Count 3");
  ASSERT_EQ(p.state, ScenarioRunner::State::Done) << p.error;
  const auto& lines = f.t.engine.log.lines();
  // Earlier lines, such as those logged at start, are not part of the check; the two invokes come
  // last.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"Awake says good morning", "Awake counts 3"}));
}

TEST(ScenarioRun, PointerPressesMovesAndReleasesAsOneTouch) {
  Fixture f;
  auto& probe = f.probe();
  auto& lid = f.t.scene().create("Lid");
  lid.setLocalPosition({2, 1, 0});
  auto& hinge = lid.addChild(std::make_unique<SceneObject>("Hinge"));
  // In world space the hinge is at (2, 1 - 1) = (2, 0).
  hinge.setLocalPosition({0, -1, 0});
  f.t.scene().create("Host").add<Greeter>().Target = &hinge;
  Played p = play(f.t, "frames 1\ndown @Lid\nmove @Greeter.Target 0.05\nup\nmove -4 2");
  ASSERT_EQ(p.state, ScenarioRunner::State::Done) << p.error;
  auto& fr = probe.frames;
  // One frame of waiting, one for the press, three for 0.05 s of moving, one for the release and
  // one for the last move.
  ASSERT_EQ(fr.size(), 7u);
  EXPECT_FALSE(fr[0].held);
  EXPECT_TRUE(fr[1].pressed);
  EXPECT_EQ(fr[1].touches, 1);
  // Three steps from (2, 1) to the hinge at (2, 0), held throughout.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(fr[2 + i].held);
    EXPECT_NEAR(fr[2 + i].world.x, 2, 1e-3);
    // The heights are 2/3, 1/3 and 0: the first step already moves, and the last one lands on the
    // target.
    EXPECT_NEAR(fr[2 + i].world.y, 1 - (i + 1) / 3.0f, 1e-3);
  }
  EXPECT_TRUE(fr[5].released);
  EXPECT_NEAR(fr[5].world.y, 0, 1e-3);
  // A move while up hovers.
  EXPECT_FALSE(fr[6].held);
  EXPECT_NEAR(fr[6].world.x, -4, 1e-3);
  EXPECT_NEAR(fr[6].world.y, 2, 1e-3);
}

TEST(ScenarioRun, CircleTurnsAroundItsCentreFromWhereThePointerIs) {
  Fixture f;
  auto& probe = f.probe();
  f.t.scene().create("Screw").setLocalPosition({1, -1, 0});
  // Starts at the right of the screw (angle 0) and makes 1.5 turns the positive way.
  Played p = play(f.t, "down 3 -1\ncircle @Screw 0.5 1.5 1\nup");
  ASSERT_EQ(p.state, ScenarioRunner::State::Done) << p.error;
  // Index 0 is the press, 1 to 60 the circle and 61 the release.
  ASSERT_EQ(probe.frames.size(), 62u);
  float swept = 0, last = 0;
  for (int i = 1; i <= 60; ++i) {
    Vec2 d = probe.frames[size_t(i)].world - Vec2{1, -1};
    EXPECT_TRUE(probe.frames[size_t(i)].held);
    EXPECT_NEAR(d.length(), 0.5f, 1e-3);
    float a = std::atan2(d.y, d.x);
    // atan2 jumps from pi to -pi at the left side. The remainder brings the difference back into
    // that range, so a step across the jump counts as its real 9 degrees.
    if (i > 1) swept += std::remainder(a - last, 2 * 3.14159265f);
    last = a;
  }
  // Sixty frames have 59 differences between them, so the first step, 1.5 turns / 60, is added to
  // reach 1.5 turns, or 3 pi.
  EXPECT_NEAR(swept + 2 * 3.14159265f * 1.5f / 60, 3 * 3.14159265f,
              1e-2);                                  // plus the first step from angle 0
  EXPECT_NEAR(probe.frames[60].world.x, 0.5f, 1e-3);  // half way round: the left side
}

TEST(ScenarioRun, ScrubZigzagsOverTheRectangleInRows) {
  Fixture f;
  auto& probe = f.probe();
  // The press is at the corner where the scrub begins, so the path has no first jump.
  Played p = play(f.t, "down -2 -1\nscrub -2 -1 2 1 3 2\nup");
  ASSERT_EQ(p.state, ScenarioRunner::State::Done) << p.error;
  ASSERT_EQ(probe.frames.size(), 122u);
  float minX = 99, maxX = -99, minY = 99, maxY = -99;
  int onRow[3] = {};  // frames spent on each of the rows y = -1, 0, 1
  for (size_t i = 1; i <= 120; ++i) {
    Vec2 w = probe.frames[i].world;
    EXPECT_TRUE(probe.frames[i].held);
    minX = std::min(minX, w.x), maxX = std::max(maxX, w.x), minY = std::min(minY, w.y),
    maxY = std::max(maxY, w.y);
    // Frames on the climbs between the rows count for no row.
    for (int r = 0; r < 3; ++r) onRow[r] += std::abs(w.y - float(r - 1)) < 1e-3f;
  }
  EXPECT_NEAR(minX, -2, 1e-3);
  EXPECT_NEAR(maxX, 2, 1e-3);
  EXPECT_NEAR(minY, -1, 1e-3);
  EXPECT_NEAR(maxY, 1, 1e-3);
  // At an even speed a row gets 120 * 4 / 14, about 34 frames; 30 leaves room for the ends.
  for (int r = 0; r < 3; ++r) EXPECT_GE(onRow[r], 30) << "row " << r;  // 4 of the path's 14 units each
  // The middle row runs back from right to left; three rows end on the right, at the top.
  EXPECT_GT(probe.frames[50].world.x, probe.frames[60].world.x);
  EXPECT_NEAR(probe.frames[50].world.y, 0, 1e-3);
  EXPECT_NEAR(probe.frames[60].world.y, 0, 1e-3);
  EXPECT_NEAR(probe.frames[120].world.x, 2, 1e-3);
  EXPECT_NEAR(probe.frames[120].world.y, 1, 1e-3);
}

TEST(ScenarioRun, BackKeyIsHeldForOneFrame) {
  Fixture f;
  auto& probe = f.probe();
  Played p = play(f.t, "frames 2\nkey back\nframes 2");
  ASSERT_EQ(p.state, ScenarioRunner::State::Done) << p.error;
  std::vector<bool> back;
  for (auto& fr : probe.frames) back.push_back(fr.back);
  // Two frames pass before the key, so it shows at index 2 and is up again in the next frame.
  EXPECT_EQ(back, (std::vector<bool>{false, false, true, false, false}));
}

TEST(ScenarioRun, DumpWritesTheStateOfThatMoment) {
  Fixture f;
  f.t.scene().create("Lid").add<Greeter>();
  auto file = std::filesystem::temp_directory_path() / "gc_scenario_dump_test.json";
  Played p = play(f.t, "frames 3\ndump " + file.string() + "\nframes 2");
  ASSERT_EQ(p.state, ScenarioRunner::State::Done) << p.error;
  std::ifstream in(file);
  nlohmann::json d = nlohmann::json::parse(in);
  // The script runs 5 frames in all; 3 shows that the dump is written when its line is reached,
  // not at the end.
  EXPECT_EQ(d["frame"], 3);
  EXPECT_EQ(d["scene"], "Test");
  std::filesystem::remove(file);
}

namespace {

// Turns a tap into a log line, which await-log can then wait for.
struct TapLogger : Behaviour {
  void onTap() override { gameLog(object().name() + " tapped"); }
};

}  // namespace

TEST(ScenarioRun, ClicksReachCollidersAndButtonsWhereTheyAre) {
  Fixture f;
  auto& lid = f.t.scene().create("Lid");
  lid.setLocalPosition({-3, 2, 0});
  lid.add<BoxCollider2D>().size = {1, 1};
  lid.add<TapLogger>();
  // A button in the top right corner: its rectangle, not its transform, says where it is.
  auto& host = f.t.scene().create("Host").add<Greeter>();
  auto& btn = f.t.scene().create("HomeBtn");
  auto& rt = btn.add<RectTransform>();
  // Anchors and pivot at (1, 1) tie the button's own top right corner to that of the screen. With
  // the offset of 40 and half its size, 60, its centre lies 100 units in from both edges, and the
  // click has to land there.
  rt.anchorMin = rt.anchorMax = rt.pivot = {1, 1};
  rt.anchoredPosition = {-40, -40};
  rt.size = {120, 120};
  btn.add<Image>();
  // Wires the button to Say("home") on the host, so a click that arrives is logged as "Host says
  // home".
  Binding b;
  b.object = &host.object();
  b.type = types().find("Greeter");
  b.operation = b.type->operation("Say");
  b.text = "home";
  btn.add<Button>().onClick.push_back(b);
  Played p =
      play(f.t, "click @Lid\nawait-log \"Lid tapped\" 0.1\nclick @HomeBtn\nawait-log \"Host says home\" 0.1");
  EXPECT_EQ(p.state, ScenarioRunner::State::Done) << p.error;
  // Two frames for each click and none for the log waits: the tap and the button call are logged
  // by the time the release frame ends.
  EXPECT_EQ(p.frames, 4);
}

TEST(ScenarioRun, PausedFramesCountForTimeoutsButNotForWaits) {
  Fixture f;
  f.t.engine.setPaused(PauseReason::Advertisement, true);
  // Two runners share one paused engine. The timeout drives the loop and the wait is stepped
  // beside it, so both see the same frames.
  ScenarioRunner waiting(parseScenario("wait 0.1", "t.txt"), f.t.engine, kDt);
  ScenarioRunner awaiting(parseScenario("await @Nobody 0.5", "t.txt"), f.t.engine, kDt);
  int frames = 0;
  while (awaiting.step() == ScenarioRunner::State::Running) {
    EXPECT_EQ(waiting.step(), ScenarioRunner::State::Running);
    f.t.engine.step(kDt);
    ++frames;
  }
  // The 0.5 s timeout ends after its usual 30 frames, so a pause cannot hold up a script for good.
  EXPECT_EQ(frames, 30);
  EXPECT_EQ(awaiting.state(), ScenarioRunner::State::Failed);
  f.t.engine.setPaused(PauseReason::Advertisement, false);
  for (frames = 0; waiting.step() == ScenarioRunner::State::Running; ++frames) f.t.engine.step(kDt);
  // The wait still needs its full 0.1 s, 6 frames, so none of the paused frames counted towards
  // it.
  EXPECT_EQ(frames, 6);
}
