// The records of the settings model: the current base station's settings as
// the settings window and the wizard edit them, the configurations their
// pages work on (channel plan, remote commander, picture, colour systems),
// and where the player reaches the base station it monitors.
#pragma once

#include "common/tlx_pc_cmn_app_messages.h"
#include "mfc/cstring.h"
#include "settings/tlx_pc_setup_base_set_info.h"
#include "settings/tlx_pc_setup_channel.h"

// The settings of the current base station, kept twice by the model: as they
// are in use and as the settings window edits them.
struct STLXPC_SETUP_PARAMETERS {
  STLXPC_SETUP_AUTO_CHANNEL stChannel;
  int nReceiveChannel = 0;   // the channel number being received
  int nTVRemoconIndex = -1;  // the TV remote's all-index, -1 none
  // All-indices of video 1 device 1, video 1 device 2, video 2 device 1 and
  // video 2 device 2; -1 none.
  int nRemoconIndex[BASESETINFO_REMOCON_MAX] = {-1, -1, -1, -1};
  int nAspect1 = 0;
  int nAspect2 = 0;
  // Brightness, contrast, saturation, hue, sharpness.
  int nPicture[BASESETINFO_PICTURE_MAX] = {};
  int nColorSystemTV = 0;
  int nColorSystemVideo1 = 0;
  int nColorSystemVideo2 = 0;
  int nAutoConnect = 0;
  int nAutoCheckVersion = 0;
  int nRate = 0;
  int nAutoBitRate = 0;
  int nAutoBitRateAvail = 0;
  int nASampleRate = 0;
  int nABitRate = 0;
  int nVWidth = 0;
  int nVHeight = 0;
  int nVFrate = 0;
  int nUseAVC = 0;
  int nAVCAvail = 0;
};

// The channel plan as the channel pages and the wizard's area page work on
// it: the region's prefecture, local-area and station lists with their
// choices, and the plan slot that is chosen.
struct STLXPC_SETUP_JP_CHANNEL_CONFIG {
  int nTVAvailable = 0;  // the base station has a usable tuner line
  int nChIndex = -1;     // the chosen plan slot, 0..11; -1 none
  int nChEnable = 0;     // that slot's enabled flag
  CStringArray strPrefectureNames;
  CStringArray strLocalNames;
  CStringArray strStationNames;
  int nPrefectureIndex = 0;
  int nLocalIndex = -1;
  int nStationIndex = -1;  // in the station names; -1 none
  CString strLocalLabel;
  // 0..11 the n-th non-empty slot, 12 video input 1, 13 video input 2.
  int nSelectChannel = 0;
  int nChNumber = 1;   // the channel number of the chosen slot
  int nChNumber2 = 0;  // its second number
  CString strChLabel;  // its label
};

// One remote-commander choice as a settings page shows it: the device of a
// video input (kind 1 preset, 2 custom) with the maker and model lists.
struct STLXPC_SETUP_RCN_CONFIG {
  int nLearningAvail = 0;  // the base station can learn remote codes
  int nInput = 0;          // 1 video input 1, 2 video input 2
  int nKind = 0;           // 1 preset, 2 custom
  CString strInputLabel;
  CString strDeviceLabel;
  CString strPartnerLabel;  // the label of the button to the other device
  int nPartnerTopic = 0;    // the settings window's topic of the other device
  int nAllIndex = -1;       // the chosen remote, -1 none
  int nMakerIndex = 0;
  int nModelIndex = -1;
  CStringArray strMakerNames;
  CStringArray strModelNames;
  int nListFlags = 0;  // kept for the remote pages
  int nTVFlag = 0;     // non-zero: the TV remotes' makers and models
};

// Which picture values the base station lets the player set.
struct STLXPC_SETUP_PICTURE_CONFIG {
  int nAvailable = 0;
  // Brightness, contrast, saturation, hue, sharpness: 1 when it can be set.
  int nEnable[BASESETINFO_PICTURE_MAX] = {};
};

// The colour systems one input offers.
inline constexpr int TLXPC_SETUP_COLORSYSTEM_MAX = 7;

struct STLXPC_SETUP_COLORSYSTEM_CONFIG {
  CString strLabel;
  int nChanged = 0;  // the user changed the input's colour system in the open window
  // Colour-system codes 2 to 8: 1 when the base station supports it.
  int nSupported[TLXPC_SETUP_COLORSYSTEM_MAX] = {};
};

// Where the player reaches the base station it monitors.
struct STLXPC_SETUP_PC_RAVIX_INFO {
  int nKind = 1;
  int nPort = 5021;
  CString strIpAddr;
  CString strModelName;
  CString strExtra1;
  CString strBaseId;
  CString strExtra2;
};
