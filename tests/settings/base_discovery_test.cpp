// The discovery collector against the scripted link library, whose event
// thread delivers the answers: how answers merge into records, starting and
// stopping, payloads that are not answers, the fields of a record, and
// answers racing the user-interface thread's searches.
#include "settings/tlx_pc_setup_base_discovery.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "settings_fixture.h"
#include "support/fake_tlx_bcf.h"

namespace {

using tlx::test::FakeTlxBcf;

// Copies a text into a record field, leaving room for its zero.
template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

TLX_DISCOVERED_BASE Answer(const std::string& identifier, const std::string& address, int port = 5021) {
  return tlx::test::DiscoveredBase({.address = address, .port = port, .identifier = identifier});
}

class BaseDiscoveryTest : public testing::Test {
 protected:
  // Fires the answers and waits until the collector has them.
  void Deliver(std::initializer_list<TLX_DISCOVERED_BASE> answers) {
    uint64_t last = 0;
    for (const TLX_DISCOVERED_BASE& answer : answers) last = fake_.FireDiscoveredBase(answer);
    ASSERT_TRUE(fake_.WaitDelivered(last));
  }
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (int i = 0; i < collector_.nGetCount(); ++i) {
      BASESETINFO record;
      EXPECT_TRUE(collector_.bGetBase(i, record));
      keys.push_back(Text(record.strBaseId) + "@" + Text(record.strIpAddr) + ":" + Text(record.strPortNum));
    }
    return keys;
  }

  FakeTlxBcf fake_;
  CTlxPcSetUpBaseDiscovery collector_;
};

// Answers of one base station fill one record; base stations without an id
// are told apart by address and port.
TEST_F(BaseDiscoveryTest, AnswersMergeByTheBaseStationsKey) {
  ASSERT_TRUE(collector_.bStartBaseDiscovery(1000));
  Deliver({Answer("base-1", "127.0.0.5"), Answer("base-1", "127.0.0.6"), Answer("", "127.0.0.7"),
           Answer("", "127.0.0.8"), Answer("", "127.0.0.8"), Answer("", "127.0.0.8", 5022)});
  EXPECT_EQ(
      (std::vector<std::string>{"base-1@127.0.0.6:5021", "@127.0.0.7:5021", "@127.0.0.8:5021", "@127.0.0.8:5022"}),
      Keys());
  EXPECT_EQ(0, collector_.nFindByBaseId(u"base-1"));
  EXPECT_EQ(-1, collector_.nFindByAddress(u"127.0.0.5"));
  EXPECT_EQ(1, collector_.nFindByBaseId(u""));
  EXPECT_EQ(2, collector_.nFindByAddress(u"127.0.0.8"));
}

TEST_F(BaseDiscoveryTest, StartHoldsThePortFirstThenAttachesAndSearches) {
  ASSERT_TRUE(collector_.bStartBaseDiscovery(1000));
  EXPECT_TRUE(collector_.bStartBaseDiscovery(1000));
  collector_.vStopBaseDiscovery();
  collector_.vStopBaseDiscovery();
  std::vector<std::string> calls;
  for (const tlx::test::FakeTlxBcfCall& call : fake_.Calls()) {
    calls.push_back(call.name);
    for (int value : call.ints) calls.back() += " " + std::to_string(value);
  }
  EXPECT_EQ((std::vector<std::string>{
                "tlxRavixMgr_DiscoverBase 3 1", "tlxEventMgrCallbackAttach " + std::to_string(EVENT_ID_DISCOVERY),
                "tlxRavixMgr_DiscoverBase 1 1000", "tlxEventMgrCallbackDetach", "tlxRavixMgr_DiscoverBase 2 0"}),
            calls);
  EXPECT_TRUE(fake_.AttachedMasks().empty());
}

// Another discovery holding the reply port, a refused attach and a search
// that cannot start each leave the collector stopped with nothing attached.
TEST_F(BaseDiscoveryTest, AStartThatFailsLeavesNothingRunning) {
  fake_.SetDiscoverBaseResult(3, -1);
  EXPECT_FALSE(collector_.bStartBaseDiscovery(1000));
  EXPECT_EQ(0, fake_.CountCalls("tlxEventMgrCallbackAttach"));
  EXPECT_EQ(1, fake_.CountCalls("tlxRavixMgr_DiscoverBase"));

  fake_.SetDiscoverBaseResult(3, 0);
  fake_.FailAttach(EVENT_ID_DISCOVERY);
  EXPECT_FALSE(collector_.bStartBaseDiscovery(1000));
  fake_.FailAttach(EVENT_ID_DISCOVERY, false);
  fake_.SetDiscoverBaseResult(1, -1);
  EXPECT_FALSE(collector_.bStartBaseDiscovery(1000));
  EXPECT_TRUE(fake_.AttachedMasks().empty());
  Deliver({Answer("base-1", "127.0.0.5")});
  EXPECT_EQ(0, collector_.nGetCount());
}

TEST_F(BaseDiscoveryTest, AStoppedCollectorTakesNoAnswerAndItsWaitsEndAtTheirTimeOut) {
  ASSERT_TRUE(collector_.bStartBaseDiscovery(1000));
  collector_.vStopBaseDiscovery();
  Deliver({Answer("base-1", "127.0.0.5")});
  for (int way = 0; way < 3; ++way) {
    const auto start = std::chrono::steady_clock::now();
    const int found = way == 0   ? collector_.nWaitByBaseId(u"base-1", 120)
                      : way == 1 ? collector_.nWaitByAddress(u"127.0.0.5", 120)
                                 : collector_.nWaitByMode(0, 120);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(-1, found);
    EXPECT_GE(waited, std::chrono::milliseconds(120));
    EXPECT_LT(waited, std::chrono::milliseconds(1120));
  }
}

TEST(BaseDiscoveryLifetime, DestroyingARunningCollectorStopsIt) {
  FakeTlxBcf fake;
  {
    CTlxPcSetUpBaseDiscovery collector;
    ASSERT_TRUE(collector.bStartBaseDiscovery(1000));
  }
  EXPECT_TRUE(fake.AttachedMasks().empty());
  EXPECT_EQ(2, fake.CallsOf("tlxRavixMgr_DiscoverBase").back().ints.at(0));
}

// Only code 0 with a record and a whole payload is an answer.
TEST_F(BaseDiscoveryTest, PayloadsThatAreNotAnswersAreIgnored) {
  ASSERT_TRUE(collector_.bStartBaseDiscovery(1000));
  const TLX_DISCOVERED_BASE base = Answer("base-1", "127.0.0.5");
  fake_.FireDiscovery(255, &base);
  fake_.FireDiscovery(0, nullptr);
  fake_.FireDiscovery(0, &base, sizeof(TLX_DISCOVERY_EVENT) - 1);
  fake_.FireDiscovery(0, &base, 12);
  ASSERT_TRUE(fake_.WaitDelivered(fake_.FireEventPayload(EVENT_ID_DISCOVERY, "")));
  EXPECT_EQ(0, collector_.nGetCount());
  Deliver({base});
  EXPECT_EQ(1, collector_.nGetCount());
}

// Every field of an answer lands in its field of the record; the rate is 0
// and the port its decimal text.
TEST_F(BaseDiscoveryTest, AnAnswerFillsTheRecordsDiscoveryFields) {
  ASSERT_TRUE(collector_.bStartBaseDiscovery(1000));
  TLX_DISCOVERED_BASE base = Answer("id-7", "127.0.0.9", -5);
  Put(base.version, "2.1");
  Put(base.softVersion, "9.9");
  Put(base.ravixHost, "base.example");
  base.mode = 2;
  Put(base.model, "QZA-K20JP");
  std::memcpy(base.nonce, "0123456789abcdef0123456789ABCDEF", 32);  // the whole field
  base.ddnsEnable = 7;
  Put(base.url, "http://base.example/");
  Put(base.nickname, "居間");
  base.compatibility = 3;
  base.testSecond = -4;
  base.testFirst = 12;
  base.netif = 0x80000001u;
  Deliver({base});

  BASESETINFO record;
  ASSERT_TRUE(collector_.bGetBase(0, record));
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"address", Text(record.strIpAddr)},
      {"port", Text(record.strPortNum)},
      {"rate", std::to_string(record.nRate)},
      {"model", Text(record.strBaseModelName)},
      {"version", Text(record.strVersion)},
      {"ddns", std::to_string(record.bDDNSEnable)},
      {"host", Text(record.strDDNSDomainName)},
      {"id", Text(record.strBaseId)},
      {"mode", std::to_string(record.nBaseMode)},
      {"url", Text(record.strURL)},
      {"nickname", Text(record.strReportedNickName)},
      {"nonce", Text(record.strNonce)},
      {"result", std::to_string(record.nNACResult)},
      {"value", std::to_string(record.nNACValue)},
      {"netif", std::to_string(record.nNetInfo)},
      {"user nickname", Text(record.strNickName)},
  };
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"address", "127.0.0.9"},
      {"port", "-5"},
      {"rate", "0"},
      {"model", "QZA-K20JP"},
      {"version", "2.1"},
      {"ddns", "1"},
      {"host", "base.example"},
      {"id", "id-7"},
      {"mode", "2"},
      {"url", "http://base.example/"},
      {"nickname", "居間"},
      {"nonce", "0123456789abcdef0123456789ABCDEF"},
      {"result", "-4"},
      {"value", "12"},
      {"netif", "-2147483647"},
      {"user nickname", ""},
  };
  EXPECT_EQ(expected, fields);
}

// Fields without a zero end at the field; bytes that are not UTF-8 read as
// U+FFFD.
TEST_F(BaseDiscoveryTest, UnterminatedAndMalformedFieldsGiveBoundedTexts) {
  ASSERT_TRUE(collector_.bStartBaseDiscovery(1000));
  TLX_DISCOVERED_BASE base;
  std::memset(&base, 'A', sizeof base);
  Deliver({base});
  BASESETINFO record;
  ASSERT_TRUE(collector_.bGetBase(0, record));
  EXPECT_EQ(std::string(32, 'A'), Text(record.strBaseId));
  EXPECT_EQ(std::string(16, 'A'), Text(record.strIpAddr));
  EXPECT_EQ(std::string(52, 'A'), Text(record.strDDNSDomainName));
  EXPECT_EQ(std::string(24, 'A'), Text(record.strBaseModelName));
  EXPECT_EQ(std::string(8, 'A'), Text(record.strVersion));
  EXPECT_EQ(std::string(32, 'A'), Text(record.strNonce));
  EXPECT_EQ(std::string(64, 'A'), Text(record.strURL));
  EXPECT_EQ(std::string(32, 'A'), Text(record.strReportedNickName));

  base = Answer("bad\xff\xc3", "127.0.0.5");
  Put(base.nickname, "\xe3\x81");  // a character cut short
  Deliver({base});
  ASSERT_TRUE(collector_.bGetBase(1, record));
  EXPECT_EQ(u"bad\xfffd\xfffd", std::u16string(record.strBaseId));
  EXPECT_EQ(std::u16string(u"\xfffd"), std::u16string(record.strReportedNickName).substr(0, 1));
}

// A collector whose hook copies every record it is handed, as a window's
// list does.
class CopyingCollector : public CTlxPcSetUpBaseDiscovery {
 public:
  ~CopyingCollector() override { vStopBaseDiscovery(); }
  void OnBaseUpdated(BASESETINFO* record) override {
    const BASESETINFO copy = *record;
    if (stopped.load()) lateCalls.fetch_add(1);
    std::lock_guard lock(mutex);
    seen.push_back(copy.GetKey());
  }
  std::atomic<bool> stopped{false};
  std::atomic<int> lateCalls{0};
  std::mutex mutex;
  std::vector<CString> seen;
};

// Answers pour in on the event thread while the user-interface thread
// searches and waits; the stop in the middle is the last moment a hook runs.
TEST(BaseDiscoveryRace, AnswersWhileTheUserInterfaceSearchesAndStops) {
  FakeTlxBcf fake;
  CopyingCollector collector;
  ASSERT_TRUE(collector.bStartBaseDiscovery(1000));
  std::vector<TLX_DISCOVERED_BASE> answers;
  for (int i = 0; i < 1000; ++i) {
    answers.push_back(Answer(i % 2 == 0 ? "" : "id-" + std::to_string(i % 20), "127.0.0." + std::to_string(1 + i % 20),
                             5021 + i % 3));
  }
  std::thread firing([&] {
    for (const TLX_DISCOVERED_BASE& answer : answers) fake.FireDiscoveredBase(answer);
  });
  // At least one round of searches, however many answers came in before it.
  do {
    collector.nWaitByBaseId(u"id-3", 10);
    collector.nWaitByAddress(u"127.0.0.4", 10);
    collector.nWaitByMode(1, 10);
  } while (collector.nGetCount() < 5);
  collector.vStopBaseDiscovery();
  collector.stopped.store(true);
  firing.join();
  ASSERT_TRUE(fake.WaitDelivered(fake.FireDiscovery(255, nullptr)));
  EXPECT_EQ(0, collector.lateCalls.load());
  const int count = collector.nGetCount();
  EXPECT_LE(count, 20 * 3);
  for (int i = 0; i < count; ++i) {
    BASESETINFO record;
    ASSERT_TRUE(collector.bGetBase(i, record));
    EXPECT_FALSE(record.strIpAddr.IsEmpty());
  }
  std::lock_guard lock(collector.mutex);
  EXPECT_FALSE(collector.seen.empty());
}

}  // namespace
