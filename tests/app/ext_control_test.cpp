// Other programs' commands, over a recording host (the frame's posts and the
// panel's answers) and recording sender windows in this process: what each
// command posts, what it replies, and who hears the notices.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "app/copy_data_recorder.h"
#include "app/ext_control.h"
#include "common/tlx_pc_cmn_app_messages.h"

namespace app_test {
namespace {

using Post = std::tuple<UINT, WPARAM, LPARAM>;

class RecordingHost : public CTlxPcAppExtHost, public CTlxPcAppExtPanel {
 public:
  BOOL bPostToFrame(UINT message, WPARAM wParam, LPARAM lParam) override {
    posts.emplace_back(message, wParam, lParam);
    return TRUE;
  }
  CTlxPcAppExtPanel* pPanel() override { return hasPanel ? this : nullptr; }

  int nGetChIndex() override { return chIndex; }
  int nGetLastTvIndex() override { return lastTv; }
  BOOL bIsMuting() override { return muting; }
  long lGetVolume() override { return volume; }
  BOOL bIsRanMovie() override { return running; }
  void vGetVersion(CString& text) override { text = CString(version.c_str()); }
  BOOL bOpenCapture(HWND window, UINT message, int* error, BOOL flag) override {
    captures.push_back("open " + std::to_string(window == frame) + " " + std::to_string(message == WM_TLXAPP_CAPTUREDATA) +
                       " " + std::to_string(flag) + " " + std::to_string(*error));
    return Capture(error);
  }
  BOOL bCloseCapture(int* error) override { return Recorded("close", error); }
  BOOL bStartCapture(int* error) override { return Recorded("start", error); }
  BOOL bCancelCapture(int* error) override { return Recorded("cancel", error); }

  bool hasPanel = true;
  HWND frame = nullptr;
  int chIndex = -1;
  int lastTv = -1;
  BOOL muting = FALSE;
  long volume = 4200;
  BOOL running = FALSE;
  std::u16string version = u"2.1.0.0";
  int captureError = 0;  // what a capture call leaves in the error, 0: it succeeds
  std::vector<Post> posts;
  std::vector<std::string> captures;  // each call with the error it found

 private:
  BOOL Capture(int* error) {
    if (captureError == 0) return TRUE;
    *error = captureError;
    return FALSE;
  }
  BOOL Recorded(const char* what, int* error) {
    captures.push_back(std::string(what) + " " + std::to_string(*error));
    return Capture(error);
  }
};

using SenderWnd = CopyDataRecorder;

class ExtControl : public ::testing::Test {
 protected:
  ExtControl() {
    host.frame = frame.m_hWnd;
    control.vSetWindow(frame.m_hWnd);
  }
  // The command with its terminator, as a sender puts it.
  void Command(const std::string& text, HWND from) {
    EXPECT_TRUE(control.bParseCommand(text.c_str(), text.size() + 1, from)) << text;
  }

  SenderWnd frame;  // stands for the main frame, the replies' sender
  SenderWnd sender;
  RecordingHost host;
  CTlxPcAppExtControl control{host};
};

// Each command of the table: the message it posts to the frame, or nothing.
TEST_F(ExtControl, EachCommandPostsItsMessage) {
  const LPARAM volumeSet30 = 30 * 65536 + 3;
  struct Case {
    std::string command;
    int chIndex;
    int lastTv;
    std::vector<Post> posts;
  } cases[] = {
      {"TV-CHANNEL:up", -1, -1, {{WM_TLXAPP_SETCHINDEX, 1, 0}}},
      {"TV-CHANNEL:down", -1, -1, {{WM_TLXAPP_SETCHINDEX, 2, 0}}},
      {"TV-CHANNEL:tv", 12, 5, {{WM_TLXAPP_SETCHINDEX, 0, 5}}},
      {"TV-CHANNEL:tv", 12, -1, {}},
      {"TV-CHANNEL:video1", 3, 3, {{WM_TLXAPP_SETCHINDEX, 0, 12}}},
      {"TV-CHANNEL:video2", 3, 3, {{WM_TLXAPP_SETCHINDEX, 0, 13}}},
      {"TV-CHANNEL:input", -1, -1, {{WM_TLXAPP_SETCHINDEX, 0, 12}}},
      {"TV-CHANNEL:input", 11, 11, {{WM_TLXAPP_SETCHINDEX, 0, 12}}},
      {"TV-CHANNEL:input", 12, 4, {{WM_TLXAPP_SETCHINDEX, 0, 13}}},
      {"TV-CHANNEL:input", 13, 4, {{WM_TLXAPP_SETCHINDEX, 0, 4}}},
      {"TV-CHANNEL:input", 13, -1, {{WM_TLXAPP_SETCHINDEX, 0, 0}}},  // no TV channel ever watched
      {"TV-CHANNEL:input", 14, 4, {}},
      {"TV-CHANNEL:index=0", 5, 5, {{WM_TLXAPP_SETCHINDEX, 0, 0}}},
      {"TV-CHANNEL:index=11", 5, 5, {{WM_TLXAPP_SETCHINDEX, 0, 11}}},
      {"TV-CHANNEL:index=12", 5, 5, {}},
      {"TV-CHANNEL:index=-1", 5, 5, {}},
      {"TV-CHANNEL:index=7abc", 5, 5, {{WM_TLXAPP_SETCHINDEX, 0, 7}}},
      {"TV-CHANNEL:index= +5", 5, 5, {{WM_TLXAPP_SETCHINDEX, 0, 5}}},
      {"TV-CHANNEL:set=3", 5, 5, {}},
      {"TV-VOLUME:up", 0, 0, {{WM_TLXAPP_SETVOLUME, 0, 1}}},
      {"TV-VOLUME:down", 0, 0, {{WM_TLXAPP_SETVOLUME, 0, 2}}},
      {"TV-VOLUME:set=30,more", 0, 0, {{WM_TLXAPP_SETVOLUME, 0, volumeSet30}}},
      {"TV-VOLUME:set=-1", 0, 0, {{WM_TLXAPP_SETVOLUME, 0, -65536 + 3}}},
      // The product in the parameter's full width: no wrap into a position.
      {"TV-VOLUME:set=99999999999", 0, 0, {{WM_TLXAPP_SETVOLUME, 0, LPARAM{INT32_MAX} * 65536 + 3}}},
      {"TV-VOLUME:muting", 0, 0, {{WM_TLXAPP_MUTE, 0, 0}}},
      {"TV-VOLUME:sub", 0, 0, {{WM_TLXAPP_MULTISOUND, 0, 0}}},
      {"Ravix:connect", 0, 0, {{WM_TLXAPP_CONNECT, 0, TLXAPP_EXT_REQUEST}}},
      {"Ravix:disconnect", 0, 0, {{WM_TLXAPP_DISCONNECT, 0, TLXAPP_EXT_REQUEST}}},
      {"RMCON:quickresp", 0, 0, {{WM_TLXAPP_REMOTEBUTTON, 1, 1}}},
      // Exact words, with case.
      {"TV-CHANNEL:UP", 0, 0, {}},
      {"tv-channel:up", 0, 0, {}},
      {"TV-VOLUME:Up", 0, 0, {}},
      {"Ravix:", 0, 0, {}},
      {"TV-CHANNEL up", 0, 0, {}},
      {"RMCON:quickresp=1", 0, 0, {{WM_TLXAPP_REMOTEBUTTON, 1, 1}}},
  };
  for (const Case& c : cases) {
    host.posts.clear();
    host.chIndex = c.chIndex;
    host.lastTv = c.lastTv;
    Command(c.command, sender.m_hWnd);
    EXPECT_EQ(host.posts, c.posts) << c.command << " at " << c.chIndex << "/" << c.lastTv;
    EXPECT_TRUE(sender.blocks.empty()) << c.command;
  }
}

// The connection requests are taken by the frame in the order they were
// posted, each with the program that asked; a refusal is told to that
// program alone, and not to one that is gone or named no window.
TEST_F(ExtControl, RefusedRequestsAreToldToTheProgramThatAsked) {
  SenderWnd other;
  SenderWnd gone;
  Command("Ravix:connect", sender.m_hWnd);
  Command("Ravix:disconnect", nullptr);
  Command("Ravix:disconnect", other.m_hWnd);
  Command("Ravix:connect", gone.m_hWnd);
  const HWND goneHandle = gone.m_hWnd;
  gone.DestroyWindow();
  EXPECT_EQ(control.hTakeRequester(), sender.m_hWnd);
  EXPECT_EQ(control.hTakeRequester(), nullptr);
  EXPECT_EQ(control.hTakeRequester(), other.m_hWnd);
  EXPECT_EQ(control.hTakeRequester(), goneHandle);
  EXPECT_EQ(control.hTakeRequester(), nullptr) << "none left";

  control.vReplyRefused(other.m_hWnd, 1);
  control.vReplyRefused(nullptr, 1);
  control.vReplyRefused(goneHandle, 1);
  EXPECT_EQ(other.Texts(), std::vector<std::string>{"Ravix:error=1"});
  EXPECT_EQ(other.blocks.at(0).from, frame.m_hWnd);
  EXPECT_TRUE(sender.blocks.empty());
}

// The queries reply to the sender while the command is handled, from the
// frame, with their terminator.
TEST_F(ExtControl, QueriesReplyToTheSender) {
  host.volume = 4200;
  Command("TV-VOLUME:get", sender.m_hWnd);
  host.muting = TRUE;
  host.volume = 10000;
  Command("TV-VOLUME:get", sender.m_hWnd);
  Command("Ravix:get", sender.m_hWnd);
  host.running = TRUE;
  Command("Ravix:get", sender.m_hWnd);
  Command("CAPTURE:usable", sender.m_hWnd);
  host.running = FALSE;
  Command("CAPTURE:usable", sender.m_hWnd);
  host.version = u"2.1.0.7";
  Command("Misc:get", sender.m_hWnd);
  EXPECT_EQ(sender.Texts(), (std::vector<std::string>{
                                "TV-VOLUME:muting=0,volume=4200", "TV-VOLUME:muting=1,volume=10000",
                                "Ravix:connection=0", "Ravix:connection=1", "CAPTURE:usable=1", "CAPTURE:usable=0",
                                "Misc:version=2.1.0.7"}));
  for (const SenderWnd::Block& block : sender.blocks) {
    EXPECT_EQ(block.from, frame.m_hWnd);
    EXPECT_EQ(block.id, TLXAPP_COPYDATA_ID);
    EXPECT_EQ(block.size, block.text.size() + 1);
  }
  EXPECT_TRUE(host.posts.empty());

  // Without a sender window there is nobody to answer.
  Command("TV-VOLUME:get", nullptr);
  EXPECT_EQ(sender.blocks.size(), 7u);
  EXPECT_FALSE(control.bSendReply(nullptr, "x"));
  EXPECT_TRUE(control.bSendReply(sender.m_hWnd, "CAPTURE:usable=1,tail", 16));
  EXPECT_EQ(sender.blocks.back().text, "CAPTURE:usable=1");
  EXPECT_EQ(sender.blocks.back().size, 17u);
}

// The capture commands open the remote control's capture for the frame; the
// error starts at 0 for each, and only a failure's error is replied.
TEST_F(ExtControl, CaptureCommandsReplyOnlyTheirError) {
  for (const char* action : {"open", "close", "start", "cancel"}) Command(std::string("CAPTURE:") + action, sender.m_hWnd);
  EXPECT_TRUE(sender.blocks.empty()) << "a capture that works replies nothing, a close without a session too";
  host.captureError = 6;
  for (const char* action : {"open", "close", "start", "cancel"}) Command(std::string("CAPTURE:") + action, sender.m_hWnd);
  EXPECT_EQ(sender.Texts(), std::vector<std::string>(4, "CAPTURE:error=6"));
  EXPECT_EQ(host.captures, (std::vector<std::string>{"open 1 1 1 0", "close 0", "start 0", "cancel 0", "open 1 1 1 0",
                                                     "close 0", "start 0", "cancel 0"}));
  Command("CAPTURE:data", sender.m_hWnd);
  EXPECT_EQ(host.captures.size(), 8u);
}

// Without a panel the commands that ask it do nothing; the others still post.
TEST_F(ExtControl, WithoutAPanelTheQueriesDoNothing) {
  host.hasPanel = false;
  for (const char* command : {"TV-VOLUME:get", "Ravix:get", "CAPTURE:usable", "CAPTURE:open", "Misc:get",
                              "TV-CHANNEL:tv", "TV-CHANNEL:input"}) {
    Command(command, sender.m_hWnd);
  }
  EXPECT_TRUE(sender.blocks.empty());
  EXPECT_TRUE(host.captures.empty());
  EXPECT_TRUE(host.posts.empty());
  Command("TV-CHANNEL:up", sender.m_hWnd);
  EXPECT_EQ(host.posts, (std::vector<Post>{{WM_TLXAPP_SETCHINDEX, 1, 0}}));
}

// Subscribers hear the notices in the order they subscribed, once per
// subscription; a destroyed one is dropped at the next notice.
TEST_F(ExtControl, NoticesReachTheSubscribersInOrder) {
  auto second = std::make_unique<SenderWnd>();
  SenderWnd third;
  Command("Notify:set=1", sender.m_hWnd);
  Command("Notify:set=1", second->m_hWnd);
  Command("Notify:set=1", sender.m_hWnd);
  Command("Notify:set=1", third.m_hWnd);
  Command("Notify:set=1", nullptr);
  EXPECT_EQ(control.Subscribers(),
            (std::vector<HWND>{sender.m_hWnd, second->m_hWnd, sender.m_hWnd, third.m_hWnd}));
  control.vNotifyConnected();
  EXPECT_EQ(sender.Texts(), std::vector<std::string>(2, "Notify:type=Ravix,action=connected"));
  EXPECT_EQ(third.Texts(), std::vector<std::string>{"Notify:type=Ravix,action=connected"});
  EXPECT_EQ(sender.blocks[0].from, frame.m_hWnd);

  // One unsubscription takes the first entry; a null sender changes nothing.
  Command("Notify:set=0", sender.m_hWnd);
  Command("Notify:set=0", nullptr);
  Command("Notify:set=abc", third.m_hWnd);  // 0 by the number rule
  EXPECT_EQ(control.Subscribers(), (std::vector<HWND>{second->m_hWnd, sender.m_hWnd}));
  Command("Notify:set=1", third.m_hWnd);

  const HWND gone = second->m_hWnd;
  second.reset();
  EXPECT_FALSE(IsWindow(gone));
  control.vNotifyDisconnected();
  EXPECT_EQ(control.Subscribers(), (std::vector<HWND>{sender.m_hWnd, third.m_hWnd}));
  EXPECT_EQ(sender.Texts().back(), "Notify:type=Ravix,action=disconnected");
  EXPECT_EQ(sender.blocks.size(), 3u);
  EXPECT_EQ(third.Texts().back(), "Notify:type=Ravix,action=disconnected");

  // A learned code as hex digits, a status as its error.
  const BYTE code[] = {0x00, 0x0A, 0xFF};
  control.vNotifyCaptureData(3, code);
  control.vNotifyCaptureData(0, code);
  control.vNotifyCaptureData(4, nullptr);
  const std::vector<std::string> texts = third.Texts();
  const std::vector<std::string> last(texts.end() - 3, texts.end());
  EXPECT_EQ(last, (std::vector<std::string>{"CAPTURE:data=000AFF", "CAPTURE:data=", "CAPTURE:error=4"}));
}

}  // namespace
}  // namespace app_test
