#include "ui/FormSend.h"

#include "net/ReplyShapes.h"

void tellJoined(kit::ViewController& screen) { showReplyToast(screen, kStillBeingSentText, {}); }
