// BASESETINFO's registry form: one flat set of values in one key. Numbers
// and flags are REG_DWORD (flags 0 or 1), texts REG_SZ. Loading and saving
// walk the same list in the same order, so the two cannot drift apart.
#include <memory>

#include "settings/channel_value.h"
#include "settings/module_version.h"
#include "settings/setup_rcn_mediator.h"
#include "settings/setup_resource_ids.h"
#include "settings/tlx_pc_setup_base_set_info.h"
#include "settings/tlx_pc_setup_reg_key.h"
#include "win32/registry.h"

namespace {

using namespace tlx::settings;

// Moves values between the key and the record's fields, one way. A name is
// a fixed text or the id of a string of the resource library, loaded at each
// access. A value that cannot be read leaves its field as it is; one that
// cannot be written is skipped.
class ValueTransfer {
 public:
  ValueTransfer(CTlxPcCmnRegKey& key, bool saving) : key_(key), saving_(saving) {}

  bool saving() const { return saving_; }
  CTlxPcCmnRegKey& key() { return key_; }

  template <typename Name>
  void Int(Name name, int& field) {
    if (saving_) {
      key_.WriteInteger(name, field);
    } else {
      field = key_.ReadInteger(name, field);
    }
  }
  template <typename Name>
  void Flag(Name name, bool& field) {
    int value = field ? 1 : 0;
    Int(name, value);
    field = value != 0;
  }
  template <typename Name>
  void Text(Name name, CString& field) {
    if (saving_) {
      key_.WriteString(name, field);
    } else {
      field = key_.ReadString(name, field);
    }
  }

 private:
  CTlxPcCmnRegKey& key_;
  bool saving_;
};

// The remote devices' old value, written as "no device" four times and never
// read: the devices are kept by model key.
constexpr const char16_t* kNoRemoconIndices = u"-1:-1:-1:-1";

// The four remote devices, kept by the model key the remote control gives
// each (empty without it), and read back as the all-index of that key (-1
// without the remote control or for a key it does not know).
void TransferRemotes(ValueTransfer& values, int (&indexes)[BASESETINFO_REMOCON_MAX]) {
  for (int i = 0; i < BASESETINFO_REMOCON_MAX; ++i) {
    const int name = static_cast<int>(kRemoconModelKey11NameId) + i;
    if (values.saving()) {
      values.key().WriteString(name, CTlxPcSetUpRcnMediator::strConvAllIndexToModelKey(indexes[i]));
    } else {
      indexes[i] = CTlxPcSetUpRcnMediator::nConvModelKeyToAllIndex(values.key().ReadString(name, u""));
    }
  }
}

// Writes this player's version as the settings version of the application
// key, unless a version as high is stored there already. Nothing happens
// when the key cannot be opened.
void SaveSettingsVersion(const BASESETINFO_MODULE_VERSION& module) {
  std::unique_ptr<CTlxPcCmnRegKey> application(pOpenSetUpRegKey());
  if (application == nullptr) return;
  const ModuleVersion current{module.nVersion[0], module.nVersion[1], module.nVersion[2], module.nVersion[3]};
  ModuleVersion stored{};
  if (!ParseModuleVersion(application->ReadString(kSettingsVersionNameId, u""), stored) || stored < current) {
    application->WriteString(kSettingsVersionNameId, FormatModuleVersion(current));
  }
}

// The identity values. Saved only when asked for; an empty base id then
// removes a stored one, so the identity of another base station is never
// left beside this one's address.
void TransferIdentity(ValueTransfer& values, BASESETINFO& record, bool withIdentity) {
  if (values.saving() && !withIdentity) return;
  if (values.saving() && record.strBaseId.IsEmpty()) {
    RegDeleteValueW(values.key().GetKey(), u"BaseId");
  } else {
    values.Text(u"BaseId", record.strBaseId);
  }
  values.Text(u"IpAddr", record.strIpAddr);
  values.Text(u"PortNum", record.strPortNum);
}

// The channel plan: its local-area label and a text per slot. A slot whose
// value is missing or empty stays as it is.
void TransferChannels(ValueTransfer& values, STLXPC_SETUP_AUTO_CHANNEL& plan) {
  values.Text(kChannelLocalLabelNameId, plan.strLocalLabel);
  for (int i = 0; i < TLXPC_SETUP_CH_MAX; ++i) {
    const int name = static_cast<int>(kChannel0NameId) + i;
    STLXPC_SET_ONE_CH_INFO& slot = plan.stChannel[i];
    if (values.saving()) {
      values.key().WriteString(name, FormatChannelValue(slot));
    } else {
      ParseChannelValue(values.key().ReadString(name, u""), slot);
    }
  }
}

void TransferLines(ValueTransfer& values, BASESETINFO& record) {
  for (int line = 0; line < BASESETINFO_LINE_MAX; ++line) {
    CString type, bli, text;
    type.Format(u"LineInfoType%d", line);
    bli.Format(u"LineInfoBLI%d", line);
    text.Format(u"LineInfoText%d", line);
    BASESETINFO_LINE& info = record.stLineInfo[line];
    values.Int(type, info.nType);
    values.Int(bli, info.nBLI);
    values.Text(text, info.strText);
  }
}

void Transfer(ValueTransfer& values, BASESETINFO& record, bool withIdentity) {
  TransferIdentity(values, record, withIdentity);
  values.Text(u"DDNSDomainName", record.strDDNSDomainName);
  values.Text(u"NickName", record.strNickName);
  if (!values.saving() || !record.strBaseModelName.IsEmpty()) values.Text(u"BaseModelName", record.strBaseModelName);
  values.Int(u"NACResult", record.nNACResult);
  values.Int(u"NetInfo", record.nNetInfo);
  TransferChannels(values, record.stChannel);
  values.Int(kSelectChannelNameId, record.nSelectChannel);
  if (values.saving()) values.key().WriteString(static_cast<int>(kRemoconIndexNameId), kNoRemoconIndices);
  TransferRemotes(values, record.nRemoconIndex);
  if (values.saving()) SaveSettingsVersion(record.stModuleVersion);
  values.Int(kRateNameId, record.nRate);
  values.Flag(kAutoBitRateNameId, record.bAutoBitRate);
  values.Flag(kAutoBitRateAvailNameId, record.bAutoBitRateAvail);
  values.Int(kAudioSampleRateNameId, record.nASampleRate);
  values.Int(kAudioBitRateNameId, record.nABitRate);
  values.Int(kVideoWidthNameId, record.nVWidth);
  values.Int(kVideoHeightNameId, record.nVHeight);
  values.Int(kVideoFrameRateNameId, record.nVFrate);
  values.Flag(kUseAvcNameId, record.bUseAVC);
  values.Flag(kAvcAvailNameId, record.bAVCAvail);
  values.Int(u"Aspect1", record.nAspect1);
  values.Int(u"Aspect2", record.nAspect2);
  TransferLines(values, record);
  values.Int(u"ColorSystemDefault", record.nColorSystemDefault);
  values.Int(u"ColorSystemPriority", record.nColorSystemPriority);
  values.Int(u"ColorSystemSupported", record.nColorSystemSupported);
  values.Int(u"PictConfVersion", record.nPictConfVersion);
  values.Int(u"PictConf", record.nPictConf);
  values.Int(u"RcomFunctions", record.nRcomFunctions);
  values.Int(u"Brightness", record.nPicture[0]);
  values.Int(u"Contrast", record.nPicture[1]);
  values.Int(u"Saturation", record.nPicture[2]);
  values.Int(u"Hue", record.nPicture[3]);
  values.Int(u"Sharpness", record.nPicture[4]);
  values.Flag(u"AutomaticConnection", record.bAutoConnect);
  values.Flag(u"AutoCheckVersion", record.bAutoCheckVersion);
}

}  // namespace

bool BASESETINFO::Load(CTlxPcCmnRegKey* key) {
  if (key == nullptr) return false;
  ValueTransfer values(*key, false);
  Transfer(values, *this, true);
  return true;
}

bool BASESETINFO::Save(CTlxPcCmnRegKey* key, bool withIdentity) {
  if (key == nullptr) return false;
  ValueTransfer values(*key, true);
  Transfer(values, *this, withIdentity);
  return true;
}
