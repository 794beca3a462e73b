// The records of the remote database's maker and model lists, as the
// remote-control interface hands them to the settings and the wizard.
#pragma once

#include <string>

struct tag_STLXPC_RCN_ONE_MAKER_INFO {
  int makerId;
  std::u16string name;
};
using STLXPC_RCN_ONE_MAKER_INFO = tag_STLXPC_RCN_ONE_MAKER_INFO;

struct tag_STLXPC_RCN_ONE_MAKER_MODEL_INFO {
  int allIndex;
  int fileFlag;  // 1 when the model's kind is not 0
  std::u16string name;
};
using STLXPC_RCN_ONE_MAKER_MODEL_INFO = tag_STLXPC_RCN_ONE_MAKER_MODEL_INFO;
