#pragma once

// The root of a view tree that is on screen. A window shows its root view controller's view
// and, above it, the views of the controllers presented from there. A new window is hidden;
// makeKeyAndVisible shows it, makes it the key window and lets the root controller appear.
// A root set on a visible window appears at once; the old root disappears.

#include <memory>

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

 protected:
  void layoutSubviews() override;

 private:
  bool isShown() const { return shownOnce_ && !isHidden(); }

  std::shared_ptr<ViewController> root_;
  UserInterfaceStyle style_ = UserInterfaceStyle::unspecified;
  bool shownOnce_ = false;
};

}  // namespace kit
