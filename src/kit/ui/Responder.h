#pragma once

// First-responder tracking and the keyboard. One view at a time is first responder: the text
// field or text view being edited. View::becomeFirstResponder / resignFirstResponder change
// it; Responder::current() reads it. The keyboard "appears" when a view becomes first
// responder and "disappears" when editing ends with no successor: the will-show and will-hide
// notifications go out through the default NotificationCenter with the keyboard's frame in
// screen coordinates under keyboardFrameEndKey (a kit::Rect).

#include <memory>
#include <string>

#include "kit/foundation/Geometry.h"

namespace kit {

class View;

enum class ReturnKeyType { defaultKey, go, next, done, search, send };
enum class KeyboardType { defaultType, emailAddress, numberPad, decimalPad, phonePad };

// The keyboard settings of a text-entry view (text field, text view, search bar).
class KeyboardInputs {
 public:
  virtual ~KeyboardInputs() = default;
  // Shown instead of the keyboard when set (a picker, a date picker).
  const std::shared_ptr<View>& inputView() const { return inputView_; }
  void setInputView(std::shared_ptr<View> view) { inputView_ = std::move(view); }
  // Shown above the keyboard or the input view (a toolbar).
  const std::shared_ptr<View>& inputAccessoryView() const { return inputAccessoryView_; }
  void setInputAccessoryView(std::shared_ptr<View> view) { inputAccessoryView_ = std::move(view); }
  ReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool secure) { secure_ = secure; }

  // The frame the keyboard takes at the bottom of the screen with these settings.
  Rect keyboardFrame() const;

 private:
  std::shared_ptr<View> inputView_;
  std::shared_ptr<View> inputAccessoryView_;
  ReturnKeyType returnKeyType_ = ReturnKeyType::defaultKey;
  KeyboardType keyboardType_ = KeyboardType::defaultType;
  bool secure_ = false;
};

class Responder {
 public:
  static inline const std::string keyboardWillShowNotification = "KeyboardWillShowNotification";
  static inline const std::string keyboardWillHideNotification = "KeyboardWillHideNotification";
  static inline const std::string keyboardFrameEndKey = "KeyboardFrameEndUserInfoKey";
  // The system keyboard's height on the phone screen, without an accessory view.
  static constexpr double keyboardHeight = 336;

  // The first responder, if any (and still alive).
  static std::shared_ptr<View> current();
  // Ends editing without asking the delegate (the view left the tree, or endEditing(true)).
  static void forceResign();
  // Forgets the first responder without any callbacks (used between tests).
  static void reset();

 private:
  friend class View;
  static void set(const std::shared_ptr<View>& view);
};

// Keyboard avoidance: when enabled, the shell scrolls the edited field above the keyboard.
// A global switch the application turns on once at launch.
class KeyboardAvoidance {
 public:
  static void enable() { enabled() = true; }
  static void disable() { enabled() = false; }
  static bool isEnabled() { return enabled(); }

 private:
  static bool& enabled() {
    static bool on = false;
    return on;
  }
};

}  // namespace kit
