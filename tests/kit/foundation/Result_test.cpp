// The one shape of a value-or-why: a text value is never taken for an error, and a failure
// keeps its own error kind.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kit/foundation/Result.h"

namespace {

// Both branches carry text, one as an error and one as a value, so the two sides of a
// Result<std::string> can only be told apart by ok().
kit::Result<std::string> label(bool works) {
  if (!works) return kit::failure("no label");
  return std::string("^XA^XZ");
}

struct Refusal {
  int code = 0;
};

}  // namespace

TEST(Result, TextValueAndTextErrorStayApart) {
  auto made = label(true);
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(*made, "^XA^XZ");
  // Comparing a Result with a plain value compares the held value, when there is one.
  EXPECT_EQ(made, "^XA^XZ");
  EXPECT_EQ(made.value_or("none"), "^XA^XZ");

  auto refused = label(false);
  ASSERT_FALSE(refused.ok());
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.error(), "no label");
  EXPECT_EQ(refused.value_or("none"), "none");
  EXPECT_FALSE(refused == "no label") << "an error never compares equal to a value";
}

TEST(Result, CarriesItsOwnErrorKindAndMoveOnlyValues) {
  kit::Result<std::unique_ptr<int>, Refusal> owned = std::make_unique<int>(7);
  ASSERT_TRUE(owned.ok());
  // Calling value() on the moved Result hands over the move-only unique_ptr.
  std::unique_ptr<int> taken = std::move(owned).value();
  EXPECT_EQ(*taken, 7);

  // failure() wraps any error type, here Refusal, not only text.
  kit::Result<std::unique_ptr<int>, Refusal> refused = kit::failure(Refusal{404});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, 404);
}

TEST(Result, VoidResultIsSuccessUntilGivenAFailure) {
  // A default-constructed Result<void> is a success.
  kit::Result<void> done;
  EXPECT_TRUE(done.ok());
  kit::Result<void> failed = kit::failure("disk full");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "disk full");
}
