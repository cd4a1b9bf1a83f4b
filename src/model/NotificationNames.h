#pragma once

// The names of the application's own notifications: one screen posts, another observes, and
// both spell the name through these constants. The texts are the ones the screens have always
// used, the dashboard's "Allaccpeted" included.

namespace NotificationName {

// A status pop-up of the dashboard had its change confirmed; the dashboard reloads.
inline constexpr const char* allRejected = "AllRejected";
inline constexpr const char* allAccepted = "Allaccpeted";
inline constexpr const char* individualAccept = "IndividualAccept";
inline constexpr const char* individualReject = "IndividualReject";
inline constexpr const char* enRoute = "Enroute";
inline constexpr const char* arrived = "Arrived";
inline constexpr const char* endShift = "EndShift";
// The hub and technician picker, or the status pop-up, was cancelled.
inline constexpr const char* pickerNotifiedCancel = "pickerNotifiedCancel";
// A drop-off asks the dashboard to reload.
inline constexpr const char* dropOffReCall = "DropOffReCall";

// The order pop-ups report a change to the order detail and the client screen.
inline constexpr const char* orderCollected = "OrderCollected";
inline constexpr const char* rejectOrder = "RejectOrder";
inline constexpr const char* patientOrderRejected = "PatientOrderRejected";
inline constexpr const char* patientOrderRejectedCheckBox = "PatientOrderRejectedCheckBox";
inline constexpr const char* patientOrderCollected = "PatientOrderCollected";
inline constexpr const char* patientListReCall = "PatientListReCall";
inline constexpr const char* patientListReCalled = "PatientListReCalled";

// The tube picker hands the chosen tubes (a list of tubeDrawnModel) to the collection screens.
inline constexpr const char* selectedTube = "NotificationSelectedTube";

// A logout ended the sign-in: every signed-in screen still alive stops its own work (position
// updates, timers, observers), so nothing of the old sign-in acts or talks to the server.
inline constexpr const char* signedOut = "SignedOut";

}  // namespace NotificationName
