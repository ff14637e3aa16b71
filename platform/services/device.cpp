/*
 * Judges each address the game wants opened, keeps the request in links_ with its state, and tells
 * whether a network interface is up. openLink() has judgeLink() decide; an accepted request goes
 * straight to open(), or waits until answerLink() names it by its index. Entries are only ever
 * appended, so an index handed to the gate stays good. Opener processes that were started are
 * collected by process id in the Input phase and once more at destruction.
 */
#include "platform/services/device.h"

#ifdef __EMSCRIPTEN__
#include "platform/backends/web/browser.h"
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

#include <cstring>

#include <nlohmann/json.hpp>

namespace gc {

namespace {

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The identifier is pasted into a web address, so it may hold only characters that need no
// escaping there and cannot begin another parameter.
bool isPackageName(std::string_view id) {
  if (id.empty()) return false;
  for (char c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_'))
      return false;
  return true;
}

}  // namespace

LinkRequest judgeLink(std::string_view address) {
  LinkRequest r;
  r.asked = address;
  for (char c : address)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      r.refusal = "it contains a control character";
      return r;
    }
  if (startsWithNoCase(address, "https://")) {
    if (address.size() == 8 || address[8] == '/') {
      r.refusal = "it names no host";
      return r;
    }
    r.opened = address;
    return r;
  }
  constexpr std::string_view kStore = "market://details?id=";
  if (startsWithNoCase(address, kStore)) {
    std::string_view id = address.substr(kStore.size());
    // With "a.b&hl=de" this leaves "a.b"; without an '&' find() gives npos and substr() keeps the
    // whole text.
    id = id.substr(0, id.find('&'));  // further parameters (a language ...) do not matter
    if (!isPackageName(id)) {
      r.refusal = "it names no valid application";
      return r;
    }
    r.opened = "https://play.google.com/store/apps/details?id=" + std::string(id);
    return r;
  }
  if (startsWithNoCase(address, "market:"))
    r.refusal = "only store pages (market://details?id=...) can be opened";
  else
    r.refusal = "only https: and market: addresses are opened";
  return r;
}

const char* linkStateName(LinkState state) {
  switch (state) {
    case LinkState::Waiting:
      return "waiting";
    case LinkState::Opened:
      return "opened";
    case LinkState::Closed:
      return "closed";
    case LinkState::Refused:
      return "refused";
  }
  return "?";
}

Device::~Device() {
  reapOpeners();
}

bool Device::openLink(std::string_view address) {
  LinkRequest r = judgeLink(address);
  if (!r.refusal.empty()) {
    warn("link not opened: \"" + r.asked + "\": " + r.refusal);
    links_.push_back(std::move(r));
    return false;
  }
  // Older requests are closed before the new one is stored as Waiting, so at most one request
  // waits at a time.
  closeWaiting();
  if (!gate_) {
    open(r);
    links_.push_back(std::move(r));
    return true;
  }
  r.state = LinkState::Waiting;
  links_.push_back(std::move(r));
  // The request is already stored as Waiting here, so a gate that answers from inside askFor()
  // finds it under this index.
  gate_->askFor(links_.size() - 1);
  return true;
}

void Device::answerLink(size_t request, bool yes) {
  if (request >= links_.size() || links_[request].state != LinkState::Waiting) return;
  LinkRequest& r = links_[request];
  if (yes)
    open(r);
  else
    r.state = LinkState::Closed;
}

void Device::setGate(LinkGate* gate) {
  if (gate != gate_) closeWaiting();
  gate_ = gate;
}

void Device::closeWaiting() {
  for (LinkRequest& r : links_)
    if (r.state == LinkState::Waiting) r.state = LinkState::Closed;
}

void Device::open(LinkRequest& r) {
  // Opened means let through: the state is set before the opener starts, and a failed start adds a
  // warning but does not change it.
  r.state = LinkState::Opened;
  if (options_.headless)
    diag("link (headless, not opened): " + r.opened);
  else
    spawnOpener(r.opened);
}

void Device::spawnOpener(const std::string& address) {
#ifdef __EMSCRIPTEN__
  // In the browser a link opens in a new tab, and the game's own tab stays.
  openInNewTab(address);
  diag("link opened in a new tab: " + address);
#else
  // The address is one argument of its own: nothing in it is interpreted.
  std::string program = options_.opener;
  // posix_spawnp takes pointers to non-const characters, hence the local copy of the program name
  // and the cast; the nullptr ends the argument list.
  char* argv[] = {program.data(), const_cast<char*>(address.c_str()), nullptr};
  pid_t pid = 0;
  // The error number comes back as the result, so the message is made from err and not from errno.
  int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (err != 0) {
    warn("cannot open " + address + ": " + program + ": " + std::strerror(err));
    return;
  }
  diag("link opened: " + address);
  openers_.push_back(int(pid));
#endif
}

void Device::reapOpeners() {
#ifndef __EMSCRIPTEN__
  // With WNOHANG waitpid gives 0 while the child still runs, so that id is kept for the next
  // round. An ended child gives its id and an error gives -1; both drop the entry, and the frame
  // never waits.
  std::erase_if(openers_, [](int pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
#endif
}

void Device::onPhase(Phase phase) {
  if (phase == Phase::Input && !openers_.empty()) reapOpeners();
}

bool Device::networkReachable() const {
  if (options_.offline) return false;
#ifdef __EMSCRIPTEN__
  return browserOnline();
#else
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
    // An interface can be listed without an address, so the null test must come before the family
    // is read below.
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) continue;
    int family = a->ifa_addr->sa_family;
    found = family == AF_INET || family == AF_INET6;
  }
  freeifaddrs(list);
  return found;
#endif
}

void Device::dump(nlohmann::json& root) const {
  nlohmann::json& list = root["links"] = nlohmann::json::array();
  for (auto& l : links_) {
    nlohmann::json entry = {{"asked", l.asked}, {"state", linkStateName(l.state)}};
    if (l.state == LinkState::Refused) entry["refusal"] = l.refusal;
    list.push_back(std::move(entry));
  }
  root["quit"] = engine_.quitRequested();
}

}  // namespace gc
