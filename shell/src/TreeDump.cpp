/*
 * Writes one line per view, depth-first, each child indented two spaces deeper than its parent,
 * and returns all the lines as one string.
 */
#include "TreeDump.h"

#include <sstream>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"

namespace shell {
namespace {

// Children are not visited once depth reaches maxDepth, so a maxDepth of 0 writes only the root's
// line. A text field's text is always quoted, even when empty, but a label's only when it is not
// empty.
void describe(std::ostringstream& out, const kit::View& view, int depth, int maxDepth) {
  out << std::string(size_t(depth) * 2, ' ') << view.className() << " " << view.frame();
  if (view.bounds().origin != kit::Point{}) out << " offset " << view.bounds().origin;
  if (view.isHidden()) out << " hidden";
  if (view.alpha() < 1) out << " alpha " << view.alpha();
  if (view.tag() != 0) out << " tag " << view.tag();
  if (auto* label = dynamic_cast<const kit::Label*>(&view); label && !label->text().empty()) {
    out << " \"" << label->text() << "\"";
  }
  if (auto* field = dynamic_cast<const kit::TextField*>(&view)) out << " text \"" << field->text() << "\"";
  out << "\n";
  if (depth >= maxDepth) return;
  for (const auto& child : view.subviews()) describe(out, *child, depth + 1, maxDepth);
}

}  // namespace

std::string describeTree(const kit::View& root, int maxDepth) {
  std::ostringstream out;
  describe(out, root, 0, maxDepth);
  return out.str();
}

}  // namespace shell
