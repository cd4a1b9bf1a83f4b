/*
 * Turns HTML into plain text in two passes: libxml2 parses the bytes into a tree, then walk visits
 * it depth first and feeds PlainText, which collapses white space and places line breaks. Element
 * names decide the handling. Skipped elements contribute nothing, br emits a line break, block
 * elements get a boundary before and after their children, and table cells get a pending space.
 * The preformatted flag passes down, so everything under a pre keeps its characters.
 */
#include "kit/foundation/HtmlText.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <mutex>
#include <set>
#include <string>

namespace kit {
namespace {

const std::set<std::string, std::less<>>& blockElements() {
  static const std::set<std::string, std::less<>> names = {
      "address", "article", "aside", "blockquote", "caption",    "center",  "dd",     "details", "dialog",
      "div",     "dl",      "dt",    "fieldset",   "figcaption", "figure",  "footer", "form",    "h1",
      "h2",      "h3",      "h4",    "h5",         "h6",         "header",  "hr",     "li",      "main",
      "nav",     "ol",      "p",     "pre",        "section",    "summary", "table",  "tr",      "ul"};
  return names;
}

bool isSkipped(std::string_view name) {
  return name == "script" || name == "style" || name == "head" || name == "title" || name == "template";
}

class PlainText {
 public:
  // Outside pre, white space only marks a pending space. That space is written before the next
  // visible character unless the output is empty or at a line start, so "a \n b" becomes "a b".
  // Inside pre each byte is kept, with "\r" written as "\n".
  void text(std::string_view s, bool preformatted) {
    for (char c : s) {
      const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
      if (preformatted) {
        out_ += c == '\r' ? '\n' : c;
        pendingSpace_ = false;
      } else if (space) {
        pendingSpace_ = true;
      } else {
        if (pendingSpace_ && !out_.empty() && out_.back() != '\n') out_ += ' ';
        pendingSpace_ = false;
        out_ += c;
      }
    }
  }
  void lineBreak() {
    out_ += '\n';
    pendingSpace_ = false;
  }
  // Adds a newline only when the output does not already end in one, so a div holding a p gives
  // one line break, not two.
  void blockBoundary() {
    if (!out_.empty() && out_.back() != '\n') out_ += '\n';
    pendingSpace_ = false;
  }
  void cellBoundary() { pendingSpace_ = true; }
  // Strips only leading and trailing newlines; output made of nothing but newlines gives an empty
  // string.
  std::string finish() {
    const size_t first = out_.find_first_not_of('\n');
    if (first == std::string::npos) return {};
    const size_t last = out_.find_last_not_of('\n');
    return out_.substr(first, last - first + 1);
  }

 private:
  std::string out_;
  bool pendingSpace_ = false;
};

void walk(xmlNode* node, PlainText& out, bool preformatted) {
  for (; node; node = node->next) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      if (node->content) out.text(reinterpret_cast<const char*>(node->content), preformatted);
      continue;
    }
    if (node->type != XML_ELEMENT_NODE) continue;
    const std::string_view name = node->name ? reinterpret_cast<const char*>(node->name) : "";
    if (isSkipped(name)) continue;
    if (name == "br") {
      out.lineBreak();
      continue;
    }
    const bool block = blockElements().count(name) > 0;
    const bool cell = name == "td" || name == "th";
    if (block) out.blockBoundary();
    if (cell) out.cellBoundary();
    walk(node->children, out, preformatted || name == "pre");
    if (block) out.blockBoundary();
    if (cell) out.cellBoundary();
  }
}

}  // namespace

std::optional<std::string> htmlToPlainText(std::string_view html) {
  if (html.empty()) return std::string();
  // htmlReadMemory takes its length as an int, so longer input gives nothing rather than a
  // truncated parse.
  if (html.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  static std::once_flag initialised;
  // Initialises libxml2 once per process, before the first parse on any thread.
  std::call_once(initialised, [] { xmlInitParser(); });
  const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
  htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8", options);
  if (!doc) return std::nullopt;
  PlainText out;
  walk(xmlDocGetRootElement(doc), out, false);
  xmlFreeDoc(doc);
  return out.finish();
}

}  // namespace kit
