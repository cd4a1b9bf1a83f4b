// The printer simulator's handling of host status queries within what a label sends.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "PrinterSimulator.h"

namespace printersim {
namespace {

TEST(PrinterQueries, AreTakenOutLeftToRightAndAnsweredInOrder) {
  const struct {
    const char* received;
    const char* kept;
    size_t hostStatus;
    size_t extendedStatus;
  } cases[] = {
      {"", "", 0, 0},
      {"~HS", "", 1, 0},
      {"^XA^FDlabel^FS^XZ", "^XA^FDlabel^FS^XZ", 0, 0},
      {"~HS^XA^XZ~HQES", "^XA^XZ", 1, 1},
      {"~HQES~HS~HS", "", 2, 1},
      {"~HQ~H", "~HQ~H", 0, 0},  // cut short: not a query
      {"~H~HSS", "~HS", 1, 0},   // what is left around a query is not read again
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.received);
    EXPECT_EQ(withoutQueries(c.received), c.kept);
    EXPECT_EQ(answersTo(c.received).size(),
              c.hostStatus * answersTo("~HS").size() + c.extendedStatus * answersTo("~HQES").size());
  }
}

// A label of many queries is stripped in time that grows with its length: sixteen times the
// bytes take about sixteen times as long, far from the square a pass per query would take.
TEST(PrinterQueries, StrippingGrowsLinearlyWithTheLabel) {
  auto label = [](size_t queries) {
    std::string text;
    for (size_t i = 0; i < queries; ++i) text += i % 8 == 0 ? "^FD~HS" : "~HS";
    return text;
  };
  auto fastest = [](const std::string& text) {
    double best = 1e9;
    for (int run = 0; run < 7; ++run) {
      auto start = std::chrono::steady_clock::now();
      std::string kept = withoutQueries(text);
      double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      EXPECT_EQ(kept.size(), static_cast<size_t>(std::count(text.begin(), text.end(), '^')) * 3);  // each "^FD"
      best = std::min(best, seconds);
    }
    return best;
  };
  const double small = fastest(label(8 * 1024));
  const double large = fastest(label(16 * 8 * 1024));
  EXPECT_LT(large / small, 64.0) << "small " << small << " s, large " << large << " s";
}

}  // namespace
}  // namespace printersim
