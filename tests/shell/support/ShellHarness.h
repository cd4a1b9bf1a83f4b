#pragma once

// Runs the whole desktop application inside a test: the stand-in laboratory server on a free
// loopback port, the shell's services, the application launched by its entry point, and the
// shell's window on Qt's offscreen platform. The test acts as the person at the desk: it clicks
// and drags with synthetic mouse events and types with key events, all through the widget, and
// looks at rendered frames.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

#include "Shell.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"
#include "support/TempFolder.h"

namespace shell::testing {

// corvane-labserver on 127.0.0.1 with the demo data, for as long as the object lives.
class LabServerProcess {
 public:
  LabServerProcess();
  ~LabServerProcess();
  int port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  QProcess process_;
  int port_ = 0;
};

// The window's program (CORVANE_SHELL_PATH) started with `arguments` in `environment`, until it
// has said "First frame drawn" or has ended, or `seconds` have passed; then stopped. What it said
// on its console, both streams.
std::string consoleUntilFirstFrame(const QProcessEnvironment& environment, const QStringList& arguments = {},
                                   int seconds = 60);

// The person's verbs on a shell window: clicks, drags and keys sent to the widget as Qt events.
class ShellDriver {
 public:
  virtual ~ShellDriver() = default;
  virtual PhoneWidget& widget() = 0;
  virtual std::shared_ptr<kit::Window> window() const = 0;

  // Clicks, presses and screenshots first wait until nothing moves that keeps touches away (a
  // screen sliding, a view animating), as a person waits for the screen to settle.
  void click(QPointF phone, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // Two clicks in quick succession at one point, as Qt delivers a double click: only the first
  // waits.
  void doubleClick(QPointF phone);
  void drag(QPointF from, QPointF to, int steps = 12);
  // Turns the mouse wheel over `phone`: positive notches scroll down the content.
  void wheel(QPointF phone, int notches);
  // A drag in parts, to look at the window while the finger is still down.
  void press(QPointF phone);
  void moveTo(QPointF phone);
  void release(QPointF phone);
  void type(const QString& text);
  void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // A click on the middle of `view` where it is drawn now.
  void tap(const kit::View& view);
  // Where a point of `view` is drawn now (phone points).
  QPointF drawnAt(const kit::View& view, kit::Point local);
  QPointF drawnCentre(const kit::View& view) { return drawnAt(view, {view.bounds().midX(), view.bounds().midY()}); }

  // Runs the event loop until `done` or the time-out; returns done().
  bool waitUntil(const std::function<bool()>& done, int timeoutMs = 8000);
  void settle(int ms = 50);

  // The frame once the screen has settled, also saved as <build>/shell-screenshots/<name>.png.
  QImage screenshot(const std::string& name, double scale = 1.0);
  // The same, drawn at once, with whatever is moving caught mid-way.
  QImage screenshotNow(const std::string& name, double scale = 1.0);
  void waitForStillness(int timeoutMs = 3000);

  // The controller on top for the person: the presented one, else the navigation's top.
  std::shared_ptr<kit::ViewController> topController() const;
  template <typename T>
  std::shared_ptr<T> top() const {
    return std::dynamic_pointer_cast<T>(topController());
  }
};

class ShellHarness : public ShellDriver {
 public:
  struct Options {
    bool withServer = true;
    std::string position = "39.9612,-82.9988";
  };
  ShellHarness();
  explicit ShellHarness(Options options);
  ~ShellHarness() override;

  PhoneWidget& widget() override { return session_->widget(); }
  std::shared_ptr<kit::Window> window() const override { return window_; }
  ShellSession& session() { return *session_; }
  LabServerProcess* server() { return server_.get(); }
  const std::string& folder() const { return folder_.path(); }

  // Types the demo technician's e-mail and password and taps Login; true once the login
  // screen has gone.
  bool signIn();

 private:
  TempFolder folder_{"corvane-shell"};
  std::unique_ptr<LabServerProcess> server_;
  // What the test, the shell and the application put in force; put back when the test ends.
  kit::ServiceInstall processState_;
  kit::ServiceInstalls installs_;
  std::shared_ptr<kit::Window> window_;
  std::unique_ptr<ShellSession> session_;
};

// A window of kit views built by the test, without the application: a plain root controller
// whose view the test fills, shown by a shell session.
class KitScene : public ShellDriver {
 public:
  KitScene();
  ~KitScene() override;

  PhoneWidget& widget() override { return session_->widget(); }
  std::shared_ptr<kit::Window> window() const override { return window_; }
  ShellSession& session() { return *session_; }
  const std::shared_ptr<kit::ViewController>& root() const { return root_; }
  std::shared_ptr<kit::View> view() const { return root_->view(); }

 private:
  kit::ServiceInstall processState_;
  kit::ServiceInstall measurer_;
  std::shared_ptr<kit::Window> window_;
  std::shared_ptr<kit::ViewController> root_;
  std::unique_ptr<ShellSession> session_;
};

// The pixel at phone point `p` of a frame rendered at `scale`.
QColor pixelAt(const QImage& frame, QPointF p, double scale = 1.0);

// Colour distance in 8-bit steps, the largest of the three channels.
int distance(const QColor& a, const QColor& b);

}  // namespace shell::testing
