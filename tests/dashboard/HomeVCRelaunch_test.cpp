// The dashboard a signed-in start opens: the technician's picture of the last sign-in, whatever
// its format, and a spinner that ends however the picture comes.

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include "dashboard/HomeVCFixture.h"
#include "kit/net/JPEG.h"
#include "kit/ui/ActivityIndicator.h"
#include "model/SessionKeys.h"

using namespace dashboardtest;

namespace {

// Serves both as the stored picture address and as the URL the download must use.
constexpr const char* kPicture = "https://lab.example.test/img/7.png";

// A PNG of `side` × `side` grey pixels, as the laboratory's own server sends pictures.
kit::Data pngOf(int side) {
  // The libpng simplified writer is called twice: the first call, with a null buffer, only
  // measures the size, and the second fills a buffer of that size, which is then trimmed to the
  // bytes written.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(side);
  image.height = png_uint_32(side);
  image.format = PNG_FORMAT_RGBA;
  // Four bytes per RGBA pixel, all set to 120; for example, side 4 gives 64 bytes.
  std::vector<uint8_t> pixels(size_t(side) * side * 4, 120);
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
  kit::Data bytes(size, '\0');
  png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
  bytes.resize(size);
  return bytes;
}

// A spinner counts only while it is an animating ActivityIndicator placed on the profile image
// view.
bool spinning(const HomeVC& home) {
  for (const auto& view : home.imgProfile->subviews()) {
    auto spinner = std::dynamic_pointer_cast<kit::ActivityIndicator>(view);
    if (spinner && spinner->isAnimating()) return true;
  }
  return false;
}

// Answers the dashboard's list and the picture download with `picture`.
void answerDashboardAndPicture(AppHarness& app, HomeVC& home, const kit::Data& picture) {
  app.nextRequest("dashboardorders").reply(dashboard(nlohmann::json::array()));
  // After the list has been answered, the picture download must be the only request left pending.
  auto download = app.session().pending();
  ASSERT_EQ(download.size(), 1u) << "the picture is asked for";
  EXPECT_EQ(app.session().request(download[0])->request.url, kPicture);
  EXPECT_TRUE(spinning(home)) << "a spinner while it comes";
  app.session().respond(download[0], picture);
  app.settle();
}

}  // namespace

TEST(HomeVCRelaunch, AfterARelaunchTheDashboardShowsThePictureOfTheLastSignIn) {
  AppHarness app;
  app.launchSignedOut();
  signInWithPicture(app, kPicture);
  answerDashboardAndPicture(app, app.top<HomeVC>(), pngOf(4));
  ASSERT_TRUE(app.top<HomeVC>().imgProfile->image()) << "a PNG picture shows";
  EXPECT_EQ(app.top<HomeVC>().imgProfile->image()->width, 4);

  app.relaunch();
  ASSERT_EQ(app.stackNames(), std::vector<std::string>{"HomeVC"}) << "signed in: the dashboard opens";
  auto& home = app.top<HomeVC>();
  EXPECT_EQ(home.lblContactName->text(), "Dana Reyes");
  // The five-pixel picture tells this download apart from the four-pixel one shown before the
  // relaunch.
  answerDashboardAndPicture(app, home, pngOf(5));
  ASSERT_TRUE(home.imgProfile->image());
  EXPECT_EQ(home.imgProfile->image()->width, 5);
  EXPECT_FALSE(spinning(home));
}

// Whatever comes back for the picture, the spinner ends; only a picture is shown.
TEST(HomeVCRelaunch, ThePictureShowsWhateverItsFormatAndAnythingElseEndsTheSpinnerToo) {
  const kit::Data png = pngOf(6);
  // A 6 × 6 image takes 144 bytes, that is 6 × 6 × 4 bytes of value 90, encoded at quality 0.8.
  const kit::Data jpeg = *kit::encodeJPEG(*kit::Image::pixels(6, 6, std::vector<uint8_t>(144, 90)), 0.8);
  const struct {
    const char* name;
    kit::Data body;
    bool shown;
  } cases[] = {
      {"a PNG", png, true},
      {"a JPEG", jpeg, true},
      {"a PNG cut short", png.substr(0, png.size() / 2), false},
      {"a JPEG cut short", jpeg.substr(0, 30), false},
      {"an error page", "<html>502 Bad Gateway</html>", false},
      {"nothing", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness app;
    app.defaults().setString(SessionKey::techImage, kPicture);
    auto& home = app.launchSignedIn().top<HomeVC>();
    answerDashboardAndPicture(app, home, c.body);
    EXPECT_FALSE(spinning(home));
    // An empty subview list shows that the spinner is removed from the image view, not merely
    // stopped.
    EXPECT_TRUE(home.imgProfile->subviews().empty());
    EXPECT_EQ(home.imgProfile->image() != nullptr, c.shown);
  }
}
