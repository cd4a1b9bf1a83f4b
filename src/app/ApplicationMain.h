#pragma once

// The application's entry. The desktop shell's main() installs its platform adapters, calls
// applicationMain, and then turns the main queue in its event loop.

#include "app/AppSettings.h"
#include "kit/foundation/ServiceSlot.h"

// Gives kit the application's name ("corvane", which names its data folder), puts `settings` in
// force (read by the caller, once: AppSettings::fromArguments), opens the stored session,
// registers the storyboard "Main" and launches the application with a new window. Returns 0
// when the application launched. The settings and the stored session are in force while the
// caller holds `installs`.
int applicationMain(AppSettings settings, kit::ServiceInstalls& installs);

// Drops the application's shared instances and module-level state and forgets the keys given
// to the map and place kits, so the next launch starts from nothing (between tests).
void resetApplicationState();

// Everything process-wide, kit's shared state and the application's, back to a clean state:
// toasts, overlay, application and key window, first responder, main queue, notifications,
// storyboards, accessories, shared items, picker sources, then resetApplicationState().
void resetProcessState();
// resetProcessState() now and again when the guard goes: a test's clean start and clean end.
[[nodiscard]] kit::ServiceInstall cleanProcessState();
