#pragma once

// The order type of a patient row ("order_type", a number): how its orders are marked collected.

#include <cstdint>

enum class OrderType : int64_t {
  statusChange = 1,   // through the order collection pop-up
  newCollection = 2,  // on the collection screen; batch collection and the collection button too
};
