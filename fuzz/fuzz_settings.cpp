// Stored settings: the input is the stored text. Reading it either gives integers or sets
// the text aside; what is then saved reads back, within the 1 MB a stored file may have:
// the same values, or (when the text held more keys than a save keeps) some of them, the
// one the game set among them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/services/settings.h"

namespace {

struct Stored {
  std::string text;
  bool setAside = false;
};

class MemoryStore : public gc::SettingsStore {
 public:
  explicit MemoryStore(Stored& s) : stored_(s) {}
  Loaded load() override { return {Loaded::Status::Text, stored_.text, ""}; }
  bool save(const std::string& text, std::string&) override {
    stored_.text = text;
    return true;
  }
  std::string where() const override { return "memory"; }
  std::string setAside(std::string&) override {
    stored_.setAside = true;
    return "memory.bad";
  }

 private:
  Stored& stored_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Stored stored{std::string(reinterpret_cast<const char*>(data), size)};
  gc::Settings first(std::make_unique<MemoryStore>(stored));
  if (stored.setAside && !first.values().empty()) __builtin_trap();  // a bad file gives no settings
  first.setInt("Fuzz", 1);
  if (stored.text.size() > gc::FileSettingsStore::kMaxSettingsBytes) __builtin_trap();
  Stored again{stored.text};
  gc::Settings second(std::make_unique<MemoryStore>(again));
  if (again.setAside || second.getInt("Fuzz") != 1) __builtin_trap();
  bool allKept = first.values().size() <= gc::Settings::kMaxKeys;
  for (auto& [key, value] : first.values()) {
    allKept = allKept && key.size() <= gc::Settings::kMaxKeyBytes;
    auto it = second.values().find(key);
    if (it != second.values().end() && it->second != value) __builtin_trap();
  }
  for (auto& [key, value] : second.values())
    if (!first.values().contains(key)) __builtin_trap();
  if (allKept && second.values() != first.values()) __builtin_trap();
  return 0;
}
