#pragma once

// The whole of a view tree as text, one view a line, indented by depth: each view's class, frame,
// look (colours, alpha, layer, transform), its text and fonts, a control's state, titles and
// action counts. Two trees that print the same show a person the same thing; a change that must
// not alter what a screen shows is checked by printing its tree before and after.
//
//   std::string before = testsupport::viewTreeText(*popUp->view());

#include <string>

namespace kit {
class View;
}  // namespace kit

namespace testsupport {

std::string viewTreeText(const kit::View& root);

}  // namespace testsupport
