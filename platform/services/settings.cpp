#include "platform/services/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/data/reading.h"

namespace gc {

namespace {

std::string inQuotes(const std::string& path) {
  return "\"" + path + "\"";
}

std::string lastError() {
  return std::strerror(errno);
}

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// Reads the settings object out of text; on failure says what is wrong in error.
bool parseSettings(const std::string& text, std::map<std::string, int, std::less<>>& out,
                   std::string& error) {
  nlohmann::json j;
  // A flat object: a little depth is enough to tell a nested value.
  if (JsonError e; !parseJson(text, j, e, 8)) {
    error = "line " + std::to_string(e.line) + ", column " + std::to_string(e.column) + ": " + e.message;
    return false;
  }
  if (!j.is_object()) {
    error = "expected a JSON object of integers";
    return false;
  }
  for (auto& [key, value] : j.items()) {
    bool fits =
        value.is_number_integer() &&
        (value.is_number_unsigned() ? value.get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max())
                                    : value.get<int64_t>() >= std::numeric_limits<int>::min() &&
                                          value.get<int64_t>() <= std::numeric_limits<int>::max());
    if (!fits) {
      error = "the value of " + shortQuote(key) + " is not an integer: " + shortQuote(value.dump());
      return false;
    }
    out[key] = value.get<int>();
  }
  return true;
}

// True when something (a file, a folder, a dangling link) is at the path.
bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The temporaries an older build made with mkstemp: "settings.json." and six letters or digits.
bool isOldTemporary(const std::string& name) {
  const std::string stem = "settings.json.";
  return name.size() == stem.size() + 6 && name.starts_with(stem) &&
         std::all_of(name.begin() + long(stem.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

}  // namespace

// ---- the file store ----

FileSettingsStore::FileSettingsStore(std::string folder)
    : folder_(std::move(folder)), file_((std::filesystem::path(folder_) / "settings.json").string()) {}

SettingsStore::Loaded FileSettingsStore::load() {
  removeTemporaries();
  Loaded out;
  std::string error;
  switch (readFile(file_, out.text, error, kMaxSettingsBytes)) {
    case FileRead::Missing:  // no file, or no folder: nothing stored yet
      break;
    case FileRead::Failed:
      out.status = Loaded::Status::Unreadable;
      out.error = error;
      break;
    case FileRead::Ok:
      out.status = Loaded::Status::Text;
      break;
  }
  return out;
}

void FileSettingsStore::removeTemporaries() const {
  std::error_code ec;
  for (auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    std::string name = entry.path().filename().string();
    if (name == "settings.json.tmp" || isOldTemporary(name)) ::unlink(entry.path().c_str());
  }
}

std::string FileSettingsStore::target() const {
  // A linked settings file is written where the link leads, so that the link stays.
  std::error_code ec;
  if (!std::filesystem::is_symlink(file_, ec)) return file_;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(file_, ec);
  return ec ? file_ : resolved.string();
}

bool FileSettingsStore::save(const std::string& text, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  std::string file = target();
  std::string folder = std::filesystem::path(file).parent_path().string();
  // One fixed name: a write cut short leaves at most this one file, which the next
  // write replaces and the next start removes.
  std::string temp = file + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = lastError();
    return false;
  }
  bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
  if (!ok) error = lastError();
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = lastError();
  }
  if (ok && std::rename(temp.c_str(), file.c_str()) != 0) {
    ok = false;
    error = lastError();
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Makes the rename itself last through a power cut; failing here loses nothing now.
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

std::string FileSettingsStore::setAside(std::string& error) {
  // Earlier set-aside files are kept: this one takes the first free name of
  // settings.json.bad, settings.json.bad.1, settings.json.bad.2, ...
  for (int n = 0; n < kMaxSetAside; ++n) {
    std::string bad = file_ + ".bad" + (n ? "." + std::to_string(n) : "");
    if (exists(bad)) continue;
    if (std::rename(file_.c_str(), bad.c_str()) != 0) {
      error = lastError();
      return "";
    }
    return bad;
  }
  error = std::to_string(kMaxSetAside) + " earlier ones are there already";
  return "";
}

std::string userDataFolder() {
  // A relative XDG_DATA_HOME is invalid and to be ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return (std::filesystem::path(xdg) / "gadget-clinic").string();
  const char* home = std::getenv("HOME");
  if (home && home[0]) return (std::filesystem::path(home) / ".local/share/gadget-clinic").string();
  return "";
}

// ---- the settings ----

Settings::Settings(std::unique_ptr<SettingsStore> store) : store_(std::move(store)) {
  load();
}

void Settings::load() {
  if (!store_) return;
  SettingsStore::Loaded loaded = store_->load();
  std::string problem;
  if (loaded.status == SettingsStore::Loaded::Status::Nothing) return;
  if (loaded.status == SettingsStore::Loaded::Status::Unreadable) {
    problem = "cannot be read (" + loaded.error + ")";
  } else if (std::string error; !parseSettings(loaded.text, values_, error)) {
    problem = "is not valid (" + error + ")";
  } else {
    return;
  }
  values_.clear();
  std::string why;
  std::string aside = store_->setAside(why);
  std::string where = inQuotes(store_->where());
  if (!aside.empty()) {
    warn("settings " + where + " " + problem + "; moved it to " + inQuotes(aside) +
         " and started with empty settings");
    return;
  }
  // Saving now would write over the only copy: keep this run's settings in memory.
  warn("settings " + where + " " + problem + " and could not be moved aside (" + why +
       "); started with empty settings, kept in memory until the game closes");
  store_.reset();
}

void Settings::save() {
  if (!store_) return;
  // What is written must read back: at most kMaxKeys keys of at most kMaxKeyBytes, so the
  // text stays far below the file limit. When a stored file held more, the keys the game
  // has used this run go first and the rest fill what is left in key order.
  nlohmann::json j = nlohmann::json::object();
  auto fits = [](const std::string& key) { return key.size() <= kMaxKeyBytes; };
  for (auto& [key, value] : values_)
    if (j.size() < kMaxKeys && fits(key) && touched_.contains(key)) j[key] = value;
  for (auto& [key, value] : values_)
    if (j.size() < kMaxKeys && fits(key) && !touched_.contains(key)) j[key] = value;
  if (j.size() < values_.size() && !warnedDropped_) {
    warnedDropped_ = true;
    warn("settings " + inQuotes(store_->where()) + " held " + std::to_string(values_.size()) +
         " keys; saving the " + std::to_string(j.size()) + " this game keeps (at most " +
         std::to_string(kMaxKeys) + ", of at most " + std::to_string(kMaxKeyBytes) + " bytes)");
  }
  std::string error;
  if (store_->save(j.dump(2) + "\n", error)) return;
  warn("cannot save settings to " + inQuotes(store_->where()) + " (" + error +
       "); settings are kept in memory until the game closes");
  store_.reset();
}

void Settings::touch(std::string_view key) const {
  if (touched_.size() < kMaxKeys && touched_.find(key) == touched_.end()) touched_.emplace(key);
}

int Settings::getInt(std::string_view key) const {
  touch(key);
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

bool Settings::has(std::string_view key) const {
  touch(key);
  return values_.find(key) != values_.end();
}

void Settings::setInt(std::string_view key, int value) {
  touch(key);
  auto it = values_.find(key);
  if (it == values_.end())
    values_.emplace(std::string(key), value);
  else
    it->second = value;
  save();
}

void Settings::dump(nlohmann::json& root) const {
  nlohmann::json& prefs = root["prefs"] = nlohmann::json::object();
  for (auto& [key, value] : values_) prefs[key] = value;
}

}  // namespace gc
