// What the base properties dialog and the registration wait dialog decide,
// as tables: the web settings page's address and whether it is offered, the
// presence timer's steps, where an edited address goes, and the wait's
// ticks.
#include "wizard/dialog_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Only the address, URL, model and dynamic name are set. The model defaults to one the offer table
// counts as offered and the dynamic name to empty, so rows that leave them out vary just the field
// under test.
BASESETINFO Base(const char16_t* address, const char16_t* url, const char16_t* model = u"HX-R10",
                 const char16_t* ddns = u"") {
  BASESETINFO record;
  record.strIpAddr = address;
  record.strURL = url;
  record.strBaseModelName = model;
  record.strDDNSDomainName = ddns;
  return record;
}

TEST(PropertyRules, WebSettingsAddress) {
  struct Case {
    const char16_t* url;
    const char* expected;  // "" when it is not opened
  };
  const Case cases[] = {
      {u"", "http://192.0.2.7/"},
      {u"/x", "http://192.0.2.7/x"},
      {u"http://h/p", "http://h/p"},
      {u"HTTPS://h/p", "HTTPS://h/p"},
      {u"abc", "http://abc"},
      {u"javascript:x", "http://javascript:x"},
      {u"file:///etc/passwd", ""},
      {u"ftp://h/x", ""},
      {u"://h", "http://192.0.2.7://h"},
  };
  for (const Case& c : cases) {
    // The URL goes into the failure message so a failing row names itself.
    EXPECT_EQ(TlxPcWzdWebSettingsUrl(Base(u"192.0.2.7", c.url)).ToUtf8(), c.expected) << CString(c.url).ToUtf8();
  }
}

TEST(PropertyRules, WebSettingsOffer) {
  struct Case {
    const char16_t* url;
    const char16_t* model;
    bool offered;
  };
  // With an empty URL, HX-R10, HX-R20 and HX-KT20 are offered but HX-R1, HX-R15 and HX-Z11 are
  // not. A non-empty URL offers even HX-R1, and an empty or unlisted model is offered.
  const Case cases[] = {
      {u"", u"HX-R10", true},         {u"", u"HX-R20", true},  {u"", u"HX-KT20", true},
      {u"", u"HX-R1", false},         {u"", u"HX-R15", false}, {u"", u"HX-Z11", false},
      {u"http://h/", u"HX-R1", true}, {u"", u"", true},        {u"", u"HX-Q5", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TlxPcWzdOffersWebSettings(Base(u"192.0.2.7", c.url, c.model)), c.offered)
        << CString(c.model).ToUtf8();
  }
}

TEST(PropertyRules, PresenceFoundLostFound) {
  using P = EWzdPresence;
  // A true first argument gives kFound whatever the second; a false first argument gives kLost
  // only when the second is true.
  EXPECT_EQ(TlxPcWzdPresenceStep(false, false), P::kUnchanged);
  EXPECT_EQ(TlxPcWzdPresenceStep(true, false), P::kFound);
  EXPECT_EQ(TlxPcWzdPresenceStep(true, true), P::kFound);
  EXPECT_EQ(TlxPcWzdPresenceStep(false, true), P::kLost);
  // After a loss, the address shown is the dynamic name when one is set, else the IP address.
  EXPECT_EQ(TlxPcWzdLostAddress(Base(u"192.0.2.7", u"", u"", u"home.example")).ToUtf8(), "home.example");
  EXPECT_EQ(TlxPcWzdLostAddress(Base(u"192.0.2.7", u"", u"", u"")).ToUtf8(), "192.0.2.7");
}

TEST(PropertyRules, EditedAddressGoesToTheAddressOrTheDynamicName) {
  struct Case {
    bool found;
    const char16_t* ddns;
    const char* address;
    const char* ddnsAfter;
  };
  // When found, the edit replaces the IP address and any dynamic name stays. When not found, the
  // edit replaces the dynamic name if there is one and leaves the IP address. The port is stored
  // as given in every row.
  const Case cases[] = {
      {true, u"", "10.1.1.1", ""},
      {true, u"home.example", "10.1.1.1", "home.example"},
      {false, u"", "10.1.1.1", ""},
      {false, u"home.example", "192.0.2.7", "10.1.1.1"},
  };
  for (const Case& c : cases) {
    BASESETINFO record = Base(u"192.0.2.7", u"", u"", c.ddns);
    TlxPcWzdStoreEditedPlace(record, c.found, u"10.1.1.1", u"6000");
    EXPECT_EQ(record.strIpAddr.ToUtf8(), c.address);
    EXPECT_EQ(record.strDDNSDomainName.ToUtf8(), c.ddnsAfter);
    EXPECT_EQ(record.strPortNum.ToUtf8(), "6000");
  }
}

TEST(WaitRules, EndsAtTheFirstBaseOrAtTheEleventhTick) {
  int waited = 0;
  // A base station count of 1 ends the wait at the first tick.
  EXPECT_TRUE(TlxPcWzdWaitTickEnds(1, waited)) << "a base station at the first tick";
  // The waited total carries over between calls, so it is reset before the tick loop.
  waited = 0;
  int ticks = 0;
  // The cap of 100 keeps a wait that never ends from looping forever.
  for (bool ended = false; !ended && ticks < 100;) {
    ++ticks;
    ended = TlxPcWzdWaitTickEnds(0, waited);
  }
  EXPECT_EQ(ticks, 11);
  EXPECT_EQ(waited, 30000);
}

}  // namespace
