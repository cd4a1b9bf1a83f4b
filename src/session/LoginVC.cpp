#include "session/LoginVC.h"

#include "dashboard/HomeVC.h"
#include "kit/foundation/MainQueue.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressOverlay.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Storyboard.h"
#include "kit/ui/Toast.h"
#include "model/SessionKeys.h"
#include "model/SharedState.h"
#include "net/ReplyShapes.h"
#include "net/ServerRequest.h"
#include "session/StoredSession.h"
#include "ui/Wiring.h"

namespace {

constexpr ReplyToast kLoginToast{0.6, kit::ToastPosition::centre};

}  // namespace

void LoginVC::loadView() {
  auto root = kit::View::make<kit::View>(kit::Screen::bounds());
  root->setBackgroundColor(kit::Color::white());
  double width = kit::Screen::width - 60;

  txtFieldEmail = kit::View::make<kit::TextField>();
  txtFieldEmail->setFrame(kit::Rect{30, 300, width, 44});
  txtFieldEmail->setPlaceholder("Email");
  txtFieldEmail->setKeyboardType(kit::KeyboardType::emailAddress);
  txtFieldEmail->setBorderStyle(kit::TextBorderStyle::roundedRect);
  root->addSubview(txtFieldEmail);

  txtFieldPwsd = kit::View::make<kit::TextField>();
  txtFieldPwsd->setFrame(kit::Rect{30, 360, width, 44});
  txtFieldPwsd->setPlaceholder("Password");
  txtFieldPwsd->setSecureTextEntry(true);
  txtFieldPwsd->setBorderStyle(kit::TextBorderStyle::roundedRect);
  root->addSubview(txtFieldPwsd);

  btnLogin = kit::View::make<kit::Button>();
  btnLogin->setFrame(kit::Rect{30, 440, width, 48});
  btnLogin->setTitle("Login", kit::ControlState::normal);
  btnLogin->setTitleColor(kit::Color::white(), kit::ControlState::normal);
  btnLogin->setBackgroundColor(themeCyanColor());
  root->addSubview(btnLogin);

  setView(root);
}

void LoginVC::viewDidLoad() {
  btnLogin->layer().cornerRadius = 10;
  txtFieldEmail->setDelegate(sharedAs<kit::TextFieldDelegate>());
  txtFieldPwsd->setDelegate(sharedAs<kit::TextFieldDelegate>());
  wire(*btnLogin, *this, &LoginVC::btnLoginAction);
}

void LoginVC::viewWillAppear(bool) {
  txtFieldEmail->setText("");
  txtFieldPwsd->setText("");
}

bool LoginVC::textFieldShouldReturn(kit::TextField& field) { return field.resignFirstResponder(); }

void LoginVC::btnLoginAction() {
  // Signed in, the dashboard on its way: a second tap has nothing to do.
  if (userDefaults().stringForKey(SessionKey::loggedin) == SessionKey::loggedInYes) return;
  if (txtFieldEmail->text().empty()) {
    showReplyToast(*this, "Please Enter Email", {});
    return;
  }
  if (txtFieldPwsd->text().empty()) {
    showReplyToast(*this, "Please Enter Password", {});
    return;
  }
  postLogin(txtFieldEmail->text(), txtFieldPwsd->text(),
            userDefaults().stringForKey(SessionKey::playerId).value_or(""));
}

namespace {

// The push id is the application's own: it may arrive between two taps of one sign-in.
FormFields loginFields(const std::string& email, const std::string& password, const std::string& playerId) {
  // Sign-ins of one e-mail take turns: the last one tapped is the one that signs in.
  return {naming("email", email), {"password", password}, filledIn("player_id", playerId)};
}

}  // namespace

RequestContent LoginVC::heldLogin(const LoginVC& screen) {
  return RequestContent("checklogin")
      .withFields(loginFields(screen.txtFieldEmail->text(), screen.txtFieldPwsd->text(),
                              userDefaults().stringForKey(SessionKey::playerId).value_or("")));
}

void LoginVC::postLogin(const std::string& email, const std::string& password, const std::string& playerId) {
  sendForm(SendingForm<LoginVC>{sharedAs<LoginVC>(), &LoginVC::heldLogin}, "checklogin",
           loginFields(email, password, playerId),
           [self = sharedAs<LoginVC>()](const ServerReply& reply, const FormAnswer& form) {
             self->handleLoginReply(reply, form);
           });
}

void LoginVC::handleLoginReply(const ServerReply& reply, const FormAnswer& form) {
  printServerReply(reply);
  // An "OK" without a technician record that names the technician is no sign-in at all:
  // nothing is stored, and the technician sees the message as for a refused login.
  auto status = reply.status();
  auto session = status && *status == "OK" ? sessionFromLoginReply(reply) : std::nullopt;
  // A sign-in answered after the e-mail or password changed is said nowhere: the screen stays
  // with the change, the person's next sign-in.
  auto sayOn = form.sayOn(session.has_value());
  auto say = [&] {
    if (auto message = reply.message(); message && sayOn) showReplyToast(*sayOn, *message, kLoginToast);
  };
  say();
  kit::ProgressOverlay::shared().stop(2.0);
  if (!status) return;
  if (!session) {
    kit::ProgressOverlay::shared().stop(2.0);
    say();
    return;
  }
  form.succeeded({.onTheForm = [&] {
    userDefaults().setString(SessionKey::loggedin, SessionKey::loggedInYes);
    // The password has done its work and leaves the screen at once.
    txtFieldPwsd->setText("");
    kit::MainQueue::main().asyncAfter(1.0, [self = sharedAs<LoginVC>()] { self->verificationsScreen(); });
    userDefaults().setString(SessionKey::deviceId, session->deviceId);
    userDefaults().setString(SessionKey::techUserId, session->techId);
    imageURL = session->techImage;
    userDefaults().setString(SessionKey::techImage, session->techImage);
    userDefaults().setString(SessionKey::userName, session->userName);
    userDefaults().setString(SessionKey::techContact, session->techContact);
  }});
}

void LoginVC::verificationsScreen() {
  if (!storyboard()) return;
  auto home = storyboard()->instantiate("HomeVC");
  if (!home) return;
  if (auto dashboard = std::dynamic_pointer_cast<HomeVC>(home)) dashboard->ProfileImage = imageURL;
  if (auto navigation = navigationController()) navigation->pushViewController(home, true);
}
