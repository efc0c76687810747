// Who holds the server's connections: clients are addresses and IPv6 /64s;
// the caps per client and in all; and when every place is taken, the
// oldest waiting connection of the client that holds most gives way, never
// one of a client that holds fewer than the newcomer's, never one that is
// being served.
#include "server/client_shares.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <string>
#include <vector>

namespace {

ClientKey Key(const std::string& address) {
  sockaddr_in6 v6 = {};
  sockaddr_in v4 = {};
  if (inet_pton(AF_INET, address.c_str(), &v4.sin_addr) == 1) {
    v4.sin_family = AF_INET;
    return ClientKeyOf(reinterpret_cast<const sockaddr*>(&v4), sizeof v4);
  }
  EXPECT_EQ(inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr), 1) << address;
  v6.sin6_family = AF_INET6;
  return ClientKeyOf(reinterpret_cast<const sockaddr*>(&v6), sizeof v6);
}

// Owners are numbers: the order connections were made in.
void* Owner(int n) { return reinterpret_cast<void*>(intptr_t(n)); }
int Number(void* owner) { return int(reinterpret_cast<intptr_t>(owner)); }

}  // namespace

TEST(ClientSharesTest, ClientsAreAddressesAndIpv6Blocks) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"127.0.0.2", "127.0.0.2", true},
      {"127.0.0.2", "127.0.0.3", false},
      {"127.0.0.2", "::ffff:127.0.0.2", true},  // mapped into IPv6 by a server on ::
      {"2001:db8:1:2::1", "2001:db8:1:2:ffff:ffff:ffff:ffff", true},
      {"2001:db8:1:2::1", "2001:db8:1:3::1", false},
      {"::1", "::2", true},
      {"::1", "0.0.0.1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " and " + c.b);
    EXPECT_EQ(Key(c.a) == Key(c.b), c.same);
  }
  const sockaddr unknown = {};
  EXPECT_TRUE(ClientKeyOf(&unknown, sizeof unknown) == ClientKeyOf(nullptr, 0));
}

TEST(ClientSharesTest, TheCapPerClientRefuses) {
  ClientShares shares(100, 3);
  void* displaced = nullptr;
  std::vector<ClientShares::Place*> held;
  for (int n = 0; n < 3; ++n) held.push_back(shares.Take(Key("2001:db8::" + std::to_string(n + 1)), Owner(n), &displaced));
  for (ClientShares::Place* place : held) ASSERT_NE(place, nullptr);
  // A fourth address of the same /64 is the same client.
  EXPECT_EQ(shares.Take(Key("2001:db8::ffff"), Owner(3), &displaced), nullptr);
  EXPECT_EQ(displaced, nullptr);
  EXPECT_NE(shares.Take(Key("2001:db8:0:1::1"), Owner(4), &displaced), nullptr);
  shares.Leave(held[0]);
  EXPECT_NE(shares.Take(Key("2001:db8::ffff"), Owner(5), &displaced), nullptr);
  EXPECT_EQ(shares.Count(Key("2001:db8::")), 3);
  EXPECT_EQ(shares.Total(), 4);

  ClientShares uncapped(10, 0);
  for (int n = 0; n < 10; ++n) EXPECT_NE(uncapped.Take(Key("10.0.0.1"), Owner(n), &displaced), nullptr);
  EXPECT_EQ(uncapped.Count(Key("10.0.0.1")), 10);
}

TEST(ClientSharesTest, WhenAllIsTakenTheHeaviestClientGivesWay) {
  ClientShares shares(6, 0);
  void* displaced = nullptr;
  // A holds 4 (0..3), B holds 2 (4, 5): all six places.
  std::vector<ClientShares::Place*> a, b;
  for (int n = 0; n < 4; ++n) a.push_back(shares.Take(Key("10.0.0.1"), Owner(n), &displaced));
  for (int n = 4; n < 6; ++n) b.push_back(shares.Take(Key("10.0.0.2"), Owner(n), &displaced));
  ASSERT_EQ(shares.Total(), 6);

  struct Step {
    const char* name;
    const char* from;
    int owner;
    int displaced;  // -1: none
    bool admitted;
  };
  const Step steps[] = {
      // A newcomer: A's oldest waiting connection gives way.
      {"a new client", "10.0.0.3", 6, 0, true},
      // A (3) still holds most: its next oldest.
      {"another new client", "10.0.0.4", 7, 1, true},
      // A and B hold 2 each, C and D 1: the newcomer of B takes from A or
      // B, which hold as many as B.
      {"a client that holds as many", "10.0.0.2", 8, -2, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    ClientShares::Place* place = shares.Take(Key(s.from), Owner(s.owner), &displaced);
    EXPECT_EQ(place != nullptr, s.admitted);
    if (s.displaced >= 0) {
      EXPECT_EQ(Number(displaced), s.displaced);
    } else {
      ASSERT_NE(displaced, nullptr);
      EXPECT_TRUE(Number(displaced) == 2 || Number(displaced) == 4) << Number(displaced);
    }
    EXPECT_EQ(shares.Total(), 6);
  }
}

TEST(ClientSharesTest, ServedConnectionsAndLighterClientsNeverGiveWay) {
  ClientShares shares(4, 0);
  void* displaced = nullptr;
  ClientShares::Place* a1 = shares.Take(Key("10.0.0.1"), Owner(1), &displaced);
  ClientShares::Place* a2 = shares.Take(Key("10.0.0.1"), Owner(2), &displaced);
  ClientShares::Place* a3 = shares.Take(Key("10.0.0.1"), Owner(3), &displaced);
  ClientShares::Place* b = shares.Take(Key("10.0.0.2"), Owner(4), &displaced);
  ASSERT_TRUE(a1 && a2 && a3 && b);
  // A's requests are all in: only B's waiting one could give way, and B
  // holds fewer than A, so A's newcomer is refused.
  shares.Serve(a1);
  shares.Serve(a2);
  shares.Serve(a3);
  EXPECT_EQ(shares.Take(Key("10.0.0.1"), Owner(5), &displaced), nullptr);
  EXPECT_EQ(displaced, nullptr);
  // A newcomer holding nothing takes B's place (B holds 1, as many or more).
  ClientShares::Place* c = shares.Take(Key("10.0.0.3"), Owner(6), &displaced);
  EXPECT_NE(c, nullptr);
  EXPECT_EQ(Number(displaced), 4);
  // Now only C waits, holding 1; a newcomer of D (0) takes it, one of A (3) cannot.
  EXPECT_EQ(shares.Take(Key("10.0.0.1"), Owner(7), &displaced), nullptr);
  EXPECT_NE(shares.Take(Key("10.0.0.4"), Owner(8), &displaced), nullptr);
  EXPECT_EQ(Number(displaced), 6);
  // A place comes free: the newcomer needs nobody to give way.
  shares.Leave(a1);
  ClientShares::Place* e = shares.Take(Key("10.0.0.5"), Owner(9), &displaced);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(displaced, nullptr);
  EXPECT_EQ(shares.Total(), 4);
  shares.Leave(e);
  shares.Leave(a2);
  shares.Leave(a3);
  EXPECT_EQ(shares.Total(), 1);  // D's
}
