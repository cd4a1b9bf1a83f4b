// A message's attachment: downloaded into the documents folder, then offered to share.

#include "messaging/MessageListVC.h"

void MessageListVC::downloadFileButtonActionWithSender(kit::Control&) {}

void MessageListVC::downloadAttachment(const std::string&, const std::string&) {}

void MessageListVC::showDownloadProgress(int64_t, int64_t) {}

void MessageListVC::shareDownloadedFile(const std::string&) {}

void MessageListVC::showDownloadError(const std::string&) {}
