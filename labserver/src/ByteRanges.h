#pragma once

// A Range header read against the size of what is served. No number of the header is trusted:
// positions are read saturating (a position of 2^64 or more is simply past any end), compared
// with the size before anything is computed from them, and every part that comes back lies
// inside the body.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace labserver {

struct ByteRange {
  uint64_t first = 0;  // the first and last byte sent, both inside the body; first <= last
  uint64_t last = 0;

  uint64_t length() const { return last - first + 1; }
};

struct RangeAnswer {
  enum class Kind {
    whole,          // send the whole body, as without the header
    partial,        // send `parts` (206)
    unsatisfiable,  // no part starts inside the body (416)
  };
  Kind kind = Kind::whole;
  std::vector<ByteRange> parts;  // partial: in the order asked for, none overlapping
};

// A reply to a Range header sends each part it names whole: parts that overlap, or a great
// many, would make a few bytes of header ask for a reply many times the body's size. Such a
// request is answered with the whole body, once, as common servers answer it.
inline constexpr size_t kMaxRangeParts = 100;

// How to answer a Range header's value for a body of `size` bytes. The whole body when the
// header cannot be read, is not in bytes, names more than kMaxRangeParts parts or parts that
// overlap, or asks for the end of an empty body. Otherwise the parts that start inside the body,
// an end past it cut to the last byte and a suffix longer than the body taken as all of it;
// unsatisfiable when there is none (an empty body has no byte to start at).
RangeAnswer answerRange(std::string_view header, uint64_t size);

}  // namespace labserver
