#include "ui/TextViewPlaceholder.h"

#include "kit/foundation/Color.h"

namespace {

// The text view's own delegate: keeps the placeholder in step with the text. The text view
// keeps it alive; it does not keep the text view.
class PlaceholderDelegate : public kit::TextViewDelegate {
 public:
  void textViewDidChange(kit::TextView& textView) override { placeholderTextViewDidChange(textView); }
};

}  // namespace

std::shared_ptr<kit::Label> placeholderLabel(kit::TextView& textView) {
  for (const auto& subview : textView.subviews()) {
    if (subview->tag() == kPlaceholderLabelTag) {
      if (auto label = std::dynamic_pointer_cast<kit::Label>(subview)) return label;
    }
  }
  return nullptr;
}

void addPlaceholder(kit::TextView& textView, const std::string& text) {
  auto label = kit::View::make<kit::Label>();
  label->setText(text);
  label->sizeToFit();
  // Not fitted again after the font change: the label keeps the size of its default font.
  label->setFont(textView.font());
  label->setTextColor(kit::Color::lightGray());
  label->setTag(kPlaceholderLabelTag);
  label->setHidden(!textView.text().empty());
  textView.addSubview(label);
  resizePlaceholder(textView);

  auto delegate = std::make_shared<PlaceholderDelegate>();
  textView.setDelegate(delegate);
  textView.keepAlive(delegate);
  textView.setBoundsChangeHandler([](kit::TextView& view) { resizePlaceholder(view); });
}

void resizePlaceholder(kit::TextView& textView) {
  auto label = placeholderLabel(textView);
  if (!label) return;
  const double padding = textView.lineFragmentPadding();
  const double x = padding;
  const double y = textView.textContainerInset().top - 2;
  const double width = textView.frame().width() - padding * 2;
  label->setFrame(kit::Rect{x, y, width, label->frame().height()});
}

std::optional<std::string> placeholder(kit::TextView& textView) {
  if (auto label = placeholderLabel(textView)) return label->text();
  return std::nullopt;
}

void setPlaceholder(kit::TextView& textView, const std::optional<std::string>& text) {
  if (auto label = placeholderLabel(textView)) {
    label->setText(text.value_or(""));
    label->sizeToFit();
  } else if (text) {
    addPlaceholder(textView, *text);
  }
}

void placeholderTextViewDidChange(kit::TextView& textView) {
  if (auto label = placeholderLabel(textView)) label->setHidden(!textView.text().empty());
}
