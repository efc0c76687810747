// The score server's front door: one thread that accepts every connection
// at once, gives it its place (client_shares.h) and reads its request's
// head before anything else sees the connection.
//
// - Accepting at once means no connection waits in the kernel's queue: the
//   request deadline runs from the accept, and a connection over the caps
//   is closed at once instead of left queued.
// - The head is looked at without taking it off the socket (a peek), so
//   the HTTP library later reads it as sent. A head that passes
//   CheckRequestHead (request_head.h) is handed over whole; one that does
//   not is answered here, with a reply of our own making and the
//   connection closed after it; one that does not come whole by the
//   deadline, or is over SCORED_HEAD_MAX, is dropped or refused.
//
// Waiting connections cost a few hundred bytes and an epoll entry each,
// never a request thread.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <string>

#include "server/client_shares.h"

// A connection whose head passed, for the HTTP library to serve. The
// receiver owns fd and place from here on.
struct GateHandoff {
  int fd = -1;
  sockaddr_storage address = {};
  socklen_t addressSize = 0;
  std::string addressText;  // numeric, for the log
  int64_t acceptedMs = 0;   // steady clock: when the connection was accepted
  ClientShares::Place* place = nullptr;
};

using GateReceiver = std::function<void(GateHandoff&&)>;

struct ConnectionGate;

// Starts the gate on listenFd, a bound, listening socket that it owns from
// here on. shares must outlive it. requestSeconds: the deadline from the
// accept. One log line per refused request goes to logFd (-1: none).
// nullptr with *error on failure (listenFd is closed then).
ConnectionGate* ConnectionGateStart(int listenFd, ClientShares* shares, int requestSeconds, GateReceiver receiver,
                                    int logFd, std::string* error);

// Stops accepting, closes every connection still waiting and frees gate.
// Null is ignored.
void ConnectionGateStop(ConnectionGate* gate);
