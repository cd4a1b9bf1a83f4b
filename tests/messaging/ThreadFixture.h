#pragma once

// What the thread-screen tests share: a thread opened from the message screen's list the way a
// technician opens it, its bubbles, and the attachment pickers of its input bar.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "kit/foundation/FileManager.h"
#include "kit/media/DocumentPickerViewController.h"
#include "kit/media/ImagePickerController.h"
#include "kit/ui/TextMeasurer.h"
#include "messaging/MessageBubbleCell.h"
#include "messaging/MessageFixture.h"
#include "messaging/MessageListVC.h"

namespace messagetest {

class ThreadTest : public MessageScreenTest {
 protected:
  // The list of `opening` with `conversations`, then conversation `row` opened from it.
  MessageListVC& openThread(const Opening& opening, json conversations, int row = 0) {
    auto& list = openLoaded(opening, std::move(conversations));
    app.selectRow(*list.tblMessageList, row);
    app.window().layoutPass();  // drawn once
    return app.top<MessageListVC>();
  }

  MessageBubbleCell& bubbleAt(MessageListVC& thread, int row) {
    auto cell = std::dynamic_pointer_cast<MessageBubbleCell>(
        thread.messagesTableView->cellForRowAtIndexPath(kit::IndexPath::forRow(row, 0)));
    if (!cell) throw std::runtime_error("no bubble on screen at row " + std::to_string(row));
    return *cell;
  }

  void typeReply(MessageListVC& thread, const std::string& text) {
    app.type(*thread.messageTextField->textView(), text);
  }

  // The input bar's buttons: attach and camera at its left, send at its right.
  static kit::Button& attachButton(MessageListVC& thread) { return buttonIn(*thread.messageTextField->leftView(), 0); }
  static kit::Button& cameraButton(MessageListVC& thread) { return buttonIn(*thread.messageTextField->leftView(), 1); }
  static kit::Button& sendButton(MessageListVC& thread) {
    auto button = std::dynamic_pointer_cast<kit::Button>(thread.messageTextField->rightView());
    if (!button) throw std::runtime_error("no send button");
    return *button;
  }

  // The height of a message text wrapped at `width`.
  static double textHeight(const std::string& text, double width) {
    return kit::TextMeasurer::current().heightForWidth(text, kit::Font::system(12), width);
  }

 private:
  static kit::Button& buttonIn(kit::View& host, size_t index) {
    auto button = std::dynamic_pointer_cast<kit::Button>(host.subviews().at(index));
    if (!button) throw std::runtime_error("no button there");
    return *button;
  }
};

}  // namespace messagetest
