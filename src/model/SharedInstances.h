#pragma once

// The application's single shared instances (the position service, the printer manager, the
// hub-and-technician picker, ...) are created on first use and live for the process. Each one
// registers here, when it is created, how to drop it, so that a test can start from none:
// resetSharedInstances() drops every instance created so far, and the next use creates a
// fresh one. The application itself never calls the reset.

#include <functional>
#include <string>

// Registers (or replaces, for the same name) how to drop the instance called `name`.
void registerSharedInstanceReset(const std::string& name, std::function<void()> reset);

// Drops every registered instance, in the order they were first registered.
void resetSharedInstances();
