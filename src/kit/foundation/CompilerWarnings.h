#pragma once

// GCC 12 warns falsely (its bug 105329, -Wrestrict) that assigning a short literal to a
// std::string copies between overlapping bytes, once the assignment is inlined at -O2 and above.
// The few assignments it picks on sit between these two, which silence that warning there only.
#if defined(__GNUC__) && !defined(__clang__)
#define KIT_LITERAL_ASSIGNMENT_BEGIN _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define KIT_LITERAL_ASSIGNMENT_END _Pragma("GCC diagnostic pop")
#else
#define KIT_LITERAL_ASSIGNMENT_BEGIN
#define KIT_LITERAL_ASSIGNMENT_END
#endif
