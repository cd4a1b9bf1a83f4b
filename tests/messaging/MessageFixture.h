#pragma once

// What the message-screen tests share: the server's message records and replies, and the
// application signed in as technician "7" over a stand-in dashboard, onto which a test pushes
// the message screen the way its openers do.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kit/foundation/FileManager.h"
#include "kit/media/DocumentPickerViewController.h"
#include "kit/media/ImagePickerController.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Storyboard.h"
#include "messaging/MessageCell.h"
#include "messaging/MessageVC.h"
#include "model/SharedState.h"
#include "support/AppHarness.h"
#include "support/JsonWith.h"

namespace messagetest {

using nlohmann::json;
using testsupport::AlertSeen;
using testsupport::AppHarness;
using testsupport::ToastSeen;

using testsupport::with;

// A record of a general thread.
inline json generalRecord(const std::string& id, const std::string& subject, json extra = {}) {
  return with({{"message_id", id},
               {"subject", subject},
               {"message", "<p>Hello <b>Dana</b></p>"},
               {"sender_id", 7},
               {"sender_name", "Dana Reyes"},
               {"receiver_id", "3"},
               {"receiver_name", "Office Admin"},
               {"datetime", "2021-03-04 10:15:00"},
               {"filelink", ""},
               {"filename", ""}},
              extra);
}

// A record of an order's conversation.
inline json orderRecord(const std::string& id, const std::string& subject, json extra = {}) {
  return with({{"conversation_id", id},
               {"conversation_subject", subject},
               {"conversation_message", "<p>About the order</p>"},
               {"sender_id", 3},
               {"sender_name", "Office Admin"},
               {"receiver_id", "7"},
               {"receiver_name", "Dana Reyes"},
               {"datetime", "2021-05-06 08:00:00"},
               {"filelink", "null"},
               {"filename", ""}},
              extra);
}

// The names of an upload's text parts, in order.
inline std::vector<std::string> textPartNames(const testsupport::UploadSeen& upload) {
  std::vector<std::string> names;
  for (const auto& part : upload.parts()) {
    if (!part.fileName) names.push_back(part.name);
  }
  return names;
}

inline std::string partText(const testsupport::UploadSeen& upload, const std::string& name) {
  auto part = upload.part(name);
  return part ? part->data : "(no part)";
}

inline json messagesReply(json conversations, const std::string& message = "Messages found") {
  return {{"status", "OK"}, {"message", message}, {"message_details", std::move(conversations)}};
}

inline json adminsReply() {
  return {{"status", "OK"},
          {"adminlist",
           {{{"admin_id", 3}, {"admin_name", "Office Admin"}}, {{"admin_id", 12}, {"admin_name", "Lab Desk"}}}}};
}

// As the dashboard's endpoint answers: numeric ids.
inline json hubsReply() {
  return {{"status", "OK"},
          {"total_records", 2},
          {"servicehublist",
           {{{"servicehub_id", 21}, {"servicehub_name", "North Hub"}},
            {{"servicehub_id", "22"}, {"servicehub_name", "South Hub"}}}}};
}

// How the message screen was opened.
struct Opening {
  std::string screenType;
  std::string orderID;
  std::string orderRef;
  std::string clientID;
  std::string patientID;
  std::string openedFrom;  // messageOpenedFrom, set with the push
};

inline const Opening kSideMenu{};
inline const Opening kFromOrderList{"order", "808", "ORD-808", "", "", "0"};
inline const Opening kFromClient{"order", "808", "ORD-808", "31", "P-3", "1"};

class MessageScreenTest : public ::testing::Test {
 protected:
  MessageScreenTest() {
    app.usePlaceholderFor("HomeVC");
    app.launchSignedIn("7");
  }

  // Pushes the message screen as its opener does; its loads stay unanswered.
  MessageVC& open(const Opening& opening) {
    auto screen = kit::Storyboard::named("Main").instantiate<MessageVC>("MessageVC");
    if (!screen) throw std::runtime_error("no message screen");
    screen->screenType = opening.screenType;
    screen->orderID = opening.orderID;
    screen->orderRef = opening.orderRef;
    screen->selectedMessageClientID = opening.clientID;
    screen->selectedMessagePatientID = opening.patientID;
    if (!opening.openedFrom.empty()) messageOpenedFrom = opening.openedFrom;
    app.navigation()->pushViewController(screen, false);
    app.settle();
    return *screen;
  }

  // Opens the screen and answers its pick lists and its first load.
  MessageVC& openLoaded(const Opening& opening, json conversations = json::array()) {
    auto& screen = open(opening);
    app.nextRequest("adminlist").reply(adminsReply());
    if (opening.screenType != "order") app.nextRequest("servicehub").reply(hubsReply());
    app.nextRequest(opening.screenType == "order" ? "fetchorderconversation" : "fetchmessages")
        .reply(messagesReply(std::move(conversations)));
    app.advance(1.0);  // the load's toast has gone, so it covers nothing the test taps
    return screen;
  }

  std::shared_ptr<MessageCell> cellAt(MessageVC& screen, int row) {
    auto cell = std::dynamic_pointer_cast<MessageCell>(
        screen.tblMessageList->cellForRowAtIndexPath(kit::IndexPath::forRow(row, 0)));
    if (!cell) throw std::runtime_error("no cell on screen at row " + std::to_string(row));
    return cell;
  }

  // ---- The compose pop-up, as a person fills it

  void pickFromList(MessageVC& screen, kit::Button& opener, int row) {
    app.tap(opener);
    app.selectRow(*screen.adminListTableView, row);
  }

  // Subject, text and the first admin.
  void fill(MessageVC& screen, const std::string& subject, const std::string& text) {
    app.tap(*screen.btnAddMessage);
    if (!subject.empty()) app.type(*screen.subjectTextField, subject);
    if (!text.empty()) {
      app.type(*screen.messageTextView, text);
      app.dismissKeyboard();
    }
    pickFromList(screen, *screen.selectRecButton, 0);
  }

  void pickPhoto(kit::Button& from) {
    app.tap(from);
    if (app.alert()) app.tapAlertAction("Galary");
    auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(app.presented());
    if (!picker) throw std::runtime_error("no photo picker");
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 16 * 12; ++i) rgba.insert(rgba.end(), {uint8_t(i * 5), uint8_t(255 - i), 40, 255});
    picker->pick(kit::Image::pixels(16, 12, std::move(rgba)));
    app.settle();
  }

  // Writes a document into the documents folder and picks it through the sheet that `from` opens.
  void pickDocument(kit::Button& from, const std::string& name, const std::string& contents) {
    const std::string path = app.documentsPath() + "/" + name;
    if (!kit::FileManager::defaultManager().writeData(contents, path).ok())
      throw std::runtime_error("not written: " + path);
    app.tap(from);
    app.tapAlertAction("Document");
    auto picker = std::dynamic_pointer_cast<kit::DocumentPickerViewController>(app.presented());
    if (!picker) throw std::runtime_error("no document picker");
    picker->pick({path});
    app.settle();
  }

  static bool composeShown(const MessageVC& screen) {
    return screen.popupView->alpha() == 1 && screen.hidePopupButton->alpha() == 1;
  }

  AppHarness app;
};

}  // namespace messagetest
