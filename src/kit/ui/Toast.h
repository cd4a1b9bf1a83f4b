#pragma once

// Short messages over a view. One toast at a time for the whole application: showing a new
// one replaces the one on screen at once (toasts are not queued). A toast leaves after its
// duration on the clock, when it is tapped, or with its host view: when the host dies or is
// taken out of the tree it was in when the toast appeared (a pop-up's view being removed).
//
// Look: amber background (RGB 239/187/60), white text, rounded corners; centred in the host or
// near its bottom edge. The toast is drawn above everything the window shows, a pop-up's dim
// and the progress overlay included, and takes no touches: its own view lies in no view tree
// (its frame is in window coordinates), so a touch on it reaches the view under it, and the
// shell draws Toast::current() last. A tap where it is drawn also takes it away (tap()).

#include <functional>
#include <memory>
#include <string>

#include "kit/foundation/Color.h"
#include "kit/foundation/Image.h"
#include "kit/ui/Font.h"
#include "kit/ui/View.h"

namespace kit {

enum class ToastPosition { centre, bottom };

struct ToastStyle {
  Color backgroundColor = Color::rgb(239, 187, 60);
  Color messageColor = Color::white();
  Font messageFont = Font::system(16);
  std::string title;             // none when empty
  std::shared_ptr<Image> image;  // none when null
};

class Toast : public std::enable_shared_from_this<Toast> {
 public:
  static constexpr double defaultDuration = 3.0;
  static constexpr double horizontalPadding = 10;
  static constexpr double verticalPadding = 10;
  static constexpr double bottomMargin = 30;

  // Shows `message` over `host` for `duration` seconds, replacing the toast on screen.
  // Nothing is shown without a host.
  static std::shared_ptr<Toast> show(const std::shared_ptr<View>& host, std::string message,
                                     double duration = defaultDuration, ToastPosition position = ToastPosition::centre,
                                     ToastStyle style = {});
  // The toast on screen, or nullptr.
  static std::shared_ptr<Toast> current();
  // Takes the toast on screen away (used between tests, and by the shell).
  static void hideCurrent();
  // Called with each toast as it is shown, so a toast replaced within the same turn is still
  // seen (tests record them). An empty function removes the observer.
  static void setShowObserver(std::function<void(const std::shared_ptr<Toast>&)> observer);

  const std::string& message() const { return message_; }
  double duration() const { return duration_; }
  ToastPosition position() const { return position_; }
  const ToastStyle& style() const { return style_; }
  std::shared_ptr<View> hostView() const { return host_.lock(); }
  // Clock time it appeared.
  double shownAt() const { return shownAt_; }
  // The toast's own view, in no tree; its frame is where it is drawn, in window coordinates.
  const std::shared_ptr<View>& view() const { return view_; }

  bool isVisible() const;
  // A person's tap where the toast is drawn: it goes away (the touch goes on to what is under it).
  void tap();
  void hide();

  Toast(std::shared_ptr<View> host, std::string message, double duration, ToastPosition position, ToastStyle style);

 private:
  void build();

  std::weak_ptr<View> host_;
  std::weak_ptr<View> hostRoot_;
  std::string message_;
  double duration_;
  ToastPosition position_;
  ToastStyle style_;
  double shownAt_ = 0;
  bool hidden_ = false;
  std::shared_ptr<View> view_;
};

}  // namespace kit
