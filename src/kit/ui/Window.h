#pragma once

// The root of a view tree that is on screen. A window shows its root view controller's view
// and, above it, the views of the controllers presented from there. A new window is hidden;
// makeKeyAndVisible shows it, makes it the key window and lets the root controller appear.
// A root set on a visible window appears at once; the old root disappears.

#include <memory>
#include <optional>

#include "kit/ui/Transition.h"
#include "kit/ui/View.h"

namespace kit {

enum class UserInterfaceStyle { unspecified, light, dark };

class Window : public View {
 public:
  Window();  // the screen's bounds
  explicit Window(Rect frame);
  ~Window() override;
  const char* className() const override { return "Window"; }
  std::shared_ptr<Window> asWindow() const override;

  std::shared_ptr<ViewController> rootViewController() const { return root_; }
  void setRootViewController(std::shared_ptr<ViewController> controller);

  void makeKeyAndVisible();
  bool isKeyWindow() const;
  // The window made key last, while it lives.
  static std::shared_ptr<Window> keyWindow();
  // Forgets the key window (used between tests).
  static void resetKeyWindow();

  UserInterfaceStyle overrideUserInterfaceStyle() const { return style_; }
  void setOverrideUserInterfaceStyle(UserInterfaceStyle style) { style_ = style; }

  // What a person sees on top: the last controller presented from the root, or the root.
  std::shared_ptr<ViewController> topViewController() const;

  // One layout pass, as each refresh of the screen does: every controller whose view is in
  // this window hears viewWillLayoutSubviews, the tree lays out, then they all hear
  // viewDidLayoutSubviews. The shell runs it every frame; tests run it when they need it.
  void layoutPass();

  // ---- Motion
  // The push, pop, presentation or dismissal being drawn now, or nullptr once it has ended.
  const Transition* transition() const;
  // Records a controller transition starting now; it replaces one still running.
  void beginTransition(Transition transition);
  // A view animation in this window runs until `end` (clock seconds).
  void noteAnimationUntil(double end);
  // Touches are ignored while a transition runs or a view in the window animates, as on the
  // platform: the shell drops them and the test harness waits them out.
  bool isIgnoringTouches() const { return touchesIgnoredFor() > 0; }
  // Seconds until touches are taken again; 0 when they are taken now.
  double touchesIgnoredFor() const;

 protected:
  void layoutSubviews() override;

 private:
  bool isShown() const { return shownOnce_ && !isHidden(); }

  std::shared_ptr<ViewController> root_;
  UserInterfaceStyle style_ = UserInterfaceStyle::unspecified;
  bool shownOnce_ = false;
  // Let go of as soon as it is seen to have ended, with the leaving view it keeps.
  mutable std::optional<Transition> transition_;
  double animatingUntil_ = 0;
};

}  // namespace kit
