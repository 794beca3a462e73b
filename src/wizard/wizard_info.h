// STLXPC_WIZARD_INFO: what the wizard's pages learn and choose on the way,
// one record per wizard run, held by the frame and read and written by every
// page.
#pragma once

#include "settings/tlx_pc_setup_base_set_info.h"

// The ways of registering with the base station.
inline constexpr int WZD_REGIST_AUTO = 1;  // the easy registration (page 05)
inline constexpr int WZD_REGIST_FILE = 2;  // with a registration-info file (pages 32, 33)

// The ways of setting up the remote control.
inline constexpr int WZD_REMOCON_NONE = 0;
inline constexpr int WZD_REMOCON_SEARCH = 1;  // the search in the preset database (pages 09 to 12)
inline constexpr int WZD_REMOCON_MANUAL = 2;  // the choice by maker and model (pages 51 to 54)

// What the remote set-up of the second equipment came to.
inline constexpr int WZD_REMOCON_RESULT_SKIPPED = 0;
inline constexpr int WZD_REMOCON_RESULT_SEARCH = 1;  // page 11 went on to its power test
inline constexpr int WZD_REMOCON_RESULT_MANUAL = 2;  // page 53 went on to page 54

// The base kind page 03's search found.
inline constexpr int WZD_BASE_KIND_UNKNOWN = 0;
inline constexpr int WZD_BASE_KIND_FIRST = 1;  // only base stations of the first models
inline constexpr int WZD_BASE_KIND_OTHER = 2;

// The remote choices, in their order in the record.
enum EWzdRemoconChoice {
  WZD_CHOICE_FOUND_MAKER1 = 0,   // maker chosen from the search result, video input 1
  WZD_CHOICE_FOUND_MAKER2 = 1,   // the same, video input 2
  WZD_CHOICE_FOUND_MODEL1 = 2,   // model id, video input 1
  WZD_CHOICE_FOUND_MODEL2 = 3,   // model id, video input 2
  WZD_CHOICE_MANUAL_MAKER1 = 4,  // maker of the manual choice, video input 1 (0: no equipment)
  WZD_CHOICE_MANUAL_MAKER2 = 5,  // the same, video input 2
  WZD_CHOICE_MANUAL_MODEL1 = 6,  // model id of the manual choice, kept while going Back
  WZD_CHOICE_MANUAL_MODEL2 = 7,
  WZD_CHOICE_COUNT = 8
};
inline constexpr int WZD_CHOICE_NONE = -1;

struct STLXPC_WIZARD_INFO {
  int nBaseKind = WZD_BASE_KIND_UNKNOWN;
  int nRegistWay = WZD_REGIST_AUTO;
  // 1 registered from a registration-info file (page 33), 0 automatically
  // (page 05).
  int nRegistByFile = 0;
  int nRemoconWay = WZD_REMOCON_NONE;
  int nRemoconResult = WZD_REMOCON_RESULT_SKIPPED;
  int nChAreaChanged = 0;        // page 06 saved a new local area
  int nPage06Prepared = 0;
  int nPage09SearchPrepared = 0;  // page 09's remote finder was started over in this run
  int nPage11SearchPrepared = 0;
  int nRemoconChoice[WZD_CHOICE_COUNT] = {WZD_CHOICE_NONE, WZD_CHOICE_NONE, WZD_CHOICE_NONE, WZD_CHOICE_NONE,
                                          WZD_CHOICE_NONE, WZD_CHOICE_NONE, WZD_CHOICE_NONE, WZD_CHOICE_NONE};
  BASESETINFO stBaseSetInfo;  // the base station being set up
  // 1 when page 05 found the limited-network pattern and led to page 63.
  int nLimitedNetwork = 0;
};
