#pragma once

// Factories for the plain controls that screens and cells build in code, so that each screen
// states only what differs (frame, font, colours, title).
//
//   lblName = makeLabel({12, 10, cardWidth - 140, 22}, kit::Font::boldSystem(16));
//   lblMiles = makeLabel({12, 34, cardWidth - 140, 18}, kit::Font::system(13), kit::Color::darkGray());
//   btnSubmit = makeConfirmButton("Submit", Palette::brandBlue());   // framed later by the layout
//   txtView = makeNotesTextView();                                   // then NotesBehaviour::attach
//
// Each returns a new view that is not yet in any superview.

#include <memory>
#include <string>

#include "kit/foundation/Color.h"
#include "kit/foundation/Geometry.h"
#include "kit/ui/Button.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"

// A label at `frame` in `font` and `color`.
std::shared_ptr<kit::Label> makeLabel(kit::Rect frame, kit::Font font, kit::Color color = kit::Color::black());
// The client's name at the top of a stop's card (the dashboard's rows, the collected list): bold
// 16, shrinking to three quarters to show a long name whole; a name longer still ends in "…".
std::shared_ptr<kit::Label> makeClientNameLabel(double width);

// A filled button: a system button with a white `title` on `background`, clipped to its bounds
// so that a corner radius set later rounds the fill. Its frame is left to the caller.
std::shared_ptr<kit::Button> makeButton(const std::string& title, kit::Color background);
// The same for the button that confirms what was typed (a form's Submit, Update or Add): a tap on
// it first ends the editing of its screen the normal way, so its action reads every field as its
// end of editing left it (kit::Control::confirmsEditing).
std::shared_ptr<kit::Button> makeConfirmButton(const std::string& title, kit::Color background);

// A rounded text field showing `placeholder` while empty, in the system font of 15 points. Its
// frame is left to the caller.
std::shared_ptr<kit::TextField> makeTextField(const std::string& placeholder);

// A button showing the named image, at `frame`.
std::shared_ptr<kit::Button> makeImageButton(kit::Rect frame, const char* image);

// The top row of a screen under the navigation bar (the order list, the order detail, the
// messages): the back arrow at the left, the heading centred (bold 18), and an image button at
// the right.
std::shared_ptr<kit::Button> makeHeaderBackButton();
std::shared_ptr<kit::Label> makeHeaderHeading();
std::shared_ptr<kit::Button> makeHeaderImageButton(const char* image);

// The bordered text view of a pop-up's notes: a 1-point light grey border, the default font.
std::shared_ptr<kit::TextView> makeNotesTextView(kit::Rect frame = {});
