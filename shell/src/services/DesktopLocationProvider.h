#pragma once

// The position as the desktop knows it: a fixed position, or a GPX track replayed in real time
// (points as far apart in time as the track's timestamps say, two seconds apart without them,
// from the start again after the last). Positions flow only while some location manager wants
// them. Location services are on; a permission prompt is answered "always" by the person at the
// desk, on the next turn of the main queue.
//
// A track is a regular file of at most kMaxTrackBytes (a day's track at a point a second is
// about 9 MB). Anything else named by the setting (a device such as /dev/zero, a FIFO, a
// folder, a larger file) is refused at once, without reading or blocking on it; a track is
// read and parsed off the main thread, and its points flow once they are in.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/location/LocationProvider.h"

namespace shell {

struct TrackPoint {
  kit::Coordinate coordinate;
  std::optional<double> time;  // seconds since the epoch
};

// The points of a GPX document (track points, else route points, else waypoints), in order.
std::vector<TrackPoint> parseGpx(const std::string& xml);
// "lat,lng" with blanks allowed around either number; nothing unless both are in range.
std::optional<kit::Coordinate> parseLatLng(const std::string& text);

class DesktopLocationProvider : public kit::LocationProvider {
 public:
  static constexpr int64_t kMaxTrackBytes = 16 * 1024 * 1024;

  // From the `position` setting: a "lat,lng" pair or the path of a GPX file. Nothing (and
  // `problem` set) when the setting names neither, or names a file that is not a regular file
  // of at most kMaxTrackBytes. A track file is read on the global queue; when it holds no
  // points after all, the desk says so (console and the window's notice) and the provider
  // stays without a position.
  static std::shared_ptr<DesktopLocationProvider> fromSetting(const std::string& setting, std::string& problem);
  explicit DesktopLocationProvider(std::vector<TrackPoint> track);

  // Empty until a track being read is in.
  const std::vector<TrackPoint>& track() const { return track_; }
  // The seconds between point `i` and the next.
  double interval(size_t i) const;

 protected:
  void authorizationRequested(kit::AuthorizationRequest kind) override;
  void demandChanged() override;

 private:
  // The track read off the main thread arrives (on the main queue).
  void trackLoaded(std::vector<TrackPoint> track);
  void deliverCurrent();
  void scheduleNext();

  std::vector<TrackPoint> track_;
  size_t index_ = 0;
  bool running_ = false;
  uint64_t generation_ = 0;  // a scheduled step acts only if the replay was not restarted since
};

}  // namespace shell
