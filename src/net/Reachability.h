#pragma once

// The connectivity check every request makes first: true when the network can be reached now
// without first setting up a connection. Asked afresh at every call (nothing is cached), from
// the platform's reachability (kit::Reachability::shared(), a fake in tests).

class Reachability {
 public:
  static bool isConnectedToNetwork();
};

inline bool isConnectedToNetwork() { return Reachability::isConnectedToNetwork(); }
