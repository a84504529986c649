// The reusable libcurl handle over many exchanges.
#include "tests/support/Sanitizers.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/net/CurlSession.h"
#include "platform/net/NetExceptions.h"
#include "peers/HttpPeer.h"
#include "tests/support/Command.h"

namespace {

// Exchanges with cookies on, as the clients run them; each one resets the handle.
void RunExchanges(int count) {
  peers::HttpPeer peer;
  peer.Reply("*", "*", peers::PeerReply{200, "ok", "text/plain", {{"Set-Cookie", "sessao=abc"}}});
  net::CurlSession session;
  net::HttpRequest rq;
  rq.Url = peer.Url("/x");
  for (int i = 0; i < count; ++i) ASSERT_EQ(session.Perform(rq).StatusCode, 200);
  EXPECT_EQ(peer.LastRequest().Header("Cookie"), "sessao=abc");
}

}  // namespace

// The test runs itself again under valgrind (the sanitizer build's leak checker sees the same
// exchanges in this process); a byte lost per exchange shows up as definitely lost.
TEST(CurlSession, ExchangesLeakNothing) {
  if (std::getenv("KORDA_LEAK_PROBE")) return RunExchanges(25);
#if KORDA_ADDRESS_SANITIZER
  return RunExchanges(25);
#endif
  if (!std::filesystem::exists("/usr/bin/valgrind")) GTEST_SKIP() << "valgrind not installed";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const auto r = test_support::RunCommand(
      "KORDA_LEAK_PROBE=1 valgrind -q --leak-check=full --errors-for-leak-kinds=definite,indirect "
      "--error-exitcode=99 '" +
      self + "' --gtest_filter=CurlSession.ExchangesLeakNothing 2>&1");
  EXPECT_EQ(r.rc, 0) << r.out;
  EXPECT_EQ(r.out.find("definitely lost"), std::string::npos) << r.out;
}

// A request that sets no limit of its own takes 64 MiB: one byte more is refused, naming the limit.
TEST(CurlSession, DefaultLimitIsSixtyFourMebibytes) {
  peers::HttpPeer peer;
  peer.Reply("GET", "/over", peers::PeerReply{.Status = 200, .StreamBytes = (std::size_t{64} << 20) + 1});
  net::CurlSession session;
  net::HttpRequest rq;
  rq.Url = peer.Url("/over");
  try {
    session.Perform(rq);
    ADD_FAILURE() << "no exception";
  } catch (const net::EIdResponseTooLarge& e) {
    EXPECT_NE(e.Message().find("excede o limite de 64 MiB."), std::string::npos) << e.Message();
  }
}
