#pragma once

// A patient's orders as the order pop-ups read them, and the values the collection pop-up
// composes from what the technician entered (the draw moment is ui/DrawMoment.h). Plain
// functions, no views.
//
// An order entry is one element of a patient row's "orderlist": an object with "orderid"
// (number), "ordercode" (text) and "labtestcode" (text). An entry that is no object, or whose
// "orderid" is no number, names no order: it still shows its line, but it has no id to send,
// to reject or to drop.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/DrawLocality.h"

// The collection pop-up offers one rejection button per order, for the first seven orders.
inline constexpr size_t kOrderButtonCount = 7;

// The entry's "orderid" as decimal text ("501"); nothing when it has none that is a number.
std::optional<std::string> orderIdText(const nlohmann::json& entry);
// The entry's text under `key`; "" when missing or not text.
std::string orderEntryText(const nlohmann::json& entry, const char* key);
// The line beside an order's button: its code, one blank, its lab tests ("ORD-501 CBC").
std::string orderLineText(const nlohmann::json& entry);
// The ids of the list's orders as decimal texts, in list order (entries without one skipped).
std::vector<std::string> orderIdsOf(const nlohmann::json& list);
// The ids joined with "," ("" for none).
std::string joinedOrderIds(const std::vector<std::string>& ids);
// Removes the first entry whose id is `orderId`; false (the list unchanged) when none is.
bool removeFirstOrder(nlohmann::json& list, const std::string& orderId);

// The code the wheel's Done fills in when no row was chosen.
inline constexpr const char* kDefaultDrawLocality = "LAM";
// The code that asks for the free text of the Others row.
inline constexpr const char* kOtherDrawLocality = "OTHER";
// Height of the Others row for a chosen code: shown for "OTHER", hidden for any other.
inline constexpr double kOthersRowHeight = 49;
double othersRowHeight(const std::string& code);
