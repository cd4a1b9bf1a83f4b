#pragma once

// A screen of patient rows (the collection screen, the missed-draw screen) pushed over a plain
// screen as the client screen pushes it, signed in as technician "7" at a known position, with
// the visit's patients and tube kinds, and the verbs a technician uses on its rows: choose a
// patient or a locality, tick tubes with counts in the tube picker, pick a photo, add a patient
// through the add-patient pop-up.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppDelegate.h"
#include "collection/AddPatientPOPUpVC.h"
#include "collection/NewCollectedScreenVC.h"
#include "collection/NewCollectedViewVC.h"
#include "collection/TubeDrawnPopupVC.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/media/ImagePickerController.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/Storyboard.h"
#include "kit/ui/Toolbar.h"
#include "support/AppHarness.h"

namespace collectiontest {

using testsupport::AlertSeen;
using testsupport::AppHarness;
using testsupport::ToastSeen;

// 2026-03-05 14:30:00 UTC, when the screen opens.
constexpr double kOpening = 1'772'721'000.0;

inline nlohmann::json patientsData() {
  return {{"status", "OK"},
          {"message", "Patient data found"},
          {"patientdatadetails",
           {{"patientdata",
             {{{"patient_id", 12}, {"patient_name", "Ana Lopez"}, {"patient_dob", "1980-04-02"}},
              {{"patient_id", 14}, {"patient_name", "Ben Okafor"}, {"patient_dob", "1975-11-30"}},
              {{"patient_id", 15}, {"patient_name", "Cora Lind"}, {"patient_dob", "1990-01-15"}}}},
            {"testtubedata",
             {{{"testtube_id", 3}, {"tube_name", "Lavender"}},
              {{"testtube_id", 5}, {"tube_name", "Gold"}},
              {{"testtube_id", 8}, {"tube_name", "Blue"}}}}}}};
}

// A photo of `width` × `height` pixels with some texture.
inline std::shared_ptr<kit::Image> photo(int width, int height, uint8_t shade = 90) {
  std::vector<uint8_t> rgba;
  rgba.reserve(size_t(width) * size_t(height) * 4);
  for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {uint8_t(i * 7), uint8_t(255 - i), shade, 255});
  return kit::Image::pixels(width, height, std::move(rgba));
}

template <typename Screen>
constexpr const char* kIdentifier = "";
template <>
inline constexpr const char* kIdentifier<NewCollectedScreenVC> = "NewCollectedScreenVC";
template <>
inline constexpr const char* kIdentifier<NewCollectedViewVC> = "NewCollectedViewVC";

template <typename Screen>
class RowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::DateFormatter::setDefaultLocale("en_US_POSIX");
    kit::DateFormatter::setDefaultTimeZone("UTC");
    app.usePlaceholderFor("HomeVC").launchSignedIn("7");
    app.delegate().Lat = "39.9612";
    app.delegate().Long = "-83.0198";
    opener = kit::ViewController::make();
    app.navigation()->pushViewController(opener, false);
    app.advance(kOpening - kit::Date::now().timeIntervalSince1970());
  }
  void TearDown() override {
    kit::DateFormatter::setDefaultLocale("");
    kit::DateFormatter::setDefaultTimeZone("");
  }

  // Pushed as the client screen pushes it; the lists not answered yet.
  Screen& push(const std::string& clientId = "31", int64_t orderId = 501) {
    screen = kit::Storyboard::named("Main").instantiate<Screen>(kIdentifier<Screen>);
    if (!screen) throw std::runtime_error(std::string("no ") + kIdentifier<Screen>);
    screen->clientID = clientId;
    screen->orderID = orderId;
    screen->patient_Name = "Ana Lopez";
    screen->vistorID_Value = 88;
    screen->orderIDs_Value = "501,502";
    app.navigation()->pushViewController(screen, true);
    app.settle();
    return *screen;
  }

  // Pushed, with the visit's three patients and three tube kinds.
  Screen& open() {
    auto& pushed = push();
    app.nextRequest("getpatientsdata").reply(patientsData());
    app.checkLayout();
    return pushed;
  }

  std::shared_ptr<NewCollectedTableCell> cell(int row) {
    auto found = screen->cellOfRow(row);
    if (!found) throw std::runtime_error("row " + std::to_string(row) + " has no cell");
    return found;
  }

  // The wheel of the presented choice alert.
  std::shared_ptr<kit::PickerView> wheel() {
    auto alert = app.alert();
    if (!alert || !alert->contentViewController()) return nullptr;
    const auto& parts = alert->contentViewController()->view()->subviews();
    return parts.empty() ? nullptr : std::dynamic_pointer_cast<kit::PickerView>(parts.front());
  }

  void turnAndTapDone(int entry) {
    auto turned = wheel();
    ASSERT_TRUE(turned) << "no choice wheel";
    app.turnPicker(*turned, entry);
    app.tapAlertAction("Done");
  }

  void choosePatient(int row, int entry) {
    app.tap(*cell(row)->btnPatient);
    turnAndTapDone(entry);
  }

  void chooseLocality(int row, int entry) {
    app.tap(*cell(row)->btnDrawLocality);
    turnAndTapDone(entry);
  }

  // The pop-up the screen laid over itself last, as a `T`.
  template <typename T>
  std::shared_ptr<T> popUp() {
    return screen->children().empty() ? nullptr : std::dynamic_pointer_cast<T>(screen->children().back());
  }

  // A person empties the field and goes on editing it.
  void empty(kit::TextField& field) {
    field.becomeFirstResponder();
    while (!field.text().empty() && field.deleteBackward()) {
    }
    app.settle();
  }

  // A person empties the field, types `text` and leaves it.
  void retype(kit::TextField& field, const std::string& text) {
    empty(field);
    app.type(field, text);
    app.dismissKeyboard();
  }

  // Opens the tube picker of `row`, loads the three kinds, ticks entries with counts, submits.
  void chooseTubes(int row, const std::vector<std::pair<int, std::string>>& ticks) {
    app.tap(*cell(row)->btnTubeDrawn);
    auto picker = popUp<TubeDrawnPopupVC>();
    ASSERT_TRUE(picker) << "the tube picker did not open";
    app.nextRequest("getpatientsdata").reply(patientsData());
    for (const auto& [entry, count] : ticks) {
      auto tubeCell = std::dynamic_pointer_cast<SelectTubeCell>(
          picker->TBLSelectLabourList->cellForRowAtIndexPath(kit::IndexPath::forRow(entry, 1)));
      ASSERT_TRUE(tubeCell);
      retype(*tubeCell->txtCount, count);
      app.tap(*tubeCell->btnCheck);
    }
    app.tap(*picker->btnSubmit);
    app.advance(0.25);
  }

  std::shared_ptr<kit::Image> pickPhoto(int row, std::shared_ptr<kit::Image> image) {
    app.tap(*cell(row)->btnSelectImage);
    auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(app.presented());
    if (!picker) throw std::runtime_error("no photo picker");
    picker->pick(image);
    app.settle();
    return image;
  }

  // Fills the add-patient pop-up of `row`, submits, and returns the request it sent.
  testsupport::RequestSeen addPatient(int row, const std::string& first, const std::string& last, kit::Date dob,
                                      int genderEntry) {
    app.tap(*cell(row)->btnPlus);
    auto form = popUp<AddPatientPOPUpVC>();
    if (!form) throw std::runtime_error("no add-patient pop-up");
    app.type(*form->txtfieldFirstName, first);
    app.type(*form->txtFieldLastName, last);
    pickDateOfBirth(*form, dob);
    app.tap(*form->btnGender);
    turnAndTapDone(genderEntry);
    app.tap(*form->btnSumbit);
    return app.nextRequest("addpatientdata");
  }

  void pickDateOfBirth(AddPatientPOPUpVC& form, kit::Date dob) {
    app.openWheel(*form.txtFieldDOB);
    app.pickDate(*std::dynamic_pointer_cast<kit::DatePicker>(form.txtFieldDOB->inputView()), dob);
    app.tapWheelDone(*form.txtFieldDOB);
  }

  std::string part(const testsupport::UploadSeen& upload, const std::string& name) {
    auto found = upload.part(name);
    return found ? found->data : "(no part)";
  }

  AppHarness app;
  std::shared_ptr<kit::ViewController> opener;
  std::shared_ptr<Screen> screen;
};

using CollectionTest = RowsTest<NewCollectedScreenVC>;

}  // namespace collectiontest
