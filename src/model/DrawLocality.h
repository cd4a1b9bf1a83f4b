#pragma once

// Where on the patient a specimen was drawn: left arm, left hand, right arm, right hand, or
// elsewhere. The codes are shown and sent as they are; the wheels list them in this order.

#include <string>
#include <vector>

enum class DrawLocality { LAM, LH, RAM, RH, OTHER };

// "LAM", "LH", "RAM", "RH", "OTHER".
const char* valueOf(DrawLocality locality);

// Every code, in wheel order.
const std::vector<std::string>& drawLocalityCodes();
