// Device services: opening links, the build's identity, whether a network is reachable.
//
//   device().openLink("market://details?id=" + std::string(appId()));  // the store page
//   device().openLink(siteUrl());
//   if (device().networkReachable()) ...
//   Engine::current().quit();                                          // quitting
//
// A link waits at a gate first, where the game installed one (device().setGate): the
// gate asks a grown-up, then answers with answerLink(id, open), and only a yes opens it.
// Without a gate an accepted address opens at once.
//
// Only https: and market: addresses are opened; anything else is refused with a
// diagnostic, before any gate. A market://details?id=X address opens the store's web page for X, since a
// desktop has no store app. Links are opened by the desktop's own opener (xdg-open),
// started directly with the address as its one argument, never through a shell, so no
// character in an address can run a command. Headless runs open nothing (a link let
// through is recorded as opened all the same). Every request is recorded in order with
// what became of it: the dump's "links" lists {asked, state} ("waiting" at the gate,
// "opened", "closed" by the gate, "refused" with its refusal), and "quit" tells whether
// the game asked to quit.
//
// Left out: other schemes (mail, telephone), telling whether the opener succeeded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace gc {

// The application identifier (the store's id) and the maker's site, set by the build.
constexpr std::string_view appId() {
  return GC_APP_ID;
}
constexpr std::string_view siteUrl() {
  return GC_SITE_URL;
}

enum class LinkState { Waiting, Opened, Closed, Refused };
// "waiting", "opened", "closed", "refused".
const char* linkStateName(LinkState state);

struct LinkRequest {
  std::string asked;
  std::string opened;   // the address to hand to the opener; "" when refused
  std::string refusal;  // why it was refused; "" when accepted
  LinkState state = LinkState::Refused;
};

// What the game puts in front of links: told of each accepted request, by its index in
// device().links(), it answers later through device().answerLink.
class LinkGate {
 public:
  virtual ~LinkGate() = default;
  virtual void askFor(size_t request) = 0;
};

// What openLink would do with an address (no side effects): the address to open, or a
// refusal.
LinkRequest judgeLink(std::string_view address);

struct DeviceOptions {
  bool headless = true;             // record links, open none
  bool offline = false;             // report no network
  std::string opener = "xdg-open";  // program that opens an address, found on PATH
};

class Device : public Service {
 public:
  Device(Engine& engine, DeviceOptions options) : engine_(engine), options_(std::move(options)) {}
  ~Device() override;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Returns whether the address was accepted: opened, or waiting at the gate.
  bool openLink(std::string_view address);
  const std::vector<LinkRequest>& links() const { return links_; }
  // The gate's answer for a waiting request: open it, or close it unopened. A request
  // that is not waiting stays as it is.
  void answerLink(size_t request, bool open);
  // The gate (nullptr: none). Taking it away closes a request waiting at it; a request
  // that comes while another waits closes the older one.
  void setGate(LinkGate* gate);
  LinkGate* gate() const { return gate_; }

  // Openers started and not yet seen to end (each frame's input phase looks).
  size_t openersRunning() const { return openers_.size(); }

  // Some network interface other than loopback is up (never, when offline is set).
  bool networkReachable() const;

  void onPhase(Phase phase) override;
  void dump(nlohmann::json& root) const override;

 private:
  void open(LinkRequest& r);
  void closeWaiting();
  void spawnOpener(const std::string& address);
  void reapOpeners();

  Engine& engine_;
  DeviceOptions options_;
  std::vector<LinkRequest> links_;
  LinkGate* gate_ = nullptr;
  std::vector<int> openers_;  // process ids of openers not yet reaped
};

inline Device& device() {
  return Engine::current().service<Device>();
}

}  // namespace gc
