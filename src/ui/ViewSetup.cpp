/*
 * Fills in kit views in one call each, taking colours, text, fonts and images by value and moving
 * them into the view. Most set-up functions end by turning clipping on through the local clip
 * helper, which keeps the view's clipping flag and its layer's mask in step. setBorder groups the
 * three layer border settings that setUpView and setUpBorderedImageView share. The shadow helpers
 * turn both flags off instead. chainTextFields links return keys through weak pointers, and
 * htmlAttributedString prints a console line when conversion fails.
 */
#include "ui/ViewSetup.h"

#include "kit/foundation/Console.h"
#include "kit/foundation/HtmlText.h"
#include "kit/ui/Control.h"
#include "kit/ui/Responder.h"
#include "kit/ui/Screen.h"

namespace {

// The platform's clipping and its layer's masking are one setting; kit keeps both, so set both.
void clip(kit::View& view, bool clips) {
  view.setClipsToBounds(clips);
  view.layer().masksToBounds = clips;
}

// Sets only the layer's border and leaves clipping to the caller, so rounded corners cut the
// content only once clip has also run.
void setBorder(kit::View& view, double cornerRadius, kit::Color borderColor, double borderWidth) {
  view.layer().cornerRadius = cornerRadius;
  view.layer().borderColor = std::move(borderColor);
  view.layer().borderWidth = borderWidth;
}

}  // namespace

void setUpButton(kit::Button& button, kit::Rect frame, kit::Color titleColor, std::string title,
                 kit::Color backgroundColor) {
  button.setFrame(frame);
  button.setTitleColor(std::move(titleColor), kit::ControlState::normal);
  button.setTitle(std::move(title), kit::ControlState::normal);
  button.setBackgroundColor(std::move(backgroundColor));
  clip(button, true);
}

void setUpView(kit::View& view, kit::Rect frame, kit::Color backgroundColor, double cornerRadius,
               kit::Color borderColor, double borderWidth) {
  view.setFrame(frame);
  view.setBackgroundColor(std::move(backgroundColor));
  setBorder(view, cornerRadius, std::move(borderColor), borderWidth);
  clip(view, true);
}

void setUpLabel(kit::Label& label, kit::Rect frame, kit::Color backgroundColor, std::string text, kit::Color textColor,
                kit::Font font, kit::TextAlignment alignment) {
  label.setFrame(frame);
  label.setBackgroundColor(std::move(backgroundColor));
  label.setText(std::move(text));
  label.setTextColor(std::move(textColor));
  label.setFont(std::move(font));
  label.setTextAlignment(alignment);
  clip(label, true);
}

void setFrameAndColors(kit::TextField& field, kit::Rect frame, kit::Color textColor, kit::Color backgroundColor) {
  field.setFrame(frame);
  field.setTextColor(std::move(textColor));
  field.setBackgroundColor(std::move(backgroundColor));
}

void setLeftPadding(kit::TextField& field, double width) {
  // The padding height is read once from the field's frame as it is now, so set the frame first.
  // For example, a 200×40 field with width 10 gets a 10×40 view at the origin, and a later frame
  // change leaves that height as it was.
  field.setLeftView(kit::View::make(kit::Rect{0, 0, width, field.frame().height()}));
  // With the mode set to always, the inset holds whether or not the field is being edited.
  field.setLeftViewMode(kit::TextFieldViewMode::always);
}

void setUpTextView(kit::TextView& textView, kit::Rect frame, kit::Color backgroundColor, std::string firstText,
                   std::string secondText, kit::Color textColor, double cornerRadius) {
  textView.setFrame(frame);
  textView.setBackgroundColor(std::move(backgroundColor));
  textView.setText(std::move(firstText));
  textView.setText(std::move(secondText));
  textView.setTextColor(std::move(textColor));
  textView.layer().cornerRadius = cornerRadius;
  clip(textView, true);
}

void setUpImageView(kit::ImageView& imageView, kit::Rect frame, std::shared_ptr<kit::Image> image) {
  imageView.setFrame(frame);
  imageView.setImage(std::move(image));
  clip(imageView, true);
  // Aspect fit keeps the image's proportions inside the frame, leaving empty bands where the two
  // aspect ratios differ.
  imageView.setContentMode(kit::ContentMode::scaleAspectFit);
}

void setUpBorderedImageView(kit::ImageView& imageView, kit::Rect frame, kit::Color backgroundColor, double cornerRadius,
                            kit::Color borderColor, double borderWidth, std::shared_ptr<kit::Image> image) {
  imageView.setFrame(frame);
  imageView.setBackgroundColor(std::move(backgroundColor));
  setBorder(imageView, cornerRadius, std::move(borderColor), borderWidth);
  imageView.setImage(std::move(image));
  clip(imageView, true);
}

void setUpRoundedLabel(kit::Label& label, kit::Rect frame, kit::Color backgroundColor, kit::Color textColor,
                       std::string text, kit::TextAlignment alignment, double cornerRadius) {
  label.setFrame(frame);
  label.setBackgroundColor(std::move(backgroundColor));
  label.setTextColor(std::move(textColor));
  label.setText(std::move(text));
  label.setTextAlignment(alignment);
  label.layer().cornerRadius = cornerRadius;
  clip(label, true);
}

void setImageTint(kit::ImageView& imageView, kit::Color color) {
  // Only a non-null image is swapped for its template rendering. With no image, only the tint
  // changes, and an image set later is not turned into a template by this call.
  if (const auto& image = imageView.image()) imageView.setImage(image->withTemplateRendering());
  imageView.setTintColor(std::move(color));
}

void addDashedBorder(kit::View& view, kit::Color strokeColor, std::vector<double> dashPattern, double lineWidth,
                     double cornerRadius) {
  const kit::Rect bounds = view.bounds();
  auto shape = std::make_shared<kit::ShapeLayer>();
  shape->bounds = bounds;
  // The layer is centred on the view, so its bounds coincide with the view's. For bounds of
  // 100×40, the position is (50, 20).
  shape->position = kit::Point{bounds.width() / 2, bounds.height() / 2};
  // With no fill, only the dashed stroke is drawn over the view's content.
  shape->fillColor = std::nullopt;
  shape->strokeColor = std::move(strokeColor);
  shape->lineWidth = lineWidth;
  shape->lineJoinRound = true;
  shape->lineDashPattern = std::move(dashPattern);
  shape->pathRect = bounds;
  shape->pathCornerRadius = cornerRadius;
  view.layer().addSublayer(std::move(shape));
}

void addRaisedShadow(kit::View& view) {
  auto& layer = view.layer();
  // Both flags go off, the reverse of clip, so nothing outside the bounds, the shadow included, is
  // masked away.
  view.setClipsToBounds(false);
  layer.masksToBounds = false;
  layer.shadowColor = kit::Color::darkGray();
  layer.shadowOpacity = 0.5;
  layer.shadowOffset = kit::Size{1, 1};
  layer.shadowRadius = 3;
}

void dropShadow(kit::View& view, bool scale) {
  addRaisedShadow(view);
  auto& layer = view.layer();
  // Set after addRaisedShadow, this overwrites any corner radius the view had before.
  layer.cornerRadius = 10;
  layer.shouldRasterize = true;
  // The bitmap is drawn at the screen's scale, for example 3 on a 3× screen, or at 1 when scale is
  // false.
  layer.rasterizationScale = scale ? kit::Screen::scale : 1;
}

void chainTextFields(const std::vector<std::shared_ptr<kit::TextField>>& fields) {
  // The guard protects fields.back() below, which would be undefined on an empty vector.
  if (fields.empty()) return;
  // Testing i + 1 < size avoids unsigned wrap of size - 1. With one field the loop does nothing,
  // and that field only gets the "done" handling.
  for (size_t i = 0; i + 1 < fields.size(); ++i) {
    const auto& field = fields[i];
    // Held weakly so one field's target does not keep the next field alive. If the next field has
    // gone, the closure does nothing.
    std::weak_ptr<kit::TextField> next = fields[i + 1];
    field->setReturnKeyType(kit::ReturnKeyType::next);
    field->addTarget(
        next, "becomeFirstResponder",
        [next] {
          if (auto n = next.lock()) n->becomeFirstResponder();
        },
        kit::ControlEvent::editingDidEndOnExit);
  }
  const auto& last = fields.back();
  // The last field's closure holds the field weakly; a strong capture would make the field own a
  // pointer to itself.
  std::weak_ptr<kit::TextField> weakLast = last;
  last->setReturnKeyType(kit::ReturnKeyType::done);
  last->addTarget(
      weakLast, "resignFirstResponder",
      [weakLast] {
        if (auto l = weakLast.lock()) l->resignFirstResponder();
      },
      kit::ControlEvent::editingDidEndOnExit);
}

std::optional<std::string> htmlAttributedString(const kit::Data& data) {
  auto text = kit::htmlToPlainText(data);
  // The converter's optional is returned unchanged, so the caller gets std::nullopt on failure,
  // after the console line.
  if (!text) kit::console("error: the data couldn't be read as an HTML document in UTF-8");
  return text;
}
