// Plays a scenario through the built program, headless, in a folder of its own where
// the scenario's dumps land, and reads back what it wrote. For tests whose target
// defines GC_PROGRAM (the path of gadget-clinic):
//
//   ScenarioRun r = playScenario("shell_first_run", prefsFolder);
//   ASSERT_EQ(r.status, 0) << r.err;
//   json box = r.dump("first_run_box.json");
//   EXPECT_TRUE(shown(box, "PrivacyBox/PrivacyCard/PrivacyPanel"));
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace gc::test {

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A temporary folder of this process, emptied when made and removed with its last handle.
struct TempFolder {
  std::filesystem::path path;
  explicit TempFolder(const std::string& name)
      : path(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
};

struct ScenarioRun {
  int status = -1;
  std::string err;               // the program's standard error
  std::vector<std::string> log;  // the game's log lines
  std::shared_ptr<TempFolder> folder;

  // A dump the scenario wrote (`dump NAME` in the scenario).
  nlohmann::json dump(const std::string& name) const {
    std::filesystem::path p = folder->path / name;
    if (!std::filesystem::exists(p)) {
      ADD_FAILURE() << "the scenario wrote no " << name << "\n" << err;
      return nlohmann::json::object();
    }
    return nlohmann::json::parse(readFile(p));
  }
  bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
};

// Plays scenarios/NAME.txt with the settings in `prefs`; `extra` options are added.
inline ScenarioRun playScenario(const std::string& scenario, const std::filesystem::path& prefs,
                                const std::string& extra = "", int seed = 3) {
  static int runs = 0;
  ScenarioRun r;
  r.folder = std::make_shared<TempFolder>("gc_run_" + std::to_string(++runs));
  const std::filesystem::path file = std::filesystem::path(GC_SOURCE_DIR) / "scenarios" / (scenario + ".txt");
  std::string cmd = "cd " + r.folder->path.string() + " && " + GC_PROGRAM + " --headless --seed " +
                    std::to_string(seed) + " --prefs " + prefs.string() + " --scenario " + file.string() +
                    " --log log.txt " + extra + " 2>err.txt";
  int rc = std::system(cmd.c_str());
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.err = readFile(r.folder->path / "err.txt");
  std::istringstream lines(readFile(r.folder->path / "log.txt"));
  for (std::string l; std::getline(lines, l);) r.log.push_back(l);
  return r;
}

// The object at this path in a dump (a failure when there is none).
inline nlohmann::json objectAt(const nlohmann::json& dump, const std::string& path) {
  for (const nlohmann::json& o : dump["objects"])
    if (o["path"] == path) return o;
  ADD_FAILURE() << "no object " << path << " in the dump";
  return nlohmann::json::object();
}
inline bool shown(const nlohmann::json& dump, const std::string& path) {
  return objectAt(dump, path)["activeInHierarchy"] == true;
}

}  // namespace gc::test
