/*
 * Gives the controller tests a ViewController subclass that appends "name.event" to a shared log
 * from each loading, appearance and parent-move hook it overrides. It also provides helpers to
 * make the log and the probes, and to filter a log down to appearance entries. Several probes can
 * share one log, so a test can check the order in which a container drives them. viewDidLoad also
 * records the opener's value and whether a navigation controller could be reached at load time.
 */
#pragma once

// A controller that writes its lifecycle into a shared log, for the controller tests.

#include <memory>
#include <string>
#include <vector>

#include "kit/ui/NavigationController.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"

namespace kit::testing {

using EventLog = std::shared_ptr<std::vector<std::string>>;

inline EventLog makeLog() { return std::make_shared<std::vector<std::string>>(); }

class Probe : public ViewController {
 public:
  Probe(std::string name, EventLog log) : name_(std::move(name)), log_(std::move(log)) {}
  const char* className() const override { return "Probe"; }

  // Set by an opener before the view loads.
  std::string value;
  std::string valueSeenAtLoad;
  bool hadNavigationControllerAtLoad = false;

  void loadView() override {
    note("loadView");
    ViewController::loadView();
  }
  void viewDidLoad() override {
    note("viewDidLoad");
    // Captured at load, so a test can tell whether the opener set value before the view loaded.
    valueSeenAtLoad = value;
    hadNavigationControllerAtLoad = navigationController() != nullptr;
  }
  void viewWillAppear(bool) override { note("willAppear"); }
  void viewDidAppear(bool) override { note("didAppear"); }
  void viewWillDisappear(bool) override { note("willDisappear"); }
  void viewDidDisappear(bool) override { note("didDisappear"); }
  void willMoveToParentViewController(ViewController* parent) override {
    note(parent ? "willMoveToParent" : "willMoveToNoParent");
  }
  void didMoveToParentViewController(ViewController* parent) override {
    note(parent ? "didMoveToParent" : "didMoveToNoParent");
  }

 private:
  void note(const std::string& event) {
    // A null log makes the probe silent instead of failing.
    if (log_) log_->push_back(name_ + "." + event);
  }
  std::string name_;
  EventLog log_;
};

inline std::shared_ptr<Probe> probe(const std::string& name, const EventLog& log) {
  return std::make_shared<Probe>(name, log);
}

// Only the appearance entries of a log (push and pop also move parents).
inline std::vector<std::string> appearances(const EventLog& log) {
  std::vector<std::string> out;
  for (const auto& e : *log) {
    // Matching "ppear" keeps willAppear, didAppear, willDisappear and didDisappear, and drops
    // loadView, viewDidLoad and the parent moves.
    if (e.find("ppear") != std::string::npos) out.push_back(e);
  }
  return out;
}

}  // namespace kit::testing
