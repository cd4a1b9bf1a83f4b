#pragma once

// The messaging screens in the storyboard "Main".

namespace kit {
class Storyboard;
}

// Registers "MessageVC" and "MessageListVC".
void registerMessagingScreens(kit::Storyboard& storyboard);
