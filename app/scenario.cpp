#include "app/scenario.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/dump.h"
#include "platform/data/reading.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/rect.h"

namespace gc::app {

namespace {
// Gives "play.txt:12: reason", or "play.txt: reason" when line is 0, which stands for a problem
// with the file as a whole.
std::string errorText(const std::string& file, int line, const std::string& reason) {
  std::string text = file;
  if (line > 0) text.append(":").append(std::to_string(line));
  return text.append(": ").append(reason);
}
}  // namespace

// The base class is built before the members, so errorText still reads f before it is moved into
// file.
ScenarioError::ScenarioError(std::string f, int l, const std::string& r)
    : std::runtime_error(errorText(f, l, r)), file(std::move(f)), line(l), reason(r) {}

// ---- parsing ----

namespace {

// Seconds an await command waits when its line names no timeout.
constexpr double kDefaultTimeout = 30;
// The ranges a line's numbers keep to: far beyond any play, well inside what the frame
// arithmetic and memory hold.
constexpr double kMaxSeconds = 86400;   // a day
constexpr double kMaxCoordinate = 1e6;  // world units
constexpr double kMaxTurns = 1000;
// Each row adds two points to the scrub path, so a path has at most 2000.
constexpr int64_t kMaxRows = 1000;
constexpr double kPi = 3.14159265358979323846;

// The usage text is added to the errors of a line once its command is known.
struct CommandSpec {
  const char* name;
  Command command;
  const char* usage;
};

// A new command needs an entry here and a case in each of parseLine, begin and advance.
const CommandSpec kCommands[] = {
    {"wait", Command::Wait, "wait SECONDS"},
    {"frames", Command::Frames, "frames N"},
    {"await", Command::Await, "await @ref [TIMEOUT]"},
    {"await-scene", Command::AwaitScene, "await-scene NAME [TIMEOUT]"},
    {"await-log", Command::AwaitLog, "await-log \"TEXT\" [TIMEOUT]"},
    {"down", Command::Down, "down X Y | down @ref"},
    {"move", Command::Move, "move X Y [SECONDS] | move @ref [SECONDS]"},
    {"up", Command::Up, "up"},
    {"click", Command::Click, "click @ref | click X Y"},
    {"circle", Command::Circle, "circle X Y RADIUS TURNS SECONDS | circle @ref RADIUS TURNS SECONDS"},
    {"scrub", Command::Scrub, "scrub X1 Y1 X2 Y2 ROWS SECONDS"},
    {"key", Command::Key, "key back | key LETTER"},
    {"invoke", Command::Invoke, "invoke Type.Operation [ARG]"},
    {"load", Command::Load, "load SCENE"},
    {"dump", Command::Dump, "dump FILE"},
    {"screenshot", Command::Screenshot, "screenshot FILE"},
    {"quit", Command::Quit, "quit"},
};

// The words of one line: bare words end at white space, quoted ones at the closing
// quote (\" and \\ inside); a '#' that starts a word starts a comment.
struct Word {
  std::string text;
  // Keeps a quoted "@Name" from being taken for an object reference by nextIsRef.
  bool quoted = false;
};

// Splits one line into words and hands them out from left to right, converted and checked. Word 0
// is the command, so reading starts at word 1. Every failed check ends in error(), which throws
// with the file and line. It keeps references to the file name and the registry, so both must
// outlive it.
class LineParser {
 public:
  LineParser(const std::string& file, int line, const TypeRegistry& registry)
      : file_(file), line_(line), registry_(registry) {}

  void split(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
      // The cast matters for bytes above 127: isspace is undefined for negative values.
      if (std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
        continue;
      }
      // Only where a word would begin; the "#" in "a#b" belongs to the word.
      if (text[i] == '#') break;
      Word w;
      if (text[i] == '"') {
        w.quoted = true;
        ++i;
        bool closed = false;
        while (i < text.size()) {
          char c = text[i++];
          if (c == '"') {
            closed = true;
            break;
          }
          // A backslash takes the next character as it stands, so \" gives a quote and \n gives a
          // plain n.
          if (c == '\\' && i < text.size()) c = text[i++];
          w.text += c;
        }
        // No usage is set yet while splitting, so this message comes without the expected form.
        if (!closed) error("a quoted text has no closing \"");
      } else {
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) w.text += text[i++];
      }
      words_.push_back(std::move(w));
    }
  }
  bool empty() const { return words_.empty(); }
  // Needs at least one word; check empty() first.
  const std::string& first() const { return words_[0].text; }
  void setUsage(const char* usage) { usage_ = usage; }

  // Does not return, so the code after a failed check may rely on the condition it tested.
  [[noreturn]] void error(const std::string& reason) const {
    throw ScenarioError(file_, line_, usage_ ? reason + " (expected: " + usage_ + ")" : reason);
  }

  bool more() const { return next_ < words_.size(); }
  bool nextIsRef() const { return more() && !words_[next_].quoted && words_[next_].text[0] == '@'; }
  // Hands out the next word and moves on. The reference stays valid as long as split is not called
  // again.
  const std::string& word(const char* what) {
    if (!more()) error(std::string("missing ") + what);
    return words_[next_++].text;
  }
  // A number of at most `limit` either side of 0.
  double number(const char* what, double limit = 1e15) {
    const std::string& w = word(what);
    char* end = nullptr;
    double d = std::strtod(w.c_str(), &end);
    // The whole word has to be a finite number: "3px", "nan" and an empty quoted word are refused.
    if (w.empty() || end != w.c_str() + w.size() || !std::isfinite(d))
      error(std::string(what) + " " + shortQuote(w) + " is not a number");
    if (std::abs(d) > limit)
      error(std::string(what) + " " + shortQuote(w) + " is out of range (at most " + shortNumber(limit) +
            ")");
    return d;
  }
  double seconds(const char* what) {
    double d = number(what, kMaxSeconds);
    if (d < 0) error(std::string(what) + " cannot be negative");
    return d;
  }
  float coordinate(const char* what) { return float(number(what, kMaxCoordinate)); }
  // Goes through a double, so "1e3" is accepted as 1000. The limit of 1e15 is below 2^53, where
  // doubles still hold every whole number exactly, and well inside int64_t. The message is worded
  // for a min of 0 or 1.
  int64_t integer(const char* what, int64_t min, double max = 1e15) {
    double d = number(what);
    if (d != std::floor(d) || d < double(min) || d > max)
      error(std::string(what) + " must be a whole number" + (min > 0 ? " of 1 or more" : " of 0 or more") +
            (max < 1e15 ? ", at most " + shortNumber(max) : ""));
    return int64_t(d);
  }
  static std::string shortNumber(double d) {
    char text[32];
    // %g keeps six significant digits: 86400 prints as "86400" and 1e6 as "1e+06".
    std::snprintf(text, sizeof text, "%g", d);
    return text;
  }
  // Reads "@Name", "@Root/Child" or "@Type.field". Callers check nextIsRef first, since substr(1)
  // needs a word with at least one character.
  ObjectRef ref() {
    ObjectRef r;
    r.text = word("@object");
    std::string body = r.text.substr(1);
    if (r.text[0] != '@' || body.empty()) error(shortQuote(r.text) + " is not an object (write @Name)");
    size_t dot = body.find('.');
    // A dot marks a field only when a registered type stands before it. Otherwise the whole body
    // is the object's name, so names with dots in them still work.
    const TypeInfo* type = dot == std::string::npos ? nullptr : registry_.find(body.substr(0, dot));
    if (!type) {
      r.name = body;
      return r;
    }
    std::string fieldName = body.substr(dot + 1);
    r.type = type;
    r.field = type->field(fieldName);
    if (!r.field) {
      std::vector<std::string> names;
      for (auto& f : type->fields) names.push_back(f.name);
      error(type->name + " has no field " + shortQuote(fieldName) + suggestion(fieldName, names));
    }
    return r;
  }
  // Either world coordinates, fixed now, or a reference that pointOf looks up when the step
  // begins.
  PointArg point() {
    PointArg p;
    if (nextIsRef()) {
      p.isRef = true;
      p.ref = ref();
    } else {
      p.world.x = coordinate("X");
      p.world.y = coordinate("Y");
    }
    return p;
  }
  // Refuses leftover words, so that an extra argument is an error rather than silently dropped.
  void end() const {
    if (more()) error("unexpected " + shortQuote(words_[next_].text));
  }

  // Empty when closestName offers nothing, so the result can be appended to a message in either
  // case.
  static std::string suggestion(const std::string& name, const std::vector<std::string>& names) {
    std::string close = closestName(name, names);
    return close.empty() ? "" : " (did you mean \"" + close + "\"?)";
  }

 private:
  const std::string& file_;
  int line_;
  const TypeRegistry& registry_;
  const char* usage_ = nullptr;
  std::vector<Word> words_;
  // Word 0 is the command, already read through first().
  size_t next_ = 1;
};

// Finds the type and the operation at parse time and reads the argument the operation declares.
// Whether an active component of that type exists is settled when the step runs.
void parseInvoke(LineParser& p, Step& s, const TypeRegistry& registry) {
  std::string target = p.word("Type.Operation");
  size_t dot = target.find('.');
  // Both sides of the dot must have text: ".Open" and "Door." are refused here.
  if (dot == std::string::npos || dot == 0 || dot + 1 == target.size())
    p.error(shortQuote(target) + " is not Type.Operation");
  std::string typeName = target.substr(0, dot), opName = target.substr(dot + 1);
  s.type = registry.find(typeName);
  if (!s.type) {
    std::vector<std::string> names;
    for (auto& t : registry.all()) names.push_back(t->name);
    p.error("no behaviour type " + shortQuote(typeName) + LineParser::suggestion(typeName, names));
  }
  s.operation = s.type->operation(opName);
  if (!s.operation) {
    std::vector<std::string> names;
    for (auto& o : s.type->operations) names.push_back(o.name);
    p.error(typeName + " has no operation " + shortQuote(opName) + LineParser::suggestion(opName, names));
  }
  switch (s.operation->arg) {
    // A word given to an operation without an argument is caught by the end() call in parseLine.
    case ArgKind::None:
      break;
    case ArgKind::Text:
      if (!p.more()) p.error(target + " takes a text");
      s.text = p.word("text");
      break;
    case ArgKind::Int:
      if (!p.more()) p.error(target + " takes a whole number");
      {
        double d = p.number("argument");
        // 2e9 is below the largest 32-bit int, 2147483647, so the conversion cannot overflow.
        if (d != std::floor(d) || std::abs(d) > 2e9) p.error(target + " takes a whole number");
        s.intArg = int(d);
      }
      break;
  }
}

// Fills the fields of Step that the command uses, reading words in the order of its usage text.
// seconds is a duration for some commands and a timeout for the await ones.
Step parseLine(LineParser& p, const CommandSpec& spec, const TypeRegistry& registry) {
  Step s;
  s.command = spec.command;
  auto optionalTimeout = [&] { s.seconds = p.more() ? p.seconds("TIMEOUT") : kDefaultTimeout; };
  switch (spec.command) {
    case Command::Wait:
      s.seconds = p.seconds("SECONDS");
      break;
    case Command::Frames:
      s.count = p.integer("N", 0);
      break;
    case Command::Await:
      // Coordinates make no sense here, and ref() expects a word that starts with "@".
      if (!p.nextIsRef()) p.error("await needs an object");
      s.ref = p.ref();
      optionalTimeout();
      break;
    case Command::AwaitScene:
    case Command::AwaitLog:
      s.text = p.word(spec.command == Command::AwaitScene ? "scene name" : "log text");
      optionalTimeout();
      break;
    case Command::Down:
    case Command::Click:
      s.point = p.point();
      break;
    case Command::Move:
      s.point = p.point();
      if (p.more()) s.seconds = p.seconds("SECONDS");
      break;
    case Command::Up:
    case Command::Quit:
      break;
    case Command::Circle:
      s.point = p.point();
      s.numbers[0] = p.coordinate("RADIUS");
      // Turns may be fractional or negative; a negative number goes round the other way.
      s.numbers[1] = float(p.number("TURNS", kMaxTurns));
      s.seconds = p.seconds("SECONDS");
      if (s.numbers[0] <= 0) p.error("the radius must be above 0");
      break;
    case Command::Scrub:
      // Stores X1, Y1, X2, Y2 in numbers 0 to 3, the layout that zigzag reads.
      for (int i = 0; i < 4; ++i) s.numbers[i] = p.coordinate(i % 2 ? "Y" : "X");
      s.count = p.integer("ROWS", 1, double(kMaxRows));
      s.seconds = p.seconds("SECONDS");
      break;
    case Command::Key:
      s.text = p.word("key");
      if (s.text != "back" && !(s.text.size() == 1 && std::isalpha(static_cast<unsigned char>(s.text[0]))))
        p.error("unknown key " + shortQuote(s.text));
      break;
    case Command::Invoke:
      parseInvoke(p, s, registry);
      break;
    case Command::Load:
      s.text = p.word("scene name");
      break;
    case Command::Dump:
    case Command::Screenshot:
      s.text = p.word("file");
      break;
  }
  p.end();
  return s;
}

}  // namespace

// Stops at the first bad line by throwing. The result keeps only lines with a command, each with
// its own line number and text for later messages.
Scenario parseScenario(std::string_view text, std::string file, const TypeRegistry& registry) {
  Scenario sc;
  sc.file = std::move(file);
  int lineNumber = 0;
  size_t at = 0;
  // The test is <= because a text that ends in a newline leaves at equal to the size; that pass
  // sees an empty line and skips it. After a last line without a newline, at becomes size + 1 and
  // the loop ends.
  while (at <= text.size()) {
    size_t nl = text.find('\n', at);
    std::string_view line = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
    at = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++lineNumber;
    // Drops the carriage return of files with Windows line ends, so that it does not end up in
    // source.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    LineParser p(sc.file, lineNumber, registry);
    p.split(line);
    if (p.empty()) continue;
    const CommandSpec* spec = nullptr;
    for (auto& c : kCommands)
      if (p.first() == c.name) spec = &c;
    if (!spec) {
      std::vector<std::string> names;
      for (auto& c : kCommands) names.push_back(c.name);
      p.error("unknown command " + shortQuote(p.first()) + LineParser::suggestion(p.first(), names));
    }
    p.setUsage(spec->usage);
    Step s = parseLine(p, *spec, registry);
    s.line = lineNumber;
    // The line has at least one word here, so both searches succeed. For "  wait 2 " b is 2 and
    // the last character is at 7, which gives six characters, "wait 2". A trailing comment stays
    // in the text.
    size_t b = line.find_first_not_of(" \t");
    s.source = std::string(line.substr(b, line.find_last_not_of(" \t") + 1 - b));
    sc.steps.push_back(std::move(s));
  }
  return sc;
}

Scenario loadScenario(const std::string& path, const TypeRegistry& registry) {
  // A folder, a FIFO or a device is refused at once rather than read (or waited on).
  std::string text, error;
  switch (readFile(path, text, error)) {
    case FileRead::Missing:
      throw ScenarioError(path, 0, "cannot read the scenario file");
    case FileRead::Failed:
      throw ScenarioError(path, 0, "cannot read the scenario file (" + error + ")");
    case FileRead::Ok:
      break;
  }
  return parseScenario(text, path, registry);
}

// ---- running ----

namespace {

// Depth first, an object's own components before its children. An inactive object shuts out its
// whole subtree. The type must be the very same TypeInfo.
Component* firstActive(const SceneObject& o, const TypeInfo* type) {
  if (!o.activeInHierarchy()) return nullptr;
  for (auto& c : o.components())
    if (c->type() == type && c->isActiveAndEnabled()) return c.get();
  for (auto& ch : o.children())
    if (Component* c = firstActive(*ch, type)) return c;
  return nullptr;
}

// Goes through scenes and roots in the engine's order; the first hit wins.
Component* firstActive(const Engine& e, const TypeInfo* type) {
  for (auto& s : e.scenes())
    for (auto& r : s->roots())
      if (Component* c = firstActive(*r, type)) return c;
  return nullptr;
}

// An object by its path from a root ("Root/Child"), active ones first.
SceneObject* findByPath(const Engine& e, const std::string& path) {
  // For "Root/Panel/Button" head is "Root" and rest is "Panel/Button", which child() receives in
  // one piece. Without a slash the root itself is meant.
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash);
  std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
  SceneObject* any = nullptr;
  for (auto& s : e.scenes())
    for (auto& r : s->roots()) {
      if (r->name() != head || r->isDestroyed()) continue;
      SceneObject* o = rest.empty() ? r.get() : r->child(rest);
      if (o && o->activeInHierarchy()) return o;
      // Remembers the first inactive match but keeps looking, since another root of the same name
      // may hold an active one.
      if (o && !any) any = o;
    }
  return any;
}

}  // namespace

// logStart_ marks the end of the log at this moment, so await-log ignores what was logged before
// the runner existed. A frame time of 0 or less is replaced by 1/60, as planFrames divides by it.
ScenarioRunner::ScenarioRunner(Scenario scenario, Engine& engine, float frameTime)
    : scenario_(std::move(scenario)),
      engine_(engine),
      frameTime_(frameTime > 0 ? frameTime : 1.0f / 60),
      logStart_(engine.log.lines().size()),
      clockFrame_(engine.time.frameCount) {
  // The pointer starts in the middle of the screen, so the Camera service must know its screen
  // size by now.
  const Camera& cam = engine_.service<Camera>();
  pointer_ = {cam.screenWidth() * 0.5f, cam.screenHeight() * 0.5f};
}

// Runs as many steps as finish at once and returns when one has to wait for a later frame. An
// invoke followed by a load, for example, both happen in the same call. Once the state is Done or
// Failed, further calls change nothing.
ScenarioRunner::State ScenarioRunner::step() {
  if (state_ != State::Running) return state_;
  // The clock moves only when the frame counter has, so a second call within one frame adds
  // nothing.
  if (engine_.time.frameCount != clockFrame_) {
    clockFrame_ = engine_.time.frameCount;
    clock_ += engine_.frameDuration();
  }
  try {
    while (current_ < scenario_.steps.size()) {
      const Step& s = scenario_.steps[current_];
      if (!begun_) {
        begun_ = true;
        begin(s);
      }
      // Follows begin() within the same call, so a step whose condition already holds costs no
      // frame.
      Progress p = advance(s);
      if (p == Progress::Hold) return state_;
      if (p == Progress::End) break;
      ++current_;
      begun_ = false;
    }
    // Reached after the last step and also after quit, which leaves any remaining steps unplayed.
    state_ = State::Done;
  } catch (const ScenarioError& e) {
    error_ = std::make_unique<ScenarioError>(e);
    state_ = State::Failed;
  }
  return state_;
}

// Always throws; callers use the values they checked without a further test.
void ScenarioRunner::fail(const Step& s, const std::string& reason) {
  // A line can be as long as the file: its start is enough to find it.
  std::string shown = s.source.size() > 100 ? s.source.substr(0, 100) + "..." : s.source;
  throw ScenarioError(scenario_.file, s.line, shown + ": " + reason);
}

// Looks the object up afresh on each call. With mustExist a missing object ends the scenario;
// without it the result is nullptr, so that await can try again next frame. A field that holds
// something other than an object fails in both cases, because waiting would not change that.
SceneObject* ScenarioRunner::resolve(const ObjectRef& r, const Step& s, bool mustExist) {
  SceneObject* o = nullptr;
  if (r.type) {
    Component* c = firstActive(engine_, r.type);
    if (!c) {
      if (mustExist) fail(s, "no active " + r.type->name + " in the loaded scenes");
      return nullptr;
    }
    // The field is read through its JSON form: a string is taken as the object's path and null as
    // no object.
    nlohmann::json value = r.field->write(*c);
    if (!value.is_null() && !value.is_string())
      fail(s, r.type->name + "." + r.field->name + " is not a scene-object field");
    if (value.is_string()) o = findByPath(engine_, value.get<std::string>());
    if (!o && mustExist) fail(s, r.type->name + "." + r.field->name + " refers to no object");
    return o;
  }
  // A name with a slash is a path from a root. For a plain name, findAny is asked only when find
  // returns nothing.
  if (r.name.find('/') != std::string::npos)
    o = findByPath(engine_, r.name);
  else if (!(o = engine_.find(r.name)))
    o = engine_.findAny(r.name);
  if (!o && mustExist) fail(s, "no object named \"" + r.name + "\" in the loaded scenes");
  return o;
}

Vec2 ScenarioRunner::pointOf(const PointArg& p, const Step& s) {
  if (!p.isRef) return p.world;
  SceneObject* o = resolve(p.ref, s, true);
  if (const RectTransform* rect = o->get<RectTransform>()) {
    return engine_.service<Camera>().worldPointAt(rect->screenCenter());
  }
  return o->position().xy();
}

Vec2 ScenarioRunner::pointerWorld() const {
  return engine_.service<Camera>().worldPointAt(pointer_);
}

// Keeps the pointer in screen pixels, so it stays at the same spot on the screen if the camera
// moves afterwards.
void ScenarioRunner::feed(Vec2 world, bool held) {
  pointer_ = engine_.service<Camera>().worldToScreen({world.x, world.y, 0}).xy();
  setHeld(held);
}

// Feeds the last position again with the new button state: a press or release happens where the
// pointer is.
void ScenarioRunner::setHeld(bool held) {
  held_ = held;
  engine_.service<Input>().feedPointer(pointer_, held_, true);
}

// Half a second at 1/60 gives 30 frames. The result is at least 1, so progress can be divided by
// it, and it is capped before the conversion to int.
int ScenarioRunner::planFrames(double seconds) const {
  double n = std::round(seconds / frameTime_);
  return n < 1 ? 1 : n > 1e9 ? int(1e9) : int(n);
}

// Compares whole lines. logScanned_ remembers how far the search got, so each frame looks only at
// new lines; on a match it stays on the matching line.
bool ScenarioRunner::seenLog(const std::string& line) {
  const auto& lines = engine_.log.lines();
  for (; logScanned_ < lines.size(); ++logScanned_)
    if (lines[logScanned_] == line) return true;
  return false;
}

namespace {

// The zigzag of scrub: ROWS rows across the rectangle, alternately left to right and back.
std::vector<Vec2> zigzag(const float* r, int64_t rows) {
  std::vector<Vec2> path;
  for (int64_t k = 0; k < rows; ++k) {
    // One row runs through the middle, which also avoids dividing by rows - 1 = 0. Three rows from
    // Y 0 to 4 lie at 0, 2 and 4.
    float y = rows == 1 ? (r[1] + r[3]) / 2 : r[1] + (r[3] - r[1]) * float(k) / float(rows - 1);
    bool forward = k % 2 == 0;
    path.push_back({forward ? r[0] : r[2], y});
    path.push_back({forward ? r[2] : r[0], y});
  }
  return path;
}

// The point at a fraction (0..1) of a path's length.
Vec2 alongPath(const std::vector<Vec2>& path, float fraction) {
  // For the path (0,0), (4,0), (4,2) the length is 6, so a fraction of 0.75 asks for 4.5: the
  // first leg uses up 4 and the remaining 0.5 gives (4, 0.5). The path must have at least one
  // point.
  float total = 0;
  for (size_t i = 1; i < path.size(); ++i) total += (path[i] - path[i - 1]).length();
  float want = total * fraction;
  for (size_t i = 1; i < path.size(); ++i) {
    float len = (path[i] - path[i - 1]).length();
    // Legs of length 0 are skipped, as want / len would divide by zero.
    if (want <= len && len > 0) return path[i - 1] + (path[i] - path[i - 1]) * (want / len);
    want -= len;
  }
  // Reached when rounding leaves a little over after the last leg, or when all points coincide.
  return path.back();
}

}  // namespace

// Does the one-time part of a step and records where time and frames stand, which advance()
// measures against.
void ScenarioRunner::begin(const Step& s) {
  const int64_t frame = engine_.time.frameCount;
  startTime_ = engine_.time.unscaledTime;
  startClock_ = clock_;
  // By default a step that waits for frames waits for one.
  untilFrame_ = frame + 1;
  stepIndex_ = 0;
  switch (s.command) {
    case Command::Frames:
      // With a count of 0 the target is the current frame, so the step ends in the same call.
      untilFrame_ = frame + s.count;
      break;
    case Command::AwaitLog:
      // Searches from the runner's start rather than from this step, so a line logged during an
      // earlier step counts as well.
      logScanned_ = logStart_;
      break;
    case Command::Down:
    case Command::Click:
      feed(pointOf(s.point, s), true);
      break;
    case Command::Up:
      setHeld(false);
      break;
    case Command::Move:
      // Both ends are fixed now; a target that moves during the step is not followed.
      from_ = pointerWorld();
      to_ = pointOf(s.point, s);
      stepCount_ = planFrames(s.seconds);
      break;
    case Command::Circle: {
      from_ = pointOf(s.point, s);
      Vec2 d = pointerWorld() - from_;
      // The circle starts at the angle where the pointer already is, seen from the centre. A
      // pointer on the centre has no angle and starts at 0, to the right.
      startAngle_ = d.length() > 1e-6f ? std::atan2(d.y, d.x) : 0.0f;
      stepCount_ = planFrames(s.seconds);
      break;
    }
    case Command::Scrub:
      path_ = zigzag(s.numbers, s.count);
      // At least 2, because advance() divides by stepCount_ - 1.
      stepCount_ = std::max(2, planFrames(s.seconds));
      break;
    case Command::Key:
      if (s.text == "back")
        engine_.service<Input>().feedBack(true);
      else
        engine_.service<Input>().feedKey(s.text[0], true);
      break;
    case Command::Invoke: {
      Component* c = firstActive(engine_, s.type);
      if (!c) fail(s, "no active " + s.type->name + " in the loaded scenes");
      s.operation->call(*c, s.text, s.intArg);
      break;
    }
    case Command::Load:
      // The step does not wait for the scene to arrive; await-scene is there for that.
      engine_.loadScene(s.text);
      break;
    case Command::Dump: {
      std::string error;
      if (!writeDump(engine_, s.text, error)) fail(s, error);
      break;
    }
    case Command::Screenshot: {
      // The message used when no screenshot function is set; otherwise the function can replace
      // it.
      std::string error = "this run has no renderer";
      if (!screenshot || !screenshot(s.text, error)) fail(s, error);
      break;
    }
    case Command::Quit:
      engine_.quit();
      break;
    case Command::Wait:
    case Command::Await:
    case Command::AwaitScene:
      break;
  }
}

// Called every frame until it returns Next or End; Hold means come back next frame.
ScenarioRunner::Progress ScenarioRunner::advance(const Step& s) {
  const bool frameDone = engine_.time.frameCount >= untilFrame_;
  const double elapsed = engine_.time.unscaledTime - startTime_;
  // Timeouts count paused frames too, so that an await under an advertisement that never
  // closes still ends the run.
  const double waited = clock_ - startClock_;
  // The condition is tested before the time, so one met on the very last frame still passes and a
  // timeout of 0 allows a single look. The 1e-9 makes up for rounding in the summed frame times.
  auto awaiting = [&](bool reached, const std::string& what) {
    if (reached) return Progress::Next;
    if (waited + 1e-9 >= s.seconds) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%g", double(s.seconds));
      fail(s, "timed out after " + std::string(seconds) + " s: " + what);
    }
    return Progress::Hold;
  };
  switch (s.command) {
    case Command::Wait:
      return elapsed + 1e-9 >= s.seconds ? Progress::Next : Progress::Hold;
    case Command::Frames:
    case Command::Down:
    case Command::Up:
      return frameDone ? Progress::Next : Progress::Hold;
    case Command::Await: {
      // Looked up again each frame, so an object that appears later is found.
      SceneObject* o = resolve(s.ref, s, false);
      return awaiting(o && o->activeInHierarchy(), s.ref.text + " is not active");
    }
    case Command::AwaitScene:
      return awaiting(engine_.activeSceneName() == s.text,
                      "the scene is \"" + engine_.activeSceneName() + "\"");
    case Command::AwaitLog:
      return awaiting(seenLog(s.text), engine_.log.lines().size() > logStart_
                                           ? "the last log line was \"" + engine_.log.lines().back() + "\""
                                           : "nothing was logged");
    case Command::Move:
      // Feeds stepCount_ positions, one a frame, and finishes on the call after the last, so the
      // game gets a frame with the pointer at its goal. Over two frames from 0 to 10 the pointer
      // is at 5, then at 10. held_ is passed on unchanged: after down this is a drag.
      if (stepIndex_ == stepCount_) return Progress::Next;
      ++stepIndex_;
      feed(from_ + (to_ - from_) * (float(stepIndex_) / float(stepCount_)), held_);
      return Progress::Hold;
    case Command::Circle: {
      if (stepIndex_ == stepCount_) return Progress::Next;
      ++stepIndex_;
      // One turn in four frames adds a quarter turn each time, so the last position closes the
      // circle.
      double a = startAngle_ + 2 * kPi * s.numbers[1] * stepIndex_ / stepCount_;
      feed({from_.x + s.numbers[0] * float(std::cos(a)), from_.y + s.numbers[0] * float(std::sin(a))}, held_);
      return Progress::Hold;
    }
    case Command::Scrub:
      if (stepIndex_ == stepCount_) return Progress::Next;
      // Counts from 0, unlike move: with five frames the fractions are 0, 0.25, 0.5, 0.75 and 1,
      // so both ends of the path are visited.
      feed(alongPath(path_, float(stepIndex_) / float(stepCount_ - 1)), held_);
      ++stepIndex_;
      return Progress::Hold;
    case Command::Click:
      // Two phases told apart by stepIndex_: the press from begin() lasts one frame, then the
      // release gets a frame of its own before the next step starts.
      if (!frameDone) return Progress::Hold;
      if (stepIndex_ == 1) return Progress::Next;
      stepIndex_ = 1;
      setHeld(false);
      untilFrame_ = engine_.time.frameCount + 1;
      return Progress::Hold;
    case Command::Key:
      // The key stays down for one frame. The next step begins in the same call as the release.
      if (!frameDone) return Progress::Hold;
      if (s.text == "back")
        engine_.service<Input>().feedBack(false);
      else
        engine_.service<Input>().feedKey(s.text[0], false);
      return Progress::Next;
    case Command::Quit:
      // Gives the engine one more frame after the quit request before ending the scenario.
      return frameDone ? Progress::End : Progress::Hold;
    // begin() has done all the work of these.
    case Command::Invoke:
    case Command::Load:
    case Command::Dump:
    case Command::Screenshot:
      return Progress::Next;
  }
  return Progress::Next;
}

}  // namespace gc::app
