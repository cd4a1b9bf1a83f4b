#pragma once

// The login screen: e-mail and password, sent once with the stored push device identifier as
// "checklogin". An accepted login stores the session and, one second later, pushes the
// dashboard with the technician's image link. The password lives only in its text field (which
// empties each time the screen appears) and in the one request; it is never stored, kept in a
// member or printed. A login that comes back accepted signs in only while the screen still holds
// the e-mail and password it was sent with.

#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"
#include "net/ServerReply.h"
#include "ui/FormSend.h"

class LoginVC : public kit::ViewController, public kit::TextFieldDelegate {
 public:
  const char* className() const override { return "LoginVC"; }

  std::shared_ptr<kit::TextField> txtFieldEmail;
  std::shared_ptr<kit::TextField> txtFieldPwsd;
  std::shared_ptr<kit::Button> btnLogin;
  // The technician's image link from the last accepted login, handed to the dashboard.
  std::string imageURL;

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  bool textFieldShouldReturn(kit::TextField& field) override;

  void btnLoginAction();

 private:
  void postLogin(const std::string& email, const std::string& password, const std::string& playerId);
  void handleLoginReply(const ServerReply& reply, const FormAnswer& form);
  static RequestContent heldLogin(const LoginVC& screen);
  void verificationsScreen();
};
