/*
 * Renders a view hierarchy as indented text, one line per view, returned as a string. printView
 * writes a view's common properties and layer, then a section for each kit type the view casts to.
 * It then recurses into subviews one level deeper and finally prints any keyboard input and
 * accessory views. The small printers and the two operator<< overloads give colours and images
 * that may be absent a fixed spelling, "none" when missing.
 */
#include "support/ViewTree.h"

#include <optional>
#include <sstream>

#include "kit/foundation/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/Control.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Toolbar.h"
#include "kit/ui/ViewController.h"

namespace testsupport {
namespace {

// Streams a colour that may be absent, writing "none" for a missing one and kit's own form
// otherwise.
std::ostream& operator<<(std::ostream& out, const std::optional<kit::Color>& c) {
  if (!c) return out << "none";
  return kit::operator<<(out, *c);
}

std::ostream& operator<<(std::ostream& out, const std::shared_ptr<kit::Image>& image) {
  if (!image) return out << "none";
  // A named image prints its name in quotes, with " template" added when it renders as a template;
  // any other image prints its pixel size, e.g. "64x48 pixels".
  if (image->isNamed()) return out << "\"" << image->name << "\"" << (image->templateRendering ? " template" : "");
  return out << image->width << "x" << image->height << " pixels";
}

void printLayer(std::ostream& out, const kit::Layer& l) {
  // Layer fields print in a fixed order; sublayers appear only as a count.
  out << " layer{radius " << l.cornerRadius << (l.masksToBounds ? " masks" : "") << " border " << l.borderWidth << " "
      << l.borderColor << " shadow " << l.shadowColor << " " << l.shadowOpacity << " (" << l.shadowOffset.width << ","
      << l.shadowOffset.height << ") " << l.shadowRadius << (l.shouldRasterize ? " rasterized" : "") << " z "
      << l.zPosition << " sublayers " << l.sublayers.size() << "}";
}

void printControl(std::ostream& out, const kit::Control& c) {
  out << " control{" << (c.isEnabled() ? "enabled" : "disabled") << (c.isSelected() ? " selected" : "")
      << (c.isHighlighted() ? " highlighted" : "") << " align " << int(c.contentHorizontalAlignment()) << "/"
      << int(c.contentVerticalAlignment()) << " targets";
  // The seven events are listed in a fixed order, so each count keeps its place in the line, e.g.
  // " targets 0 1 0 0 0 0 0".
  for (auto event : {kit::ControlEvent::touchDown, kit::ControlEvent::touchUpInside, kit::ControlEvent::valueChanged,
                     kit::ControlEvent::editingDidBegin, kit::ControlEvent::editingChanged,
                     kit::ControlEvent::editingDidEnd, kit::ControlEvent::editingDidEndOnExit}) {
    out << " " << c.targetCount(event);
  }
  out << "}";
}

void printButton(std::ostream& out, const kit::Button& b) {
  out << " button{type " << int(b.buttonType());
  // Each of the four states prints as [number "title" colour image background], with an empty
  // title when none is set.
  for (auto state : {kit::ControlState::normal, kit::ControlState::highlighted, kit::ControlState::selected,
                     kit::ControlState::disabled}) {
    out << " [" << int(state) << " \"" << b.title(state).value_or("") << "\" " << b.titleColor(state) << " "
        << b.image(state) << " " << b.backgroundImage(state) << "]";
  }
  const auto& c = b.contentEdgeInsets();
  const auto& t = b.titleEdgeInsets();
  const auto& i = b.imageEdgeInsets();
  // Content, title and image insets print in that order, each as top,left,bottom,right.
  out << " insets " << c.top << "," << c.left << "," << c.bottom << "," << c.right << " " << t.top << "," << t.left
      << "," << t.bottom << "," << t.right << " " << i.top << "," << i.left << "," << i.bottom << "," << i.right << "}";
}

void printView(std::ostream& out, const kit::View& v, int depth) {
  // Indentation is two spaces per level of depth; enum values print as numbers throughout.
  out << std::string(size_t(depth) * 2, ' ') << v.className() << " " << v.frame() << " bounds-origin " << v.bounds().x()
      << "," << v.bounds().y() << " bg " << v.backgroundColor() << " alpha " << v.alpha()
      << (v.isHidden() ? " hidden" : "") << (v.isUserInteractionEnabled() ? "" : " no-touch")
      << (v.clipsToBounds() ? " clips" : "") << " mode " << int(v.contentMode()) << " tint " << v.tintColor() << " tag "
      << v.tag() << " mask " << v.autoresizingMask();
  const auto& t = v.transform();
  // An untransformed view's line has no transform section.
  if (!t.isIdentity())
    out << " transform " << t.scaleX << "," << t.scaleY << "," << t.translateX << "," << t.translateY;
  printLayer(out, v.layer());
  if (auto owner = v.owningViewController()) out << " view-of " << owner->className();
  // When lastAnimation returns one, its duration and starting frame, alpha, transform and
  // background are shown.
  if (const auto* a = v.lastAnimation()) {
    out << " animated{" << a->duration << "s from " << a->fromFrame << " alpha " << a->fromAlpha << " transform "
        << a->fromTransform.scaleX << "," << a->fromTransform.scaleY << "," << a->fromTransform.translateX << ","
        << a->fromTransform.translateY << " bg " << a->fromBackgroundColor << "}";
  }
  // Each typed section below is checked separately, so a view that casts to several of these types
  // gets every matching section, in this order.
  if (auto* label = dynamic_cast<const kit::Label*>(&v)) {
    out << " label{\"" << label->text() << "\" " << label->font() << " " << label->textColor() << " align "
        << int(label->textAlignment()) << " lines " << label->numberOfLines() << " break "
        << int(label->lineBreakMode()) << (label->adjustsFontSizeToFitWidth() ? " shrinks " : " ")
        << label->minimumScaleFactor() << "}";
  }
  if (auto* control = dynamic_cast<const kit::Control*>(&v)) printControl(out, *control);
  if (auto* button = dynamic_cast<const kit::Button*>(&v)) printButton(out, *button);
  if (auto* field = dynamic_cast<const kit::TextField*>(&v)) {
    out << " field{\"" << field->text() << "\" placeholder \"" << field->placeholder() << "\" "
        << field->placeholderColor() << " " << field->font() << " " << field->textColor() << " align "
        << int(field->textAlignment()) << " border " << int(field->borderStyle()) << " return "
        << int(field->returnKeyType()) << " keyboard " << int(field->keyboardType())
        << (field->isSecureTextEntry() ? " secure" : "") << (field->inputView() ? " input-view" : "")
        << (field->inputAccessoryView() ? " accessory" : "") << (field->delegate() ? " delegate" : "")
        << (field->isEditing() ? " editing" : "") << "}";
  }
  if (auto* text = dynamic_cast<const kit::TextView*>(&v)) {
    const auto& inset = text->textContainerInset();
    out << " text{\"" << text->text() << "\" " << text->font() << " " << text->textColor() << " align "
        << int(text->textAlignment()) << (text->isEditable() ? " editable" : "") << " inset " << inset.top << ","
        << inset.left << "," << inset.bottom << "," << inset.right << " padding " << text->lineFragmentPadding()
        << (text->inputView() ? " input-view" : "") << (text->inputAccessoryView() ? " accessory" : "")
        << (text->delegate() ? " delegate" : "") << (text->isEditing() ? " editing" : "") << "}";
  }
  if (auto* picker = dynamic_cast<const kit::DatePicker*>(&v)) {
    out << " date{" << picker->date().timeIntervalSince1970() << " mode " << int(picker->datePickerMode()) << " style "
        << int(picker->preferredDatePickerStyle()) << "}";
  }
  if (auto* toolbar = dynamic_cast<const kit::Toolbar*>(&v)) {
    out << " items{";
    for (const auto& item : toolbar->items()) out << " \"" << item->title() << "\" " << int(item->style());
    out << " }";
  }
  if (auto* image = dynamic_cast<const kit::ImageView*>(&v)) {
    out << " image{" << image->image() << " " << image->highlightedImage() << "}";
  }
  out << "\n";
  // Children print after the view's own line, each one level deeper, in subviews order.
  for (const auto& child : v.subviews()) printView(out, *child, depth + 1);
  // What a text entry shows in place of the keyboard and above it, made when the screen loads.
  if (const auto* inputs = v.keyboardInputs()) {
    for (const auto* extra : {inputs->inputView().get(), inputs->inputAccessoryView().get()}) {
      if (!extra) continue;
      // Each extra view gets a label line one level in, then its own tree two levels in.
      out << std::string(size_t(depth + 1) * 2, ' ') << (extra == inputs->inputView().get() ? "input " : "accessory ")
          << "view:\n";
      printView(out, *extra, depth + 2);
    }
  }
}

}  // namespace

// Starts at depth 0, so the root's line has no indentation.
std::string viewTreeText(const kit::View& root) {
  std::ostringstream out;
  printView(out, root, 0);
  return out.str();
}

}  // namespace testsupport
