/*
 * Builds the shared controls. Each factory makes a new view, sets its fonts, colours, borders or
 * image, and returns it for the caller to frame and add. The three header factories place their
 * views in one row below the status and navigation bars, using the position and height constants
 * defined here.
 */
#include "ui/Controls.h"

#include <utility>

#include "kit/foundation/Image.h"
#include "kit/ui/Screen.h"

namespace {

// The top of the row: below the status bar and the navigation bar.
constexpr double kHeaderY = kit::Screen::statusBarHeight + kit::Screen::navigationBarHeight + 4;
// Row height shared by the back button, the heading and the right image button, so all three line
// up.
constexpr double kHeaderHeight = 36;

}  // namespace

std::shared_ptr<kit::Button> makeImageButton(kit::Rect frame, const char* image) {
  auto button = kit::View::make<kit::Button>(frame);
  button->setImage(kit::Image::named(image), kit::ControlState::normal);
  return button;
}

std::shared_ptr<kit::Label> makeLabel(kit::Rect frame, kit::Font font, kit::Color color) {
  auto label = kit::View::make<kit::Label>(frame);
  label->setFont(std::move(font));
  label->setTextColor(std::move(color));
  return label;
}

std::shared_ptr<kit::Label> makeClientNameLabel(double width) {
  // The label sits at x 12 and is 22 high. With a minimum scale of 0.75, the 16-point font can
  // shrink to 12 points before the tail is cut.
  auto label = makeLabel({12, 10, width, 22}, kit::Font::boldSystem(16));
  label->setAdjustsFontSizeToFitWidth(true);
  label->setMinimumScaleFactor(0.75);
  label->setLineBreakMode(kit::LineBreakMode::byTruncatingTail);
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

std::shared_ptr<kit::Button> makeConfirmButton(const std::string& title, kit::Color background) {
  auto button = makeButton(title, std::move(background));
  // The Submit-style variant differs from makeButton only in this flag; colour, clipping and title
  // are the same.
  button->setConfirmsEditing(true);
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

std::shared_ptr<kit::Button> makeHeaderBackButton() {
  // Occupies x 8 to 48, the left end of the header row.
  return makeImageButton({8, kHeaderY, 40, kHeaderHeight}, "back");
}

std::shared_ptr<kit::Label> makeHeaderHeading() {
  // The heading runs from x 56 to 56 short of the right edge. That leaves 8 points of gap beside
  // the 40-wide buttons at x 8 and at width minus 48.
  auto heading = makeLabel({56, kHeaderY, kit::Screen::width - 112, kHeaderHeight}, kit::Font::boldSystem(18));
  heading->setTextAlignment(kit::TextAlignment::center);
  return heading;
}

std::shared_ptr<kit::Button> makeHeaderImageButton(const char* image) {
  // Occupies width minus 48 to width minus 8, mirroring the back button.
  return makeImageButton({kit::Screen::width - 48, kHeaderY, 40, kHeaderHeight}, image);
}
