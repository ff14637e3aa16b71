// The game's log lines (plain text, exactly as the game writes them) and, apart from
// them, the engine's diagnostics on standard error (shown with --verbose).
//
//   gc::gameLog("Ads Number " + std::to_string(n));
//   gc::diag("loaded scene {}", name);   // only when verbose
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gc {

class Log {
 public:
  using Listener = std::function<void(std::string_view line)>;
  void write(std::string_view line);
  // Listeners are told of every line in order; the id removes one again.
  int listen(Listener l);
  void unlisten(int id);
  // Every line of this run, in order.
  const std::vector<std::string>& lines() const { return lines_; }
  // Where lines are also written as they come (nullptr: nowhere).
  void setOutput(std::FILE* f) { out_ = f; }
  bool verbose = false;

 private:
  std::vector<std::string> lines_;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
  std::FILE* out_ = nullptr;
};

// Writes a game log line through the current engine.
void gameLog(std::string_view line);
// Writes an engine diagnostic to standard error when verbose.
void diag(std::string_view line);
// Always written: a warning a person should see (bad settings file, ...).
void warn(std::string_view line);

}  // namespace gc
