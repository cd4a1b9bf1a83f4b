// The thread screen's scene, its table and its refresh from the server.

#include "messaging/MessageListVC.h"

#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

MessageListVC::MessageListVC()
    : messageTextField(kit::View::make<kit::InputBar>()),
      keyboardObserver(kit::View::make<kit::KeyboardObserverView>()) {
  byteFormatter.setAllowedUnits(kit::ByteCountFormatter::useKB | kit::ByteCountFormatter::useMB);
}

MessageListVC::~MessageListVC() = default;

void MessageListVC::loadView() {
  auto root = kit::View::make(kit::Screen::bounds());
  setView(root);
  containerView = kit::View::make(kit::Screen::bounds());
  root->addSubview(containerView);
}

void MessageListVC::viewDidLoad() { kit::ViewController::viewDidLoad(); }

void MessageListVC::viewWillAppear(bool animated) { kit::ViewController::viewWillAppear(animated); }

void MessageListVC::viewWillDisappear(bool animated) { kit::ViewController::viewWillDisappear(animated); }

void MessageListVC::viewWillLayoutSubviews() { kit::ViewController::viewWillLayoutSubviews(); }

void MessageListVC::backButtonAction() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

int MessageListVC::numberOfSectionsInTableView(kit::TableView&) { return 1; }

int MessageListVC::numberOfRowsInSection(kit::TableView&, int) { return static_cast<int>(allMessagesArray.size()); }

std::shared_ptr<kit::TableViewCell> MessageListVC::cellForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return nullptr;
}

std::optional<double> MessageListVC::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
  return std::nullopt;
}

void MessageListVC::inputBarDidEndEditing(kit::InputBar&) {}

bool MessageListVC::inputBarShouldChangeText(kit::InputBar&, kit::TextRange, const std::string&) { return true; }

void MessageListVC::imagePickerControllerDidFinishPicking(kit::ImagePickerController&, const kit::ImagePickerInfo&) {}

void MessageListVC::imagePickerControllerDidCancel(kit::ImagePickerController&) {}

void MessageListVC::documentPickerDidPickDocumentAt(kit::DocumentPickerViewController&, const kit::URL&) {}

void MessageListVC::documentPickerWasCancelled(kit::DocumentPickerViewController&) {}
