#include "platform/services/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include <nlohmann/json.hpp>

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
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // what() starts with the library's own error code in brackets; a person needs the rest.
    std::string what = e.what();
    size_t end = what.find("] ");
    error = end == std::string::npos ? what : what.substr(end + 2);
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
      error = "the value of \"" + key + "\" is not an integer: " + value.dump();
      return false;
    }
    out[key] = value.get<int>();
  }
  return true;
}

}  // namespace

// ---- the file store ----

FileSettingsStore::FileSettingsStore(std::string folder)
    : folder_(std::move(folder)), file_((std::filesystem::path(folder_) / "settings.json").string()) {}

SettingsStore::Loaded FileSettingsStore::load() {
  Loaded out;
  int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // No file, or no folder (a missing one, or a path through a file): nothing stored yet.
    if (errno == ENOENT || errno == ENOTDIR) return out;
    out.status = Loaded::Status::Unreadable;
    out.error = lastError();
    return out;
  }
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.status = Loaded::Status::Unreadable;
      out.error = lastError();
      ::close(fd);
      return out;
    }
    if (n == 0) break;
    out.text.append(buffer, size_t(n));
  }
  ::close(fd);
  out.status = Loaded::Status::Text;
  return out;
}

bool FileSettingsStore::save(const std::string& text, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  std::string temp = file_ + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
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
  if (ok && std::rename(temp.c_str(), file_.c_str()) != 0) {
    ok = false;
    error = lastError();
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Makes the rename itself last through a power cut; failing here loses nothing now.
  int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

std::string FileSettingsStore::setAside(std::string& error) {
  std::string bad = file_ + ".bad";
  if (std::rename(file_.c_str(), bad.c_str()) != 0) {
    error = lastError();
    return "";
  }
  return bad;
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
  if (!aside.empty())
    warn("settings " + where + " " + problem + "; moved it to " + inQuotes(aside) +
         " and started with empty settings");
  else
    warn("settings " + where + " " + problem + " and could not be moved aside (" + why +
         "); started with empty settings");
}

void Settings::save() {
  if (!store_) return;
  nlohmann::json j = nlohmann::json::object();
  for (auto& [key, value] : values_) j[key] = value;
  std::string error;
  if (store_->save(j.dump(2) + "\n", error)) return;
  warn("cannot save settings to " + inQuotes(store_->where()) + " (" + error +
       "); settings are kept in memory until the game closes");
  store_.reset();
}

int Settings::getInt(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

bool Settings::has(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void Settings::setInt(std::string_view key, int value) {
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
