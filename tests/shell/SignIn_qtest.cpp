// Signing in with the mouse and the keyboard against the stand-in laboratory server, and what
// the window shows on the way.

#include <gtest/gtest.h>

#include <iostream>
#include "ShellHarness.h"
#include "TreeDump.h"
#include "kit/ui/Toast.h"
#include "session/LoginVC.h"
#include "support/LayoutCheck.h"

namespace shell::testing {
namespace {

TEST(SignIn, LoginScreenShowsTypedText) {
  ShellHarness app;
  auto login = app.top<LoginVC>();
  ASSERT_TRUE(login);
  testsupport::checkLayout(*app.window());
  app.screenshot("login");
  // Nothing typed: the login says so in a toast, drawn over the screen.
  app.tap(*login->btnLogin);
  auto toast = kit::Toast::current();
  ASSERT_TRUE(toast);
  EXPECT_EQ(toast->message(), "Please Enter Email");
  QImage frame = app.screenshot("login-toast");
  EXPECT_EQ(pixelAt(frame, app.drawnAt(*toast->view(), {3, toast->view()->bounds().midY()})), QColor(239, 187, 60));
  app.tap(*login->txtFieldEmail);
  EXPECT_TRUE(login->txtFieldEmail->isFirstResponder());
  app.type("dana.whitfield@corvane.test");
  EXPECT_EQ(login->txtFieldEmail->text(), "dana.whitfield@corvane.test");
  app.screenshot("login-typed");
}

}  // namespace
}  // namespace shell::testing

namespace shell::testing {
namespace {

TEST(SignIn, DemoTechnicianReachesTheDashboard) {
  ShellHarness app;
  auto login = app.top<LoginVC>();
  ASSERT_TRUE(login);
  app.tap(*login->txtFieldEmail);
  app.type("dana.whitfield@corvane.test");
  app.tap(*login->txtFieldPwsd);
  app.type("DrawDay-2024");
  EXPECT_TRUE(login->txtFieldPwsd->isSecureTextEntry());
  app.screenshot("login-filled");
  app.tap(*login->btnLogin);
  ASSERT_TRUE(app.waitUntil([&] { return app.top<LoginVC>() == nullptr; }, 10000));
  app.settle(1500);
  testsupport::checkLayout(*app.window());
  app.screenshot("dashboard");
}

}  // namespace
}  // namespace shell::testing
