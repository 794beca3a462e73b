/*
 * Describes the settings tree in one table, in display order. Each row holds the tree item, a
 * visibility rule and the page that shows it. `SetUpTopicRows` keeps the rows whose rule the base
 * station's capabilities meet. `SetUpPageOfTopic` searches the tree table first, then the topics
 * that have no tree item. `SetUpRemoteLinkOfTopic` finds a topic's remote-commander configuration
 * in the header's link table.
 */
#include "settings/setup_topics.h"

namespace tlx::settings {

namespace {

// The visibility rules a tree row can have.
enum class Shown { kAlways, kTvLine, kPicture, kColorSystems, kTvColorSystems };

struct TopicEntry {
  SetUpTopicRow row;
  Shown shown;
  int page;
};

// Row order is tree order, and each parent row comes before its children.
constexpr TopicEntry kTopics[] = {
    {{kTopicViewing, 22114, 0}, Shown::kAlways, kPageGuide},
    {{kTopicAutoChannel, 22115, kTopicViewing}, Shown::kTvLine, kPageAutoChannel},
    {{kTopicChannelList, 22116, kTopicViewing}, Shown::kTvLine, kPageChannelList},
    {{kTopicRemote, 22117, kTopicViewing}, Shown::kAlways, kPageGuide},
    {{kTopicVideo1Device1, 22119, kTopicRemote}, Shown::kAlways, kPageRemote},
    {{kTopicVideo2Device1, 22120, kTopicRemote}, Shown::kAlways, kPageRemote},
    {{kTopicAddRemote, 22317, kTopicRemote}, Shown::kAlways, kPageAddRemote},
    {{kTopicAspect, 22121, kTopicViewing}, Shown::kAlways, kPageAspect},
    {{kTopicPicture, 22122, kTopicViewing}, Shown::kPicture, kPagePicture},
    {{kTopicColorSystem, 22123, kTopicViewing}, Shown::kColorSystems, kPageGuide},
    {{kTopicColorSystemTv, 22135, kTopicColorSystem}, Shown::kTvColorSystems, kPageColorSystem},
    {{kTopicColorSystemVideo1, 22124, kTopicColorSystem}, Shown::kColorSystems, kPageColorSystem},
    {{kTopicColorSystemVideo2, 22125, kTopicColorSystem}, Shown::kColorSystems, kPageColorSystem},
    {{kTopicAutoConnect, 22126, 0}, Shown::kAlways, kPageAutoConnect},
    {{kTopicVersion, 22466, 0}, Shown::kAlways, kPageVersion},
};

// The topics without a tree item and their pages.
struct TopicPage {
  int topic;
  int page;
};
// Edit channel, the second device of each video input, and learn have pages but no tree item.
constexpr TopicPage kItemlessTopics[] = {
    {kTopicEditChannel, kPageEditChannel},   {kTopicVideo1Device2, kPageRemote},
    {kTopicVideo2Device2, kPageRemote},      {kTopicLearnRemote, kPageLearningGuide},
};

bool IsShown(Shown shown, const SetUpCapabilities& can) {
  // At least two TV colour systems are needed. With `tvLine` false and 3 systems, topics 17, 19
  // and 20 show, but 18 does not.
  const bool colorSystems = can.tvColorSystems >= 2;
  switch (shown) {
    case Shown::kAlways:
      return true;
    case Shown::kTvLine:
      return can.tvLine;
    case Shown::kPicture:
      return can.pictureAvailable && can.adjustablePictures > 0;
    case Shown::kColorSystems:
      return colorSystems;
    case Shown::kTvColorSystems:
      return colorSystems && can.tvLine;
  }
  // Reached only for a value outside the enumerators.
  return false;
}

}  // namespace

std::vector<SetUpTopicRow> SetUpTopicRows(const SetUpCapabilities& capabilities) {
  std::vector<SetUpTopicRow> rows;
  for (const TopicEntry& entry : kTopics) {
    if (IsShown(entry.shown, capabilities)) rows.push_back(entry.row);
  }
  return rows;
}

// Returns the first match. Topics 10, 11 and 13, and any unknown topic, return 0.
int SetUpPageOfTopic(int topic) {
  for (const TopicEntry& entry : kTopics) {
    if (entry.row.topic == topic) return entry.page;
  }
  for (const TopicPage& entry : kItemlessTopics) {
    if (entry.topic == topic) return entry.page;
  }
  return 0;
}

// Returns a pointer into the constant table, valid for the whole program.
const SetUpRemoteLink* SetUpRemoteLinkOfTopic(int topic) {
  for (const SetUpRemoteLink& link : kSetUpRemoteLinks) {
    if (link.topic == topic) return &link;
  }
  return nullptr;
}

}  // namespace tlx::settings
