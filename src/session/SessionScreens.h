/*
 * Declares the hook that registers the session screens with a storyboard.
 */
#pragma once

namespace kit {
class Storyboard;
}

// Registers "LoginVC".
void registerSessionScreens(kit::Storyboard& storyboard);
