// The settings window's topics: what each tree item (or a page button) asks
// for, which of them the tree shows for what the base station can do, the
// page that shows each, and the labels and links of the remote-commander and
// colour-system configurations the window sets when it starts.
#pragma once

#include <vector>

#include "win32/types.h"

namespace tlx::settings {

// Topics. Those without a tree item are asked for by the pages.
inline constexpr int kTopicViewing = 1;         // the base station's viewing settings (a group)
inline constexpr int kTopicAutoChannel = 2;
inline constexpr int kTopicChannelList = 3;
inline constexpr int kTopicEditChannel = 4;     // the edit dialog of the current entry
inline constexpr int kTopicRemote = 5;          // the remote commander (a group)
inline constexpr int kTopicVideo1Device1 = 6;
inline constexpr int kTopicVideo1Device2 = 7;
inline constexpr int kTopicVideo2Device1 = 8;
inline constexpr int kTopicVideo2Device2 = 9;
inline constexpr int kTopicPowerOn = 10;
inline constexpr int kTopicSearchRemote = 11;
inline constexpr int kTopicLearnRemote = 12;
inline constexpr int kTopicResetRemote = 13;
inline constexpr int kTopicAddRemote = 14;
inline constexpr int kTopicAspect = 15;
inline constexpr int kTopicPicture = 16;
inline constexpr int kTopicColorSystem = 17;    // a group
inline constexpr int kTopicColorSystemTv = 18;
inline constexpr int kTopicColorSystemVideo1 = 19;
inline constexpr int kTopicColorSystemVideo2 = 20;
inline constexpr int kTopicAutoConnect = 21;
inline constexpr int kTopicVersion = 22;
inline constexpr int kTopicMax = 22;

// Page objects.
inline constexpr int kPageGuide = 1;
inline constexpr int kPageAutoChannel = 2;
inline constexpr int kPageChannelList = 3;
inline constexpr int kPageEditChannel = 4;  // run modally, never a child
inline constexpr int kPageRemote = 5;
inline constexpr int kPageLearningGuide = 6;
inline constexpr int kPageAspect = 7;
inline constexpr int kPagePicture = 8;
inline constexpr int kPageColorSystem = 9;
inline constexpr int kPageAutoConnect = 10;
inline constexpr int kPageAddRemote = 12;
inline constexpr int kPageVersion = 13;
inline constexpr int kPageMax = 13;

// What the base station can do, as far as the tree asks.
struct SetUpCapabilities {
  bool tvLine = false;          // it has a TV line
  int tvColorSystems = 0;       // the colour systems its TV line offers
  bool pictureAvailable = false;
  int adjustablePictures = 0;   // the picture values it lets the player set
};

// One item of the tree: its topic, the string of its text and its parent
// topic (0 at the top).
struct SetUpTopicRow {
  int topic;
  UINT textId;
  int parent;

  bool operator==(const SetUpTopicRow&) const = default;
};

// The tree's items in order: the TV line brings the channel topics (2, 3)
// and, with the colour systems, 18; at least two colour systems bring the
// colour-system branch (17, 19, 20); the picture topic needs the picture
// configuration with at least one adjustable value.
std::vector<SetUpTopicRow> SetUpTopicRows(const SetUpCapabilities& capabilities);

// The page object that shows `topic`; 0 for a topic without a page.
int SetUpPageOfTopic(int topic);

// A remote-commander configuration as the window labels and links it: its
// kind (2 to 5), topic, the strings of its input and device labels and of
// the button to its other device, that device's topic, its input and its
// device (1 the preset, 2 the custom remote).
struct SetUpRemoteLink {
  int kind;
  int topic;
  UINT inputLabelId;
  UINT deviceLabelId;
  UINT partnerLabelId;
  int partnerTopic;
  int input;
  int device;
};
inline constexpr SetUpRemoteLink kSetUpRemoteLinks[] = {
    {2, kTopicVideo1Device1, 22113, 22127, 22132, kTopicVideo1Device2, 1, 1},
    {3, kTopicVideo1Device2, 22113, 22128, 22131, kTopicVideo1Device1, 1, 2},
    {4, kTopicVideo2Device1, 22118, 22129, 22132, kTopicVideo2Device2, 2, 1},
    {5, kTopicVideo2Device2, 22118, 22130, 22131, kTopicVideo2Device1, 2, 2},
};
// The link of topic 6 to 9; null for another topic.
const SetUpRemoteLink* SetUpRemoteLinkOfTopic(int topic);

// The labels of the colour-system configurations of kinds 2, 3 and 4 (the
// TV line, video 1, video 2).
inline constexpr UINT kSetUpColorSystemLabelIds[] = {22173, 22174, 22175};

}  // namespace tlx::settings
