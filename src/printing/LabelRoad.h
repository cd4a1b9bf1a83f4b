#pragma once

// The label road: from an action titled "Print" to the label's bytes in the printer. The
// server makes the label as a ready printer file; the screen asks for a link to it, downloads
// it into memory, says so in an alert, and on that alert's "Print" hands the bytes unchanged
// to the shared PrintManager. Every alert and toast of the road shows over the screen that
// runs it, which a pending request or download keeps alive.
//
// The order detail runs the whole road:
//
//   if (labelRoad::printerReadyForLabel(*this)) labelRoad::fetchLabelFile(*this, selected_order, "");
//
// and the client screen sends its own patient request and joins at handleLabelFileReply
// (fetchPatientLabelFile does both).
//
// Only http and https links are fetched: a link with any other scheme ends the road as a link
// that is no URL does, so a server reply can never make the application read a local file.

#include <optional>
#include <string>

#include "kit/foundation/Data.h"
#include "kit/foundation/URL.h"
#include "kit/net/URLRequest.h"
#include "kit/net/URLSession.h"
#include "net/ServerReply.h"

namespace kit {
class ViewController;
}

namespace labelRoad {

inline constexpr const char* kPrinterNotConnectedTitle = "Alert! Printer Not Connected";
inline constexpr const char* kPrinterNotConnectedMessage =
    "It seems that your iPhone is not connected to the label printer. Please go to your iPhone's settings, "
    "then Bluetooth menu , and make sure that the ZebraZQ610 printer is discovered AND connected. then you "
    "can go back and try printing again from Corvane. Thank you!";
inline constexpr const char* kFileDownloadedTitle = "File Download";
inline constexpr const char* kFileDownloadedMessage = "File download successfully!";
inline constexpr const char* kDownloadFailedMessage = "The label file could not be downloaded. Please try again.";
// What the platform's JSON reader says of bytes it cannot read as an object.
inline constexpr const char* kUnreadableReplyDescription =
    "The data couldn\u2019t be read because it isn\u2019t in the correct format.";
inline constexpr double kLabelToastDuration = 0.8;
inline constexpr double kDownloadTimeout = 60.0;
// The longest label file fetched. A label is a few kilobytes of printer commands; a 4 × 6 inch
// label drawn whole as a 300-dpi bitmap is about 0.55 MB of them. Past this it is no label.
inline constexpr int64_t kMaxLabelFileBytes = 1024 * 1024;

// The alert shown when "Print" finds no printer: one "Ok" that only closes it.
void showPrinterNotConnectedAlert(kit::ViewController& screen);
// The road's first step: true when the shared printer manager reports a printer; otherwise the
// not-connected alert shows and the road does not start.
bool printerReadyForLabel(kit::ViewController& screen);

// An order's label: "zplfile" with order_id, or with a lab id "singlezplfile" with order_id
// and labid.
void fetchLabelFile(kit::ViewController& screen, const std::string& orderId, const std::string& labId);
// A patient's label: "patientzplfile" with tech_id, client_id and patient_id.
void fetchPatientLabelFile(kit::ViewController& screen, const std::string& techId, const std::string& clientId,
                           const std::string& patientId);

// The label request's reply: "OK" downloads the "link"; another status shows the message as
// a toast for 0.8 seconds.
void handleLabelFileReply(kit::ViewController& screen, const ServerReply& reply);
// A reply that is no JSON object: its description as a toast for 0.8 seconds.
void handleUnreadableLabelFileReply(kit::ViewController& screen, const std::string& description);

// The link as a label road fetches it: an http or https URL, else nothing.
std::optional<kit::URL> labelLinkURL(const std::string& link);
// GET of the link into memory (offline: the no-connection alert); a file longer than
// kMaxLabelFileBytes is refused while it streams and fails as a failed download does.
void downloadLabelFile(kit::ViewController& screen, const kit::URL& link);
// The label file of a download: nothing when the transfer failed, the server answered with a
// status other than 2xx (an error page is no label) or sent no byte.
std::optional<kit::Data> labelFileOf(kit::Result<kit::DataResponse, kit::URLError> result);
// The overlay stops; a label file gets the "File Download" alert, a failed download says so.
void handleLabelFileDownload(kit::ViewController& screen, std::optional<kit::Data> download);
// "File Download" with the failure message and one "Ok"; nothing is printed.
void showDownloadFailedAlert(kit::ViewController& screen);
// "File Download" with its one action "Print", which prints these bytes.
void showFileDownloadedAlert(kit::ViewController& screen, kit::Data data);
// Prints the bytes when the printer is still attached; otherwise the not-connected alert.
void printDownloadedLabel(kit::ViewController& screen, const kit::Data& data);

}  // namespace labelRoad
