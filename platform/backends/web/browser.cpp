#include "platform/backends/web/browser.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

namespace gc {

namespace {

// Local storage can be missing or refuse (private modes, a full quota, storage turned
// off): each call answers with a status rather than throwing into the game.
// Returns a malloc'ed copy of the item, or null when there is none; *status: 0 none,
// 1 text, -1 storage unreadable; *length: its bytes (a U+0000 in it is a zero byte).
EM_JS(char*, gc_storage_get, (const char* key, int* status, int* length), {
  var value = null;
  try {
    value = window.localStorage.getItem(UTF8ToString(key));
  } catch (e) {
    HEAP32[status >> 2] = -1;
    return 0;
  }
  if (value == null) {
    HEAP32[status >> 2] = 0;
    return 0;
  }
  HEAP32[status >> 2] = 1;
  var size = lengthBytesUTF8(value) + 1;
  var p = _malloc(size);
  HEAP32[length >> 2] = stringToUTF8(value, p, size);
  return p;
});

// Returns 1 when stored, else 0.
EM_JS(int, gc_storage_set, (const char* key, const char* value), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    return 1;
  } catch (e) {
    return 0;
  }
});

// Copies an item to another in the page itself, so that the copy is exact whatever the
// text holds (U+0000, lone surrogates). Returns 1 when the copy is stored and reads back
// the same, else 0.
EM_JS(int, gc_storage_copy, (const char* from, const char* to), {
  try {
    var value = window.localStorage.getItem(UTF8ToString(from));
    if (value == null) return 0;
    var key = UTF8ToString(to);
    window.localStorage.setItem(key, value);
    return window.localStorage.getItem(key) == value ? 1 : 0;
  } catch (e) {
    return 0;
  }
});

EM_JS(void, gc_storage_remove, (const char* key), {
  try {
    window.localStorage.removeItem(UTF8ToString(key));
  } catch (e) {
  }
});

EM_JS(void, gc_open_tab, (const char* address),
      { window.open(UTF8ToString(address), '_blank', 'noopener,noreferrer'); });

EM_JS(int, gc_online, (), { return navigator.onLine ? 1 : 0; });

}  // namespace

void openInNewTab(const std::string& address) {
  gc_open_tab(address.c_str());
}

bool browserOnline() {
  return gc_online() != 0;
}

SettingsStore::Loaded LocalStorageSettingsStore::load() {
  int status = 0, length = 0;
  char* text = gc_storage_get(kItem, &status, &length);
  Loaded loaded;
  if (status < 0) {
    loaded.status = Loaded::Status::Unreadable;
    loaded.error = "the browser's local storage cannot be read";
  } else if (status > 0) {
    loaded.status = Loaded::Status::Text;
    loaded.text.assign(text, size_t(length));  // all of it: a zero byte in it makes it bad JSON
  }
  std::free(text);
  return loaded;
}

bool LocalStorageSettingsStore::save(const std::string& text, std::string& error) {
  if (gc_storage_set(kItem, text.c_str())) return true;
  error = "the browser refused to store it (storage turned off or full)";
  return false;
}

std::string LocalStorageSettingsStore::where() const {
  return std::string("the browser's local storage (") + kItem + ")";
}

std::string LocalStorageSettingsStore::setAside(std::string& error) {
  // Earlier set-aside copies are kept: this one takes the first free item of
  // gadget-clinic.settings.bad, gadget-clinic.settings.bad.1, ...
  std::string aside;
  for (int n = 0; n < kMaxSetAside && aside.empty(); ++n) {
    std::string item = std::string(kSetAsideItem) + (n ? "." + std::to_string(n) : "");
    int taken = 0, length = 0;
    std::free(gc_storage_get(item.c_str(), &taken, &length));
    if (taken == 0) aside = item;
  }
  if (aside.empty()) {
    error = std::to_string(kMaxSetAside) + " earlier ones are there already";
    return "";
  }
  // The copy is made in the page, not through this program's UTF-8, so that it is exact;
  // the original goes only once the copy is kept.
  if (!gc_storage_copy(kItem, aside.c_str())) {
    error = "the browser's local storage cannot be written";
    return "";
  }
  gc_storage_remove(kItem);
  return "the browser's local storage (" + aside + ")";
}

}  // namespace gc
