#include "ui/Controls.h"

#include <utility>

std::shared_ptr<kit::Label> makeLabel(kit::Rect frame, kit::Font font, kit::Color color) {
  auto label = kit::View::make<kit::Label>(frame);
  label->setFont(std::move(font));
  label->setTextColor(std::move(color));
  return label;
}

std::shared_ptr<kit::Button> makeButton(const std::string& title, kit::Color background) {
  auto button = kit::View::make<kit::Button>(kit::ButtonType::system);
  button->setTitle(title, kit::ControlState::normal);
  button->setTitleColor(kit::Color::white(), kit::ControlState::normal);
  button->setBackgroundColor(std::move(background));
  button->setClipsToBounds(true);
  return button;
}

std::shared_ptr<kit::TextField> makeTextField(const std::string& placeholder) {
  auto field = kit::View::make<kit::TextField>();
  field->setPlaceholder(placeholder);
  field->setBorderStyle(kit::TextBorderStyle::roundedRect);
  field->setFont(kit::Font::system(15));
  return field;
}

std::shared_ptr<kit::TextView> makeNotesTextView(kit::Rect frame) {
  auto textView = kit::View::make<kit::TextView>(frame);
  textView->layer().borderWidth = 1;
  textView->layer().borderColor = kit::Color::lightGray();
  return textView;
}
