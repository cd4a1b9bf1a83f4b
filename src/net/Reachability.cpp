/*
 * Reports no connectivity when the platform's shared reachability is absent.
 */
#include "net/Reachability.h"

#include "kit/net/Reachability.h"

bool Reachability::isConnectedToNetwork() {
  auto reachability = kit::Reachability::shared();
  return reachability && reachability->isConnected();
}
