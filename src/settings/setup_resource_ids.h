// The region resource library's strings and tables the settings read: the
// names of registry values (the same in every UI language, as stored
// settings depend on them), the syntax of the TV channel tables, the tables
// themselves, and the messages the settings show.
#pragma once

#include "mfc/cstring.h"
#include "win32/types.h"

namespace tlx::settings {

// String `id` of the resource chain; empty when there is none.
inline CString ResourceText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// Syntax of the TV channel tables.
inline constexpr UINT kTvCommentMarkId = 21227;
inline constexpr UINT kTvSectionMarkId = 21228;
inline constexpr UINT kTvSeparatorId = 21229;

// Registry value names of a base station's record and of the settings'
// global values.
inline constexpr UINT kAutoBitRateNameId = 21238;
inline constexpr UINT kChannel0NameId = 21239;  // to 21250 for slots 0 to 11
inline constexpr UINT kPcRegistStatusNameId = 21252;
inline constexpr UINT kSelectChannelNameId = 21253;
inline constexpr UINT kChannelLocalLabelNameId = 21254;
inline constexpr UINT kRateNameId = 21257;
inline constexpr UINT kRemoconIndexNameId = 21259;
inline constexpr UINT kRemoconWindowPointNameId = 21260;
inline constexpr UINT kVolumeNameId = 21262;
inline constexpr UINT kTopMostWindowNameId = 21263;
inline constexpr UINT kPcRegistWlanMacNameId = 21264;
inline constexpr UINT kMainWindowPlacementNameId = 21265;
inline constexpr UINT kRemoconModelKey11NameId = 21348;  // to 21351 for the four remote devices
inline constexpr UINT kAutoBitRateAvailNameId = 21277;
inline constexpr UINT kSettingsVersionNameId = 21352;
inline constexpr UINT kAudioSampleRateNameId = 26009;
inline constexpr UINT kAudioBitRateNameId = 26010;
inline constexpr UINT kVideoWidthNameId = 26011;
inline constexpr UINT kVideoHeightNameId = 26012;
inline constexpr UINT kVideoFrameRateNameId = 26013;
inline constexpr UINT kUseAvcNameId = 26014;
inline constexpr UINT kAvcAvailNameId = 26015;

// The TV channel tables, custom resources of this type.
inline constexpr const char* kTvTableType = "TLXPC_SETUP_SET_FILE";
inline constexpr UINT kTvPrefecturesId = 20865;    // prefectures and their local areas
inline constexpr UINT kTvChannelListsId = 20866;   // a channel list per local area
inline constexpr UINT kTvDefaultListId = 20867;    // the default channel list and label texts
inline constexpr UINT kTvStationsId = 20868;       // the station list

// Messages of the registrations.
inline constexpr UINT kRegistrationFailedMessageId = 20898;    // failed, for no reason named below
inline constexpr UINT kWrongPasswordMessageId = 20899;         // the base station refused the password
inline constexpr UINT kTooManyPlayersMessageId = 20901;        // the base station has all the players it takes
inline constexpr UINT kRegistrationDisabledMessageId = 20902;  // the base station takes no registration now
inline constexpr UINT kNotAcceptedMessageId = 20903;           // this player's model or version is not taken
inline constexpr UINT kAlreadyRegisteredMessageId = 20904;     // this PC is registered already
inline constexpr UINT kNoBaseStationMessageId = 20905;         // the base station could not be reached
inline constexpr UINT kPortRangeMessageId = 20916;             // the port is not one of 5021 to 5999
inline constexpr UINT kEntryEmptyMessageId = 20932;            // a required entry is empty
inline constexpr UINT kRegisteredMessageId = 20897;            // the player is registered

// Messages of the settings window, with the styles of their boxes.
inline constexpr UINT kResetLearnedMessageId = 19034;  // reset the codes learned for this remote?
inline constexpr UINT kResetLearnedMessageStyle = 65;
inline constexpr UINT kClearChannelMessageId = 20893;  // clear this channel entry?
inline constexpr UINT kClearChannelMessageStyle = 65;
inline constexpr UINT kSetChannelFirstMessageId = 20894;  // set a channel number before a station
inline constexpr UINT kSetChannelFirstMessageStyle = 48;
inline constexpr UINT kNoLearningMessageId = 22150;  // this base station cannot learn or search remotes
inline constexpr UINT kNoLearningMessageStyle = 64;
inline constexpr UINT kConnectFirstMessageId = 22166;  // connect to the base station first
inline constexpr UINT kConnectFirstMessageStyle = 64;
inline constexpr UINT kColorSystemMessageId = 22172;  // the watched input's colour system changes: go on?
inline constexpr UINT kColorSystemMessageStyle = 49;

// Texts of the channel pages.
inline constexpr UINT kNoChannelTextId = 21214;     // the channel number 0
inline constexpr UINT kChannelColumnTitleId = 21215;  // to 21218: in use, channel, number shown, station
inline constexpr UINT kInUseTextId = 21219;         // the mark of an entry in use
inline constexpr UINT kUnusedTextId = 21220;        // the station of an unused entry

}  // namespace tlx::settings
