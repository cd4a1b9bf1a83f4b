#pragma once

// A grey placeholder for text views, which have none of their own: a label with the tag 100
// inside the text view, laid out at the start of the text container, hidden while the view
// holds text. addPlaceholder makes the text view its own delegate (a small delegate object the
// view keeps), which shows and hides the label as the text changes; a screen that needs the
// text view's delegate for itself sets it after adding the placeholder and calls
// placeholderTextViewDidChange from its own textViewDidChange.

#include <memory>
#include <optional>
#include <string>

#include "kit/ui/Label.h"
#include "kit/ui/TextView.h"

// The tag of the placeholder label inside its text view.
inline constexpr int kPlaceholderLabelTag = 100;

// Adds the placeholder label: sized to fit its text (in the label's own default font), then
// given the text view's font and light grey text; hidden when the view already has text.
void addPlaceholder(kit::TextView& textView, const std::string& text);

// Places the placeholder label, if any, at the text container's line-fragment padding and
// 2 points above its top inset, as wide as the text view less the padding on both sides.
void resizePlaceholder(kit::TextView& textView);

// The placeholder's text; none when the text view has no placeholder.
std::optional<std::string> placeholder(kit::TextView& textView);
// Sets the placeholder's text (none empties it) and sizes it to fit; without a placeholder,
// a text creates one and none does nothing.
void setPlaceholder(kit::TextView& textView, const std::optional<std::string>& text);

// The placeholder label, if the text view has one.
std::shared_ptr<kit::Label> placeholderLabel(kit::TextView& textView);

// What the text view's own delegate does on every change: the label shows only while the text
// view is empty.
void placeholderTextViewDidChange(kit::TextView& textView);
