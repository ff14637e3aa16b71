// Stored settings: integers under text keys, kept between runs.
//
//   if (settings().getInt("Privacy") == 0) ...   // a key never set reads 0
//   settings().setInt("ConsentSet", 1);          // saved at once
//   settings().has("ConsentSet")
//
// Natively they live in one small file, settings.json (a JSON object of integers), in the
// user's data folder ($XDG_DATA_HOME/gadget-clinic, else ~/.local/share/gadget-clinic).
// Each write replaces the whole file through settings.json.tmp in the same folder, which
// is flushed, renamed over the old one, and the folder flushed after it, so a crash
// leaves the old file or the new one, never half of one (and at most that one temporary,
// removed at the next start). A settings.json that is a link is written where it leads.
// A file that cannot be read or is not such an object (or is no regular file, or over
// 1 MB) is moved aside with a warning, to settings.json.bad or, when that is taken, to
// the first free settings.json.bad.N, and the game starts from empty settings; when it
// cannot be moved, nothing is written over it and this run's settings stay in memory. A
// folder that cannot be written to gives one warning and the settings are kept in memory
// for the rest of the run. Whatever a stored file held, a save writes what the next start
// reads: at most kMaxKeys keys of at most kMaxKeyBytes, the keys the game used first.
//
// The storage itself is behind SettingsStore (load text, save text), so that another
// platform (the browser's local storage) needs only its own store. Left out: other value
// types, removing keys, watching for changes made by another running copy of the game.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/engine.h"

namespace gc {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  struct Loaded {
    enum class Status { Nothing, Text, Unreadable } status = Status::Nothing;
    std::string text;   // with Text
    std::string error;  // with Unreadable
  };
  virtual Loaded load() = 0;
  // Replaces what is stored; on failure returns false and says why in error.
  virtual bool save(const std::string& text, std::string& error) = 0;
  // Where the settings are kept, for messages.
  virtual std::string where() const = 0;
  // Moves stored content that could not be used out of the way, for a person to look at.
  // Returns where it went, or "" (and why in error) when it could not be moved.
  // Earlier set-aside copies are kept, up to this many.
  virtual std::string setAside(std::string& error) = 0;
  static constexpr int kMaxSetAside = 1000;
};

// settings.json in a folder, which is made (with its parents) when first written to.
class FileSettingsStore : public SettingsStore {
 public:
  explicit FileSettingsStore(std::string folder);
  Loaded load() override;
  bool save(const std::string& text, std::string& error) override;
  std::string where() const override { return file_; }
  std::string setAside(std::string& error) override;

  static constexpr size_t kMaxSettingsBytes = size_t(1) << 20;

 private:
  void removeTemporaries() const;
  std::string target() const;  // the file a write replaces

  std::string folder_, file_;
};

// The user's data folder for this game, or "" when the environment names no home.
std::string userDataFolder();

class Settings : public Service {
 public:
  // Without a store the settings live in memory only.
  explicit Settings(std::unique_ptr<SettingsStore> store);

  int getInt(std::string_view key) const;
  void setInt(std::string_view key, int value);
  bool has(std::string_view key) const;
  const std::map<std::string, int, std::less<>>& values() const { return values_; }

  void dump(nlohmann::json& root) const override;

  // What a save writes at most: far below the 1 MB a stored file may have, indented.
  static constexpr size_t kMaxKeys = 256;
  static constexpr size_t kMaxKeyBytes = 128;

 private:
  void load();
  void save();
  void touch(std::string_view key) const;

  std::unique_ptr<SettingsStore> store_;
  std::map<std::string, int, std::less<>> values_;
  // Keys the game has read or written this run: kept first when a save must leave some out.
  mutable std::set<std::string, std::less<>> touched_;
  bool warnedDropped_ = false;
};

inline Settings& settings() {
  return Engine::current().service<Settings>();
}

}  // namespace gc
