// Scenarios: scripted plays of the game, one command a line, for --scenario, --autoplay,
// the demo and the tests. The README lists the language; a taste of it:
//
//   # Open the laptop and go on.
//   await @Screwdriver 10
//   down @Screwdriver
//   move @Screw1 0.5
//   circle @Screw1 0.6 2 1.5
//   up
//   click @LaptopScene2.NextBtn
//   await-log "Ads Number 2"
//   invoke LoadingScene.NextScene LaptopScene4
//
// Times are seconds of unscaled game time (an await's timeout also counts the frames the
// engine spends paused); points are world units. The pointer is one touch, fed to
// gc::input() in screen pixels through the camera.
//
//   Scenario s = loadScenario("scenarios/demo.txt");        // throws ScenarioError
//   ScenarioRunner runner(std::move(s), engine, 1.0f / 60);
//   while (runner.step() == ScenarioRunner::State::Running) engine.step(1.0f / 60);
//
// The runner is a state machine stepped once before each frame, so any frame loop (the
// headless one, the browser's) can drive it. Parsing checks the form of every line and
// the behaviour types, fields and operations it names; objects and scenes are looked up
// as the play reaches them. Left out: more than one finger, and keys other than back
// and single letters.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/types.h"

namespace gc::app {

// A bad scenario file or a failed step. what() is "file:line: reason" ("file: reason"
// when the file itself is the trouble, at line 0).
struct ScenarioError : std::runtime_error {
  ScenarioError(std::string file, int line, const std::string& reason);
  std::string file;
  int line;
  std::string reason;
};

// An object named by a scenario: "@Name", "@Root/Child", or "@Type.field" (the object
// that scene-object field of the first active behaviour of that type refers to).
struct ObjectRef {
  std::string text;  // as written, with the "@"
  std::string name;  // object name or path; empty for a field reference
  const TypeInfo* type = nullptr;
  const FieldInfo* field = nullptr;
};

// A point: world coordinates, or an object's position.
struct PointArg {
  bool isRef = false;
  Vec2 world;
  ObjectRef ref;
};

enum class Command {
  Wait,
  Frames,
  Await,
  AwaitScene,
  AwaitLog,
  Down,
  Move,
  Up,
  Click,
  Circle,
  Scrub,
  Key,
  Invoke,
  Load,
  Dump,
  Screenshot,
  Quit
};

struct Step {
  Command command;
  int line = 0;
  std::string source;              // the line as written, for messages
  PointArg point;                  // down, move, click, circle (the centre)
  ObjectRef ref;                   // await
  double seconds = 0;              // wait, move, circle, scrub; the timeout of the awaits
  int64_t count = 0;               // frames; the rows of scrub
  float numbers[4] = {};           // circle: radius, turns; scrub: x1 y1 x2 y2
  std::string text;                // scene name, log line, file, key, text argument
  const TypeInfo* type = nullptr;  // invoke
  const OperationInfo* operation = nullptr;
  int intArg = 0;
};

struct Scenario {
  std::string file;  // for messages
  std::vector<Step> steps;
};

// Parses a scenario; `file` names it in messages. Throws ScenarioError at the first bad line.
Scenario parseScenario(std::string_view text, std::string file, const TypeRegistry& registry = types());
// Reads and parses a file (an unreadable file is an error at line 0).
Scenario loadScenario(const std::string& path, const TypeRegistry& registry = types());

class ScenarioRunner {
 public:
  enum class State { Running, Done, Failed };
  // `frameTime` is the frame time the motions are planned for: a motion over S seconds
  // takes S / frameTime frames.
  ScenarioRunner(Scenario scenario, Engine& engine, float frameTime);

  // Call once before each frame: runs the steps that take no frame and feeds the input
  // of this frame. Running: step the engine one frame, then call again. Done: the last
  // step is over (after `quit`, the frame that follows is the last). Failed: see error().
  State step();
  State state() const { return state_; }
  const ScenarioError* error() const { return error_.get(); }
  const Scenario& scenario() const { return scenario_; }

  // Writes a screenshot; returns false with a message when it cannot. Unset: no renderer.
  std::function<bool(const std::string& file, std::string& error)> screenshot;

 private:
  // Hold: a frame passes on this step; Next: go on to the next step now; End: stop.
  enum class Progress { Hold, Next, End };
  void begin(const Step& s);
  Progress advance(const Step& s);
  [[noreturn]] void fail(const Step& s, const std::string& reason);

  SceneObject* resolve(const ObjectRef& r, const Step& s, bool mustExist);
  Vec2 pointOf(const PointArg& p, const Step& s);
  Vec2 pointerWorld() const;
  void feed(Vec2 world, bool held);
  void setHeld(bool held);
  int planFrames(double seconds) const;
  bool seenLog(const std::string& line);

  Scenario scenario_;
  Engine& engine_;
  float frameTime_;
  State state_ = State::Running;
  std::unique_ptr<ScenarioError> error_;
  size_t current_ = 0;
  bool begun_ = false;
  size_t logStart_;  // log lines before the scenario began are not awaited

  // The pointer, in screen pixels, as last fed.
  Vec2 pointer_;
  bool held_ = false;

  // The state of the current step.
  int64_t untilFrame_ = 0;
  double startTime_ = 0;   // unscaled game time
  double startClock_ = 0;  // clock_
  // The frame time of every frame run since the start, paused ones included.
  double clock_ = 0;
  int64_t clockFrame_ = 0;
  int stepIndex_ = 0, stepCount_ = 0;
  Vec2 from_, to_;          // move; the circle's centre in from_
  float startAngle_ = 0;    // circle, radians
  std::vector<Vec2> path_;  // scrub
  size_t logScanned_ = 0;
};

}  // namespace gc::app
