// Log, type registry, class-level values and the core field codecs.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/statics.h"
#include "platform/core/types.h"

namespace gc {

// ---- log ----

void Log::write(std::string_view line) {
  lines_.emplace_back(line);
  if (out_) {
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
  }
  for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i].second(line);
}

int Log::listen(Listener l) {
  listeners_.emplace_back(nextId_, std::move(l));
  return nextId_++;
}

void Log::unlisten(int id) {
  // listen takes ids from a rising counter, so removing the same id twice finds nothing the second
  // time.
  std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
}

void gameLog(std::string_view line) {
  if (Engine::exists()) Engine::current().log.write(line);
}

void diag(std::string_view line) {
  if (Engine::exists() && Engine::current().log.verbose)
    std::fprintf(stderr, "gc: %.*s\n", int(line.size()), line.data());
}

void warn(std::string_view line) {
  std::fprintf(stderr, "warning: %.*s\n", int(line.size()), line.data());
}

// ---- types ----

TypeRegistry& types() {
  // A function-local static is built on the first call, so registrations that run during static
  // initialisation find it ready whatever the order of the source files.
  static TypeRegistry registry;
  return registry;
}

StaticRegistry& statics() {
  static StaticRegistry registry;
  return registry;
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OperationInfo* TypeInfo::operation(std::string_view n) const {
  for (auto& o : operations)
    if (o.name == n) return &o;
  return nullptr;
}

bool TypeInfo::isA(const TypeInfo& other) const {
  // Walks from this type up its base chain and compares addresses, so a type counts as its own
  // kind and two infos with equal names stay different.
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index t) const {
  auto it = byCpp_.find(t);
  return it == byCpp_.end() ? nullptr : it->second;
}

// Counts the single-letter insertions, deletions and replacements that turn a into b, ignoring
// case: "Cat" and "cart" are 1 apart. Two rows of the table are enough: prev holds the distances
// for the first i - 1 letters of a, cur those for the first i.
static size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> prev(b.size() + 1), cur(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) prev[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    cur[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t sub = prev[j - 1] + (std::tolower(a[i - 1]) == std::tolower(b[j - 1]) ? 0 : 1);
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, sub});
    }
    std::swap(prev, cur);
  }
  return prev[b.size()];
}

static std::atomic<size_t> gClosestNameSteps{0};

size_t closestNameStepsTaken() {
  return gClosestNameSteps.load(std::memory_order_relaxed);
}

std::string closestName(std::string_view name, const std::vector<std::string>& candidates) {
  // The search costs the product of the lengths: a name far longer than any the game
  // uses is not a slip of the finger, and a candidate whose length differs by more than
  // the best distance so far cannot be nearer. What is left is bounded in steps.
  constexpr size_t kLongest = 200;
  std::string best;
  if (name.size() > kLongest) return best;
  size_t bestD = std::max<size_t>(2, name.size() / 3) + 1;
  size_t steps = 0;
  for (auto& c : candidates) {
    if ((c.size() > name.size() ? c.size() - name.size() : name.size() - c.size()) >= bestD) continue;
    size_t cost = name.size() * c.size();
    if (steps + cost > kClosestNameSteps) break;
    steps += cost;
    gClosestNameSteps.fetch_add(cost, std::memory_order_relaxed);
    size_t d = editDistance(name, c);
    if (d < bestD) {
      bestD = d;
      best = c;
    }
  }
  return best;
}

// ---- codecs ----

bool integerFits(const nlohmann::json& j, int64_t min, uint64_t max) {
  if (j.is_number_unsigned()) return j.get<uint64_t>() <= max;
  int64_t v = j.get<int64_t>();
  return v < 0 ? v >= min : uint64_t(v) <= max;
}

void throwBeyond(const nlohmann::json& j, const std::string& what) {
  throw FieldError(j.dump() + " is beyond what " + what + " holds");
}

namespace {
std::string numberText(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}
}  // namespace

void FieldInfo::checkRange(const nlohmann::json& j) const {
  if (min == -std::numeric_limits<double>::infinity() && max == std::numeric_limits<double>::infinity())
    return;
  if (j.is_array()) {
    for (auto& item : j) checkRange(item);
    return;
  }
  if (!j.is_number()) return;  // the codec says what it expects
  double v = j.get<double>();
  if (v >= min && v <= max) return;
  throw FieldError("expected a number from " + numberText(min) + " to " + numberText(max) + ", not " +
                   j.dump());
}

void readNumbers(const nlohmann::json& j, float* out, int minCount, int maxCount) {
  if (!j.is_array() || int(j.size()) < minCount || int(j.size()) > maxCount) {
    throw FieldError(minCount == maxCount ? "expected a list of " + std::to_string(minCount) + " numbers"
                                          : "expected a list of " + std::to_string(minCount) + " to " +
                                                std::to_string(maxCount) + " numbers");
  }
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) throw FieldError("expected a number at item " + std::to_string(i));
    double v = j[i].get<double>();
    if (!(std::abs(v) <= double(std::numeric_limits<float>::max())))
      throwBeyond(j[i], "a number here (item " + std::to_string(i) + ")");
    out[i] = float(v);
  }
}

Color parseColor(const nlohmann::json& j) {
  Color c;
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
        s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
      throw FieldError("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    auto byte = [&](size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0f; };
    c = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    return c;
  }
  float v[4] = {1, 1, 1, 1};
  bool inRange = j.is_array();
  if (inRange)
    for (auto& part : j)
      inRange = inRange && part.is_number() && part.get<double>() >= 0 && part.get<double>() <= 1;
  try {
    if (!inRange) throw FieldError("");
    readNumbers(j, v, 3, 4);
  } catch (const FieldError&) {
    throw FieldError("expected a colour: [r, g, b, a] in 0..1 or \"#RRGGBB\"" +
                     (j.is_array() && j.size() <= 4 ? ", not " + j.dump() : std::string()));
  }
  return {v[0], v[1], v[2], v[3]};
}

void FieldCodec<SceneObject*>::read(const nlohmann::json& j, SceneObject*& v, LoadContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string()) throw FieldError("expected an object reference \"@Name\"");
  // The callback holds a reference to the field, so the field must not move or die before the
  // context has run it.
  ctx.resolveObject(j.get<std::string>(), [&v](SceneObject* o) { v = o; });
}

nlohmann::json ObjectHandle::dumpValue() const {
  SceneObject* o = get();
  if (!o) return nullptr;
  return o->path();
}

nlohmann::json FieldCodec<SceneObject*>::write(const SceneObject* v) {
  if (!v) return nullptr;
  return v->path();
}

}  // namespace gc
