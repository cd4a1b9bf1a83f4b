#pragma once

// A very long conversation, as the server's list reply carries it: 2,000 messages whose HTML
// bodies run from a word to several paragraphs, half of them technician 101's own, every ninth
// with a file. The thread benchmarks open and scroll it.

#include <string>

#include <nlohmann/json.hpp>

inline constexpr int kLongThreadMessages = 2000;

// A word, a line, a paragraph, four paragraphs, or a signature; with markup and entities.
inline std::string longThreadBody(int i) {
  switch (i % 5) {
    case 0: return "<p>OK</p>";
    case 1: return "<p>Picked up <b>3 lavender tops</b> &amp; 2 gold at stop " + std::to_string(i) + ".</p>";
    case 2:
      return "<p>Can you check whether the <i>Downtown</i> hub has butterfly needles before 11:00? The last box "
             "was short by a dozen and the patients at Riverside need draws today.</p>";
    case 3: {
      std::string paragraphs;
      for (int p = 0; p < 4; ++p) {
        paragraphs += "<p>Paragraph " + std::to_string(p + 1) +
                      ": the courier will meet you at the north entrance; bring the cooler log, the signed "
                      "requisitions &amp; the spare labels. Call the desk if the gate is locked.</p>";
      }
      return paragraphs;
    }
    default: return "<div>Thanks &mdash; noted.<br>Dana</div>";
  }
}

// The list reply that holds the thread: one conversation of kLongThreadMessages records.
inline std::string longThreadReply() {
  nlohmann::json records = nlohmann::json::array();
  for (int i = 0; i < kLongThreadMessages; ++i) {
    const bool own = i % 2 == 0;
    records.push_back({{"message_id", "5000"},
                       {"subject", "Supplies for the week"},
                       {"message", longThreadBody(i)},
                       {"sender_id", own ? 101 : 3},
                       {"sender_name", own ? "Dana Whitfield" : "Office Admin"},
                       {"receiver_id", own ? "3" : "101"},
                       {"receiver_name", own ? "Office Admin" : "Dana Whitfield"},
                       {"datetime", "2026-01-0" + std::to_string(1 + i % 9) + " 1" + std::to_string(i % 10) + ":42:10"},
                       {"filelink", i % 9 == 0 ? "https://lab.example.test/files/a-" + std::to_string(i) : ""},
                       {"filename", i % 9 == 0 ? "sheet-" + std::to_string(i) + ".pdf" : ""}});
  }
  nlohmann::json conversations = nlohmann::json::array();
  conversations.push_back(std::move(records));
  nlohmann::json reply = {
      {"status", "OK"}, {"message", "Messages found"}, {"message_details", std::move(conversations)}};
  return reply.dump();
}
