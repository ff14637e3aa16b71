// The browser's services that the engine's own services reach on the web: opening a link
// in a new tab, whether the browser is online, and the settings kept in local storage.
// Compiled into the engine only by the web build; the engine's services call these where
// the native build spawns an opener, asks the network interfaces or writes a file.
//
//   openInNewTab("https://example.org/");   // window.open, a new tab, no opener
//   if (browserOnline()) ...                // navigator.onLine
//   auto store = std::make_unique<LocalStorageSettingsStore>();
//
// Local storage holds the settings as the text of settings.json (a JSON object of
// integers, the same keys and values as on the desktop) under one item, so that a write
// replaces all of them at once. Left out: other storage (IndexedDB, cookies), telling
// whether a popup blocker stopped the tab.
#pragma once

#include <string>

#include "platform/services/settings.h"

namespace gc {

void openInNewTab(const std::string& address);
bool browserOnline();

class LocalStorageSettingsStore : public SettingsStore {
 public:
  // The local storage item the settings live in.
  static constexpr const char* kItem = "gadget-clinic.settings";
  static constexpr const char* kSetAsideItem = "gadget-clinic.settings.bad";

  Loaded load() override;
  bool save(const std::string& text, std::string& error) override;
  std::string where() const override;
  std::string setAside(std::string& error) override;
};

}  // namespace gc
