/*
 * Counts each client's connections and picks the one that gives way when all places are taken.
 * ClientKeyOf turns an address into the key a Share is kept under; Take adds a Place to that
 * share, Serve takes the place off the waiting list and Leave frees it. A Share exists only while
 * it holds a connection, and it stands in waitingByWeight_ exactly while one of its places waits,
 * under its present count.
 */
#include "server/client_shares.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

struct ClientShares::Share {
  ClientKey key;
  int held = 0;     // connections, waiting or served
  int waiting = 0;  // of them waiting for their request
  Place* oldest = nullptr;  // the waiting ones, oldest first
  Place* newest = nullptr;
};

struct ClientShares::Place {
  Share* share = nullptr;
  void* owner = nullptr;
  bool waiting = true;
  Place* older = nullptr;
  Place* newer = nullptr;
};

bool ClientKey::operator==(const ClientKey& other) const {
  return family == other.family && std::memcmp(bytes, other.bytes, sizeof bytes) == 0;
}

size_t ClientKeyHash::operator()(const ClientKey& key) const {
  uint64_t value = 0;
  std::memcpy(&value, key.bytes, sizeof value);
  // A multiplicative mix: IPv4 keys differ in a few bytes only.
  return size_t((value ^ key.family) * 0x9E3779B97F4A7C15ull >> 7);
}

// A null or too short address keeps family 0, like those of other kinds. A mapped address gives
// its last 4 bytes, and so the same key as plain IPv4. Unused bytes stay zero, which the
// comparison of all eight relies on.
ClientKey ClientKeyOf(const sockaddr* address, socklen_t size) {
  ClientKey key;
  if (address == nullptr) return key;
  if (address->sa_family == AF_INET && size >= socklen_t(sizeof(sockaddr_in))) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    key.family = AF_INET;
    std::memcpy(key.bytes, &v4->sin_addr, 4);
  } else if (address->sa_family == AF_INET6 && size >= socklen_t(sizeof(sockaddr_in6))) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
    if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr)) {
      key.family = AF_INET;
      std::memcpy(key.bytes, v6->sin6_addr.s6_addr + 12, 4);
    } else {
      key.family = AF_INET6;
      std::memcpy(key.bytes, v6->sin6_addr.s6_addr, 8);
    }
  }
  return key;
}

std::string ClientKeyText(const ClientKey& key) {
  char text[INET6_ADDRSTRLEN + 4] = "-";
  if (key.family == AF_INET) {
    inet_ntop(AF_INET, key.bytes, text, sizeof text);
  } else if (key.family == AF_INET6) {
    uint8_t full[16] = {};
    std::memcpy(full, key.bytes, 8);
    if (inet_ntop(AF_INET6, full, text, INET6_ADDRSTRLEN) != nullptr) std::strcat(text, "/64");
  }
  return text;
}

ClientShares::ClientShares(int total, int perClient) : total_(total), perClient_(perClient) {}

// Only waiting places can be reached from the shares. A served one must have gone through Leave
// before this, as Leave still uses the share.
ClientShares::~ClientShares() {
  for (auto& [key, share] : shares_) {
    for (Place* place = share->oldest; place != nullptr;) {
      Place* newer = place->newer;
      delete place;
      place = newer;
    }
    delete share;
  }
}

// The place must be waiting. The held counts and waitingByWeight_ are left to the caller.
void ClientShares::Unlink(Place* place) {
  Share* share = place->share;
  (place->older != nullptr ? place->older->newer : share->oldest) = place->newer;
  (place->newer != nullptr ? place->newer->older : share->newest) = place->older;
  place->older = place->newer = nullptr;
  place->waiting = false;
  --share->waiting;
}

ClientShares::Place* ClientShares::Take(const ClientKey& key, void* owner, void** displaced) {
  *displaced = nullptr;
  std::lock_guard<std::mutex> hold(lock_);
  auto found = shares_.find(key);
  const int own = found != shares_.end() ? found->second->held : 0;
  // Tested before the total, so a client at its cap displaces no one.
  if (perClient_ > 0 && own >= perClient_) return nullptr;
  if (held_ >= total_) {
    if (waitingByWeight_.empty()) return nullptr;
    Share* heaviest = waitingByWeight_.rbegin()->second;
    // With 4 places in all, a client holding 3 gives up its oldest waiting one to a newcomer whose
    // client holds 1. A newcomer whose client holds 3 is refused if the heaviest client with one
    // waiting holds 1.
    if (heaviest->held < own) return nullptr;
    Place* victim = heaviest->oldest;
    *displaced = victim->owner;
    // The victim leaves; its share may be the newcomer's own, which then
    // keeps its count.
    waitingByWeight_.erase({heaviest->held, heaviest});
    Unlink(victim);
    --heaviest->held;
    --held_;
    delete victim;
    if (heaviest->waiting > 0) waitingByWeight_.insert({heaviest->held, heaviest});
    if (heaviest->held == 0) {
      shares_.erase(heaviest->key);
      delete heaviest;
    }
    // The erase above may have removed the newcomer's own share and left found invalid: with a
    // total of 1, a client's waiting connection gives way to its next one.
    found = shares_.find(key);
  }
  Share* share;
  if (found != shares_.end()) {
    share = found->second;
  } else {
    share = new Share;
    share->key = key;
    shares_.emplace(key, share);
  }
  // The entry is keyed by the old count, so it has to go before held changes, or it could no
  // longer be found.
  if (share->waiting > 0) waitingByWeight_.erase({share->held, share});
  auto* place = new Place;
  place->share = share;
  place->owner = owner;
  place->older = share->newest;
  (share->newest != nullptr ? share->newest->newer : share->oldest) = place;
  share->newest = place;
  ++share->waiting;
  ++share->held;
  ++held_;
  waitingByWeight_.insert({share->held, share});
  return place;
}

void ClientShares::Serve(Place* place) {
  std::lock_guard<std::mutex> hold(lock_);
  if (place == nullptr || !place->waiting) return;
  Share* share = place->share;
  // held stays the same, since a served connection still takes up a place; the share goes back in
  // only if another of its places waits.
  waitingByWeight_.erase({share->held, share});
  Unlink(place);
  if (share->waiting > 0) waitingByWeight_.insert({share->held, share});
}

void ClientShares::Leave(Place* place) {
  if (place == nullptr) return;
  std::lock_guard<std::mutex> hold(lock_);
  Share* share = place->share;
  // waiting is tested twice: here for whether the share has an entry now, below for whether it
  // still needs one with this place gone.
  if (share->waiting > 0) waitingByWeight_.erase({share->held, share});
  if (place->waiting) Unlink(place);
  --share->held;
  --held_;
  delete place;
  if (share->waiting > 0) waitingByWeight_.insert({share->held, share});
  if (share->held == 0) {
    shares_.erase(share->key);
    delete share;
  }
}

int ClientShares::Total() const {
  std::lock_guard<std::mutex> hold(lock_);
  return held_;
}

int ClientShares::Count(const ClientKey& key) const {
  std::lock_guard<std::mutex> hold(lock_);
  auto found = shares_.find(key);
  return found != shares_.end() ? found->second->held : 0;
}
