/*
 * Supplies desk positions to the kit's location layer from a setting: a fixed coordinate, or a GPX
 * track replayed point by point on the main queue. fromSetting tries parseLatLng first and then a
 * bounded file, which is read and parsed on the global queue. The result is posted back to the
 * main queue, where trackLoaded installs it. demandChanged starts or stops replay as managers come
 * and go, and scheduleNext chains timed steps spaced by interval. A generation counter and weak
 * pointers let pending steps notice that replay stopped or the provider is gone.
 */
#include "services/DesktopLocationProvider.h"

#include <QDateTime>
#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>

#include "kit/foundation/BoundedFile.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/MainQueue.h"
#include "services/DeskNotice.h"

namespace shell {
namespace {

// Seconds between points when the pair lacks usable, increasing times.
constexpr double kDefaultInterval = 2.0;

// Trims only spaces and tabs, then requires from_chars to consume all that remains. " 12.5" gives
// 12.5, while "12.5x", "" and "+12" give nothing, since from_chars takes no leading '+'.
std::optional<double> number(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The track file, open for reading, when it is a regular file of at most the track's bound
// (kit/foundation/BoundedFile.h: a FIFO, a device or a folder is refused without waiting on it).
std::shared_ptr<kit::BoundedFile> openTrackFile(const std::string& path, std::string& problem) {
  // On refusal, problem gets one message per reason and the result is null.
  auto file = kit::BoundedFile::open(path, DesktopLocationProvider::kMaxTrackBytes);
  if (file) return *file;
  using Reason = kit::FileRefusal::Reason;
  switch (file.error().reason) {
    // A missing path is worded as a setting that is neither form, because this is reached only
    // after the text failed to parse as lat,lng.
    case Reason::missing:
    case Reason::cannotOpen:
      problem = "position \"" + path + "\" is neither \"lat,lng\" nor a readable GPX file";
      break;
    case Reason::notARegularFile:
      problem =
          "position file " + path + " is " + kit::fileKindName(file.error().mode) + ", not a GPX file: no position";
      break;
    case Reason::tooLarge:
      problem = "position file " + path + " holds " + std::to_string(file.error().size) + " bytes, more than the " +
                kit::byteBoundText(DesktopLocationProvider::kMaxTrackBytes) + " a track may have: no position";
      break;
    case Reason::cannotRead: problem = "position file " + path + " cannot be read: no position"; break;
  }
  return nullptr;
}

}  // namespace

// Exactly one comma is required, so "1,2,3" fails before any number is read. Example: " 48.1 ,
// 11.5" gives (48.1, 11.5), while "91,0" fails the inclusive latitude range.
std::optional<kit::Coordinate> parseLatLng(const std::string& text) {
  auto comma = text.find(',');
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) return std::nullopt;
  auto lat = number(std::string_view(text).substr(0, comma));
  auto lng = number(std::string_view(text).substr(comma + 1));
  if (!lat || !lng || *lat < -90 || *lat > 90 || *lng < -180 || *lng > 180) return std::nullopt;
  return kit::Coordinate{*lat, *lng};
}

std::vector<TrackPoint> parseGpx(const std::string& xml) {
  // Points are kept per element kind and only the first nonempty kind is returned, so a file with
  // both track points and waypoints yields just the track points.
  std::vector<TrackPoint> byKind[3];  // trkpt, rtept, wpt
  QXmlStreamReader reader(QByteArray::fromStdString(xml));
  // Refers to the latest accepted point so a time element inside it can stamp it. The pointer into
  // byKind is replaced before it could dangle: a vector only grows at a point start, which
  // reassigns open.
  TrackPoint* open = nullptr;
  // On malformed XML, atEnd turns true at the error, so the points read before it are kept.
  while (!reader.atEnd()) {
    auto token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      QStringView name = reader.name();
      int kind = name == u"trkpt" ? 0 : name == u"rtept" ? 1 : name == u"wpt" ? 2 : -1;
      if (kind >= 0) {
        bool okLat = false, okLon = false;
        double lat = reader.attributes().value(QStringLiteral("lat")).toDouble(&okLat);
        double lon = reader.attributes().value(QStringLiteral("lon")).toDouble(&okLon);
        // A point with a missing or out-of-range coordinate is dropped. Clearing open keeps its
        // time from stamping the previous point.
        if (okLat && okLon && lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180) {
          byKind[kind].push_back(TrackPoint{{lat, lon}, std::nullopt});
          open = &byKind[kind].back();
        } else {
          open = nullptr;
        }
      } else if (name == u"time" && open) {
        // ISO dates with optional milliseconds become fractional epoch seconds; an unparsable time
        // leaves the point untimed.
        QDateTime t = QDateTime::fromString(reader.readElementText().trimmed(), Qt::ISODateWithMs);
        if (t.isValid()) open->time = double(t.toMSecsSinceEpoch()) / 1000.0;
      }
    } else if (token == QXmlStreamReader::EndElement) {
      QStringView name = reader.name();
      // Closing a point ends its time scope, so a time element outside any point is ignored.
      if (name == u"trkpt" || name == u"rtept" || name == u"wpt") open = nullptr;
    }
  }
  for (auto& points : byKind) {
    if (!points.empty()) return points;
  }
  return {};
}

std::shared_ptr<DesktopLocationProvider> DesktopLocationProvider::fromSetting(const std::string& setting,
                                                                              std::string& problem) {
  if (auto fixed = parseLatLng(setting)) {
    // A fixed position is a one-point track: it is known at once and never replays.
    return std::make_shared<DesktopLocationProvider>(std::vector<TrackPoint>{{*fixed, std::nullopt}});
  }
  auto file = openTrackFile(setting, problem);
  if (!file) return nullptr;
  // The provider starts empty and is returned before the file is read. The task holds only a weak
  // pointer, so a provider dropped meanwhile receives nothing.
  auto provider = std::make_shared<DesktopLocationProvider>(std::vector<TrackPoint>{});
  std::weak_ptr<kit::LocationProvider> weak = provider;
  // A long track takes seconds to parse: the window draws and answers meanwhile.
  kit::DispatchQueue::global().async([file = std::move(file), weak, setting] {
    std::vector<TrackPoint> track;
    std::string why;
    if (auto bytes = file->readAll()) {
      track = parseGpx(*bytes);
      if (track.empty()) why = "position file " + setting + " holds no GPX points: no position";
    } else {
      why = "position file " + setting + " " + bytes.error().describe(kMaxTrackBytes) + ": no position";
    }
    // State is touched only back on the main queue. An error notice is shown even if the provider
    // is gone, and an empty track never reaches trackLoaded, whose front() needs a point.
    kit::MainQueue::main().async([weak, track = std::move(track), why = std::move(why)]() mutable {
      if (!why.empty()) {
        deskNotice(why);
        return;
      }
      if (auto self = std::static_pointer_cast<DesktopLocationProvider>(weak.lock()))
        self->trackLoaded(std::move(track));
    });
  });
  return provider;
}

void DesktopLocationProvider::trackLoaded(std::vector<TrackPoint> track) {
  track_ = std::move(track);
  index_ = 0;
  // As in the constructor, the first point becomes the last known location, stamped now with
  // accuracy 5.
  setLastKnownLocation(kit::Location{track_.front().coordinate, kit::Clock::current().now(), 5});
  demandChanged();  // whoever already waits hears the first point now
}

DesktopLocationProvider::DesktopLocationProvider(std::vector<TrackPoint> track) : track_(std::move(track)) {
  if (!track_.empty()) {
    setLastKnownLocation(kit::Location{track_.front().coordinate, kit::Clock::current().now(), 5});
  }
}

// Indices wrap, so the last point's gap uses the first point's earlier time and falls back to the
// default. Example: times 100 and 100.05 clamp to 0.2 s, and a one-hour gap clamps to 600 s.
double DesktopLocationProvider::interval(size_t i) const {
  if (track_.size() < 2) return kDefaultInterval;
  const auto& a = track_[i % track_.size()];
  const auto& b = track_[(i + 1) % track_.size()];
  if (!a.time || !b.time || *b.time <= *a.time) return kDefaultInterval;
  return std::clamp(*b.time - *a.time, 0.2, 600.0);
}

void DesktopLocationProvider::authorizationRequested(kit::AuthorizationRequest kind) {
  // always maps to authorizedAlways; every other request kind maps to authorizedWhenInUse.
  auto status = kind == kit::AuthorizationRequest::always ? kit::AuthorizationStatus::authorizedAlways
                                                          : kit::AuthorizationStatus::authorizedWhenInUse;
  std::weak_ptr<kit::LocationProvider> weak = weak_from_this();
  kit::MainQueue::main().async([weak, status] {
    auto self = std::static_pointer_cast<DesktopLocationProvider>(weak.lock());
    if (!self) return;
    self->setAuthorizationStatus(status);
    // Managers that asked before the answer get the position now that they may have it.
    self->demandChanged();
  });
}

// Without demand, running_ is cleared and the generation bumped, so any pending step returns
// without acting. With demand, the current point is delivered at once, and a new chain starts only
// if none runs and the track has somewhere to move.
void DesktopLocationProvider::demandChanged() {
  if (track_.empty()) return;
  if (!hasDemand()) {
    running_ = false;
    ++generation_;
    return;
  }
  // Someone (newly) wants positions: they hear the current one now, then the replay goes on.
  deliverCurrent();
  if (!running_ && track_.size() > 1) {
    running_ = true;
    scheduleNext();
  }
}

void DesktopLocationProvider::deliverCurrent() {
  // The index is taken modulo the size so it always lands inside the track.
  kit::Location location{track_[index_ % track_.size()].coordinate, kit::Clock::current().now(), 5};
  setLastKnownLocation(location);
  deliverLocations({location});
}

void DesktopLocationProvider::scheduleNext() {
  std::weak_ptr<kit::LocationProvider> weak = weak_from_this();
  uint64_t generation = generation_;
  // The delay is the gap after the current point. When it fires, the step advances, delivers and
  // schedules the next, so at most one step per generation is pending.
  kit::MainQueue::main().asyncAfter(interval(index_), [weak, generation] {
    auto self = std::static_pointer_cast<DesktopLocationProvider>(weak.lock());
    if (!self || self->generation_ != generation || !self->running_) return;
    self->index_ = (self->index_ + 1) % self->track_.size();
    self->deliverCurrent();
    self->scheduleNext();
  });
}

}  // namespace shell
