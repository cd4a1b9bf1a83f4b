// An eight-hour shift on the test clock, to show that a day's work leaves the memory where the
// first hour put it: signed in with a picture, a route of 40 stops, each accepted, en route,
// arrived, one patient rejected and one collected (every third with a photo), a position every
// second, the list pulled now and then. Every virtual hour the heap in use, the live controllers
// and the live views are sampled with the harness's own records forgotten, so only the
// application is counted. After the first hour none of the three may grow (the heap within
// 256 KB over the day: allocator pools and the like).

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/ChangeOrderPopUpVC.h"
#include "client/ClientCell.h"
#include "client/ClientVC.h"
#include "client/RejectOrderPopUp.h"
#include "dashboard/HomeCell.h"
#include "dashboard/HomeVC.h"
#include "dashboard/PopUpVC.h"
#include "kit/foundation/Image.h"
#include "kit/media/ImagePickerController.h"
#include "kit/net/JPEG.h"
#include "kit/ui/CollectionView.h"
#include "kit/ui/View.h"
#include "session/LoginVC.h"
#include "support/AppHarness.h"
#include "support/ClientStrip.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC marks AddressSanitizer builds with __SANITIZE_ADDRESS__.
#define CORVANE_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature instead.
#define CORVANE_SOAK_ASAN 1
#endif
#endif
#ifdef CORVANE_SOAK_ASAN
// The sanitizer allocator's own count (its public interface; not every compiler ships the header).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using testsupport::AppHarness;

// kStops / kHours gives 5 stops per hour, which sets how often samples are taken.
constexpr int kStops = 40;
constexpr int kHours = 8;
// 8 × 3600 / 40 gives 720 test-clock seconds for each stop.
constexpr double kSecondsPerStop = kHours * 3600.0 / kStops;
// Requests are matched against this exact URL, and the reply to login hands it out as the
// technician's picture.
constexpr const char* kPicture = "https://lab.example.test/img/dana.jpg";

// Under the sanitizer, allocations go through its own allocator, so its count is used. Otherwise
// glibc's mallinfo2 uordblks gives the bytes allocated and in use.
size_t heapInUse() {
#ifdef CORVANE_SOAK_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

struct Sample {
  size_t heap = 0;
  int controllers = 0;
  int views = 0;
};

// ---- The demo day, as the server answers it

nlohmann::json stopRow(int index, const std::string& status) {
  // Index 0 gives client "101", address "1 Main Street" and visit 900, and index 39 gives "140". A
  // stop with status "5" reports 2 collected.
  const std::string id = std::to_string(101 + index);
  return {{"client_id", id},
          {"client_name", "Client " + id},
          {"client_phone", "555-0100"},
          {"distance", "2.4 mi"},
          {"address", std::to_string(index + 1) + " Main Street, Springfield"},
          {"status", status},
          {"statusname", "Status " + status},
          {"Total_collected", status == "5" ? 2 : 0},
          {"Total_Orders", 4},
          {"servicehub_name", ""},
          {"clienttransfer", 0},
          {"drawtimepicture", 0},
          {"client_type_status", 0},
          {"warningstatus", 0},
          {"visit_client_id", 900 + index},
          {"order_ids", "11,12,13,14"}};
}

nlohmann::json patientRow(const std::string& clientId, const std::string& patientId, const std::string& status) {
  return {{"patient_name", "Patient " + patientId},
          {"room", "12"},
          {"total_orders", "2"},
          {"patient_dob", "1980-04-02"},
          {"labtest", {{{"labtestname", "CBC"}}, {{"labtestname", "Lipid"}}}},
          {"Urgency", "STAT"},
          {"status", status},
          {"status_name", "Arrived"},
          {"drawtimepicture", 0},
          {"drawtime", "09:30"},
          {"warningstatus", 0},
          {"order_type", 1},
          {"orderlist",
           {{{"orderid", 501}, {"ordercode", "ORD-501"}, {"labtestcode", "CBC"}},
            {{"orderid", 502}, {"ordercode", "ORD-502"}, {"labtestcode", "LIP"}}}},
          {"patient_id", patientId},
          {"order_id", 501},
          {"order_code", "ORD-501"},
          {"client_id", clientId}};
}

// Plays the server and the technician for the whole day. statuses_ holds what the dashboard reply
// reports for each stop and starts at "0" for all. The test writes the next status before each
// action, so the reload that follows reports it.
class WorkingDay {
 public:
  explicit WorkingDay(AppHarness& app) : app_(app), statuses_(kStops, "0") {}

  int pictureDownloads = 0;

  // Answers every request and upload waiting, as the stand-in server would, until none waits;
  // the toasts, alerts' follow-ups and timers that fall due meanwhile run.
  void answerEverything() {
    // Up to 50 rounds. Each round answers the geocoder, the session and the uploader, then
    // settles, since settling can send follow-up requests. A quiet round ends the loop, and 50
    // busy rounds count as a failure.
    for (int round = 0; round < 50; ++round) {
      app_.geocoder().completeAll({});
      bool answered = false;
      for (size_t id : app_.session().pending()) {
        answer(*app_.session().request(id));
        answered = true;
      }
      for (size_t id : app_.uploader().pending()) {
        app_.uploader().respond(id, R"({"status":"OK","message":"Orders collected"})");
        answered = true;
      }
      app_.settle();
      if (!answered && app_.geocoder().pendingCount() == 0) return;
    }
    ADD_FAILURE() << "the application kept asking";
  }

  // Login is answered from checklogin. Then one second passes, and location is granted on the
  // dashboard, which sends more requests that the second answerEverything handles.
  HomeVC& signIn() {
    app_.launchSignedOut();
    auto& login = app_.top<LoginVC>();
    app_.type(*login.txtFieldEmail, "dana.whitfield@corvane.test");
    app_.type(*login.txtFieldPwsd, "DrawDay-2024");
    app_.tap(*login.btnLogin);
    answerEverything();
    app_.advance(1.0);
    auto& home = app_.top<HomeVC>();
    app_.location().setAuthorizationStatus(kit::AuthorizationStatus::authorizedAlways);
    answerEverything();
    return home;
  }

  // One stop from its acceptance to the collection, then positions until its share of the day
  // is over.
  void workStop(HomeVC& home, int index) {
    // The stop's share of the day is measured from here on the test clock.
    const double start = app_.clock().now();
    auto& table = *home.tblListOrders;
    // Scrolls the row to the top so its cell exists, because cellAt throws for a row without a
    // visible cell.
    table.scrollToRowAtIndexPath(kit::IndexPath::forRow(index, 0), kit::TableViewScrollPosition::top, false);
    app_.settle();

    // Set before the swipe, so the dashboard reply after the change reports the new status.
    statuses_[index] = "2";
    app_.swipe(table, index, kit::SwipeEdge::leading);
    app_.tapSwipeAction(table, "Accept");
    confirmStatusPopUp(home);

    statuses_[index] = "3";
    // The cell is fetched again because the reload may have replaced the one used before.
    app_.tap(*cellAt(home, index).btnStatusChanged);
    confirmStatusPopUp(home);

    statuses_[index] = "4";
    app_.tap(*cellAt(home, index).btnStatusChanged);
    confirmStatusPopUp(home);

    app_.selectRow(table, index);
    auto& client = app_.top<ClientVC>();
    answerEverything();
    rejectFirstPatient(client);
    // Stops 1, 4, 7 and so on (index divisible by 3) attach a photo, 14 of the 40.
    collectSecondPatient(client, index % 3 == 0);
    // From here the dashboard reply reports this stop with 2 collected.
    statuses_[index] = "5";
    answerEverything();
    // Indexes 4, 9 up to 39 pull the list, once per virtual hour.
    if (index % 5 == 4) {
      app_.pullToRefresh(table);
      answerEverything();
    }

    // A position every second for the rest of the stop's time.
    while (app_.clock().now() - start < kSecondsPerStop) {
      ++fix_;
      app_.location().deliver({{45.0 + fix_ * 1e-6, -93.25 + fix_ * 1e-6}});
      app_.advance(1.0);
      answerEverything();
    }
  }

 private:
  // The picture is a 64×64 flat JPEG made once and kept in a static. Other URLs are matched by
  // prefix with rfind(…, 0). Endpoints not listed get the default OK reply.
  void answer(const kit::RecordingSession::Recorded& recorded) {
    const auto& url = recorded.request.url;
    if (url == kPicture) {
      ++pictureDownloads;
      static const std::string jpeg =
          *kit::encodeJPEG(*kit::Image::pixels(64, 64, std::vector<uint8_t>(64 * 64 * 4, 120)), 0.8);
      app_.session().respond(recorded.id, jpeg);
      return;
    }
    // Every URL other than the picture must begin with AppHarness::kBaseURL.
    const std::string endpoint = url.substr(std::string(AppHarness::kBaseURL).size());
    nlohmann::json reply = {{"status", "OK"}, {"message", "Done"}};
    if (endpoint.rfind("checklogin", 0) == 0) {
      reply = {{"status", "OK"},
               {"message", "Welcome"},
               {"tech_details",
                {{"id", "7"},
                 {"tech_first_name", "Dana"},
                 {"tech_last_name", "Whitfield"},
                 {"tech_phone", "555-0100"},
                 {"tech_image", kPicture}}}};
    } else if (endpoint.rfind("dashboardorders", 0) == 0) {
      nlohmann::json rows = nlohmann::json::array();
      for (int i = 0; i < kStops; ++i) rows.push_back(stopRow(i, statuses_[i]));
      reply = {{"status", "OK"},
               {"message", "Dashboard orders found"},
               {"total_stops", kStops},
               {"total_orders", kStops * 4},
               {"total_patients", kStops * 2},
               {"todaydate", "Monday, December 14, 2026"},
               {"tech_background_location_status", "1"},
               {"Client_Details", rows}};
    } else if (endpoint.rfind("reject_reasons", 0) == 0) {
      reply = {{"status", "OK"},
               {"reasonlist", {{{"id", 4}, {"reason", "Patient refused"}}, {{"id", 5}, {"reason", "Absent"}}}}};
    } else if (endpoint.rfind("patientslist", 0) == 0) {
      // current_ is the row that cellAt last touched, so the patients reply belongs to the stop
      // being worked.
      const std::string clientId = std::to_string(101 + current_);
      reply = {{"status", "OK"},
               {"message", "Patients list"},
               {"client_name", "Client " + clientId},
               {"total_patients", 2},
               {"total_collectedpatient", 0},
               {"Order_Details",
                {patientRow(clientId, "P-1", patientsRejected_ ? "1" : "4"), patientRow(clientId, "P-2", "4")}}};
    }
    app_.session().respond(recorded.id, reply.dump(), 200, {{"Content-Type", "application/json"}});
  }

  HomeCell& cellAt(HomeVC& home, int row) {
    // Recorded so the patientslist reply names this stop's client.
    current_ = row;
    auto cell =
        std::dynamic_pointer_cast<HomeCell>(home.tblListOrders->cellForRowAtIndexPath(kit::IndexPath::forRow(row, 0)));
    if (!cell) throw std::runtime_error("row " + std::to_string(row) + " has no visible cell");
    return *cell;
  }

  void confirmStatusPopUp(HomeVC& home) {
    answerEverything();
    auto popUp = home.children().empty() ? nullptr : std::dynamic_pointer_cast<PopUpVC>(home.children().back());
    // A failed ASSERT returns only from this helper, so workStop goes on after it.
    ASSERT_TRUE(popUp) << "no status pop-up on the dashboard";
    app_.tap(*popUp->btnSubmit);
    answerEverything();
    // Moves the test clock 1.5 seconds so timers that fall due meanwhile run before the next step.
    app_.advance(1.5);
    answerEverything();
  }

  void rejectFirstPatient(ClientVC& client) {
    // Cleared first, so the reply before the submit still lists P-1 as not rejected.
    patientsRejected_ = false;
    tapStripItem(app_, client, 0, "Reject");
    auto popUp =
        client.children().empty() ? nullptr : std::dynamic_pointer_cast<RejectOrderPopUp>(client.children().back());
    ASSERT_TRUE(popUp) << "no rejection pop-up";
    answerEverything();
    app_.tap(*popUp->btnSubmit);
    // Set after the tap but before the answers, so requests sent after the submit get the rejected
    // status.
    patientsRejected_ = true;
    answerEverything();
    app_.advance(1.5);
    answerEverything();
  }

  void collectSecondPatient(ClientVC& client, bool withPhoto) {
    tapStripItem(app_, client, 1, "Collect");
    auto popUp =
        client.children().empty() ? nullptr : std::dynamic_pointer_cast<ChangeOrderPopUpVC>(client.children().back());
    ASSERT_TRUE(popUp) << "no collection pop-up";
    // Opening the wheel and tapping Done puts the wheel's value in the locality field.
    app_.openWheel(*popUp->txtFieldLocality);
    app_.tapWheelDone(*popUp->txtFieldLocality);
    app_.type(*popUp->txtView, "Two tubes");
    if (withPhoto) {
      app_.tap(*popUp->btnSelectImage);
      auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(app_.presented());
      ASSERT_NE(picker, nullptr);
      picker->pick(kit::Image::pixels(32, 24, std::vector<uint8_t>(32 * 24 * 4, 200)), nullptr);
      app_.settle();
    }
    app_.tap(*popUp->btnUpdate);
    answerEverything();
    // The collection's result alert is dismissed with OK.
    app_.tapAlertAction("OK");
    answerEverything();
    app_.advance(1.5);
    answerEverything();
  }

  AppHarness& app_;
  std::vector<std::string> statuses_;
  int current_ = 0;
  bool patientsRejected_ = false;
  long fix_ = 0;
};

// Samples are taken after stops 5, 10 and so on up to 40, one per virtual hour, 8 in all. The
// harness forgets its answered requests just before each sample so they are not counted.
TEST(WorkingDay, EightHoursOfStopsLeaveTheHeapControllersAndViewsWhereTheFirstHourPutThem) {
  AppHarness app;
  app.allowPendingTasks();  // the dashboard's timers go on after the day
  WorkingDay day(app);
  auto& home = day.signIn();
  ASSERT_TRUE(app.topIs<HomeVC>());

  std::vector<Sample> samples;
  for (int stop = 0; stop < kStops; ++stop) {
    SCOPED_TRACE("stop " + std::to_string(stop + 1));
    day.workStop(home, stop);
    ASSERT_TRUE(app.topIs<HomeVC>()) << "the day goes on from the dashboard";
    if ((stop + 1) % (kStops / kHours) == 0) {
      app.forgetWhatWasAnswered();
      samples.push_back({heapInUse(), kit::ViewController::liveCount(), kit::View::liveCount()});
    }
  }

  ASSERT_EQ(samples.size(), static_cast<size_t>(kHours));
  // Forty stops and any number of reloads must fetch the picture only once.
  EXPECT_EQ(day.pictureDownloads, 1) << "the technician's picture is kept once downloaded";
  std::cout << "hour  heap in use (bytes)  controllers  views\n";
  for (size_t hour = 0; hour < samples.size(); ++hour) {
    std::cout << std::setw(4) << hour + 1 << std::setw(21) << samples[hour].heap << std::setw(13)
              << samples[hour].controllers << std::setw(7) << samples[hour].views << "\n";
  }
  const auto& first = samples.front();
  const auto& last = samples.back();
  // Computed in double, so a heap that shrank gives a negative growth instead of wrapping size_t.
  const double growth = static_cast<double>(last.heap) - static_cast<double>(first.heap);
  std::cout << "heap from the first hour to the last: " << std::showpos << growth / 1024 << std::noshowpos << " KiB\n";
  // Recorded in the gtest results, and in the XML report when one is asked for.
  RecordProperty("heap_growth_bytes", std::to_string(static_cast<long long>(growth)));
  EXPECT_LE(growth, 256.0 * 1024) << "the heap grew over the day";
  // Each later hour is compared with the first hour, not with the hour before it.
  for (size_t hour = 1; hour < samples.size(); ++hour) {
    SCOPED_TRACE("hour " + std::to_string(hour + 1));
    EXPECT_LE(samples[hour].controllers, first.controllers) << "live view controllers grew";
    EXPECT_LE(samples[hour].views, first.views) << "live views grew";
  }
}

}  // namespace
