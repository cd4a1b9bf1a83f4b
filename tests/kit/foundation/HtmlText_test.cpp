/*
 * Table tests for two text helpers: htmlToPlainText, which turns markup into display text, and
 * ByteCountFormatter, which prints byte counts in chosen units.
 */
#include "kit/foundation/HtmlText.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/foundation/ByteCountFormatter.h"

namespace {

struct HtmlCase {
  const char* name;
  std::string html;
  std::string text;
};

TEST(HtmlText, MarkupDroppedEntitiesDecodedBreaksAndBlocksBecomeLines) {
  // Block elements, br and table rows each become one line break, and inline tags vanish. Runs of
  // white space collapse to one space with the ends trimmed. Only pre keeps its spacing, and a
  // no-break space survives collapsing.
  const HtmlCase cases[] = {
      {"plain text", "Please call the office", "Please call the office"},
      {"inline markup", "<b>Tube</b> <i>2</i> is <span style='x'>ready</span>", "Tube 2 is ready"},
      {"entities", "Fish &amp; chips &lt;3 &quot;now&quot; &#233;t&eacute; &#x1F600;",
       "Fish & chips <3 \"now\" \u00E9t\u00E9 \U0001F600"},
      {"no-break space stays", "a&nbsp;b", "a\u00A0b"},
      {"br", "line one<br>line two<br/>line three", "line one\nline two\nline three"},
      {"paragraphs", "<p>First</p><p>Second</p>", "First\nSecond"},
      {"divs and lists", "<div>Intro<ul><li>one</li><li>two</li></ul>Done</div>", "Intro\none\ntwo\nDone"},
      {"white space collapses", "  a \n\n   b\t c  ", "a b c"},
      {"pre keeps its spacing", "<pre>a  b\nc</pre>", "a  b\nc"},
      {"script and style dropped", "<style>p{}</style><script>alert(1)</script>Hi", "Hi"},
      {"whole page", "<html><head><title>T</title></head><body><h1>Hello</h1><p>World</p></body></html>",
       "Hello\nWorld"},
      {"broken markup", "<p>unclosed <b>bold<p>next", "unclosed bold\nnext"},
      {"table cells", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a b\nc"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(kit::htmlToPlainText(c.html), c.text) << c.name;
}

struct ByteCase {
  int64_t bytes;
  const char* text;
};

TEST(ByteCountFormatter, KilobytesAndMegabytesAsDownloadProgressShowsThem) {
  kit::ByteCountFormatter formatter;
  // Only kilobytes and megabytes are allowed, counted in steps of 1000.
  formatter.setAllowedUnits(kit::ByteCountFormatter::useKB | kit::ByteCountFormatter::useMB);
  // Worked roundings: 3 bytes shows as 1 KB rather than 0, and 1'499 is 1.499 KB, shown as 1 KB.
  // 999'999 would round to 1000 KB, so it moves up to 1 MB. 12'345'678 gives 12.3 MB with one
  // decimal.
  const ByteCase cases[] = {
      {0, "Zero KB"},        {3, "1 KB"},
      {1'000, "1 KB"},       {1'499, "1 KB"},
      {512'000, "512 KB"},   {999'999, "1 MB"},
      {1'500'000, "1.5 MB"}, {12'345'678, "12.3 MB"},
      {2'000'000, "2 MB"},   {1'234'000'000, "1,234 MB"},
      {-1, "-1 KB"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatter.stringFromByteCount(c.bytes), c.text) << c.bytes;

  kit::ByteCountFormatter all;
  // With no units set, small counts are shown in bytes (singular for 1), and large ones reach GB.
  EXPECT_EQ(all.stringFromByteCount(1), "1 byte");
  EXPECT_EQ(all.stringFromByteCount(999), "999 bytes");
  EXPECT_EQ(all.stringFromByteCount(2'500'000'000), "2.5 GB");
}

}  // namespace
