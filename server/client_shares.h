// Who holds the server's connections, and who gives way when they are all
// taken.
//
// Clients are told apart by their address: an IPv4 address (also when it
// comes mapped into IPv6), or an IPv6 /64, the block one household or one
// rented machine gets. Each client may hold at most perClient connections;
// beyond that a new one is refused. All clients together hold at most
// total; when every place is taken, a new connection takes the place of
// the oldest one still waiting for its request, of the client that holds
// the most connections among those with one waiting, if that client holds
// at least as many as the newcomer's; otherwise the newcomer is refused.
// So a crowd of idle connections from a few addresses cannot keep anyone
// else out, and no client loses a connection to one that holds more. A
// connection whose request has come whole (Serve) never gives way.
//
// All operations are safe from any thread (one lock inside).
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

struct ClientKey {
  uint8_t family = 0;     // AF_INET or AF_INET6; 0 for an address of another kind
  uint8_t bytes[8] = {};  // the IPv4 address, or the IPv6 address's first 64 bits

  bool operator==(const ClientKey& other) const;
};

struct ClientKeyHash {
  size_t operator()(const ClientKey& key) const;
};

// The client an address belongs to. Addresses of other families are all
// one client.
ClientKey ClientKeyOf(const sockaddr* address, socklen_t size);

// The client as text: "203.0.113.7", "2001:db8:1:2::/64", "-" for an
// address of another kind.
std::string ClientKeyText(const ClientKey& key);

class ClientShares {
 public:
  struct Place;  // one connection's place; the caller's handle

  // perClient 0: no cap per client.
  ClientShares(int total, int perClient);
  ~ClientShares();
  ClientShares(const ClientShares&) = delete;
  ClientShares& operator=(const ClientShares&) = delete;

  // A place for a new connection of key, known as owner; nullptr when it is
  // refused. *displaced: the owner of the waiting connection that gave its
  // place (its Place is gone and must be closed), or nullptr.
  Place* Take(const ClientKey& key, void* owner, void** displaced);
  // The connection's request is whole: it never gives way from now on.
  void Serve(Place* place);
  // The connection is closed; its place is free. Null is ignored.
  void Leave(Place* place);

  int Total() const;
  int Count(const ClientKey& key) const;

 private:
  struct Share;
  using Weights = std::set<std::pair<int, Share*>>;  // (connections held, share) of shares with one waiting

  void Unlink(Place* place);  // from its share's waiting list, under the lock

  int total_;
  int perClient_;
  mutable std::mutex lock_;
  std::unordered_map<ClientKey, Share*, ClientKeyHash> shares_;
  Weights waitingByWeight_;
  int held_ = 0;
};
