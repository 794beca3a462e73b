// BASESETINFO: everything the player knows about one base station: who it is
// and where it is reached, what discovery and the base station itself
// reported, and the player's settings for it. It loads itself from and saves
// itself to one open registry key, as named values; some names are fixed
// texts, the others are strings of the region's resource library, loaded at
// each access.
//
// Used from the user-interface thread only.
#pragma once

#include <cstdint>

#include "common/tlx_pc_cmn_reg_key.h"
#include "mfc/cstring.h"
#include "settings/tlx_pc_setup_channel.h"

// Where a base station was reached: the three texts that key it.
struct CONNECTIONINFO {
  CString strIpAddr;
  CString strPortNum;
  CString strBaseId;
};

// A colour-system code as the base station reports it. The player knows the
// codes 2 to 5; others are kept as they come.
enum eBaseColorSystem : int32_t {};

// One line of the base station: its tuner or a video input.
struct BASESETINFO_LINE {
  int nType = -1;    // 0 tuner line, 1 video line, -1 not reported
  int nBLI = 0;      // 128: no usable tuner on the line
  CString strText;   // the line's raw text as the base station gave it

  bool operator==(const BASESETINFO_LINE&) const = default;
};

// The version of the player that made a record (major, minor, build,
// revision), kept as the settings version of the application key. A copy of
// a record takes it along; an assignment keeps the record's own.
struct BASESETINFO_MODULE_VERSION {
  int nVersion[4];

  // The running player's version.
  BASESETINFO_MODULE_VERSION();
  BASESETINFO_MODULE_VERSION(const BASESETINFO_MODULE_VERSION&) = default;
  BASESETINFO_MODULE_VERSION& operator=(const BASESETINFO_MODULE_VERSION&) { return *this; }
};

inline constexpr int BASESETINFO_LINE_MAX = 3;
inline constexpr int BASESETINFO_REMOCON_MAX = 4;
inline constexpr int BASESETINFO_PICTURE_MAX = 5;

// The selected input beyond the channel plan's slots.
inline constexpr int BASESETINFO_INPUT_VIDEO1 = 12;
inline constexpr int BASESETINFO_INPUT_VIDEO2 = 13;

// The BLI of a line without a usable tuner.
inline constexpr int BASESETINFO_BLI_NO_TUNER = 128;

// The base-station modes discovery reports.
inline constexpr int BASESETINFO_MODE_NORMAL = 0;
inline constexpr int BASESETINFO_MODE_REGISTRATION = 1;
inline constexpr int BASESETINFO_MODE_SETUP = 2;

// The history flags of a record.
inline constexpr int BASESETINFO_HISTORY_KEPT = 0x01;    // the record comes from the connection history
inline constexpr int BASESETINFO_HISTORY_ON_LAN = 0x02;  // the base station answered on the local network

struct BASESETINFO {
  CString strBaseId;            // the base station's identifier; may be empty
  CString strIpAddr;            // its address as text
  CString strPortNum;           // its stream port as decimal text
  CString strBaseModelName;     // its model name
  CString strVersion;           // version text from discovery (not stored)
  bool bDDNSEnable;             // discovery: dynamic DNS on (not stored)
  CString strDDNSDomainName;    // its dynamic-DNS host name
  int nBaseMode;                // discovery: 0 normal, 1 registration, 2 setup, 3 other (not stored)
  CString strURL;               // discovery's URL (not stored)
  CString strReportedNickName;  // the nickname discovery reported (not stored)
  CString strNonce;             // discovery's registration nonce (not stored)
  int nNACResult;               // second number of the network test line; -2 when none
  int nNACValue;                // first number of that line (not stored)
  int nNetInfo;                 // discovery's network interface number
  CString strNickName;          // the user's name for the base station
  int nRate;                    // bit-rate setting
  int nSelectChannel;           // 0..11 the n-th non-empty slot of the plan, 12 video 1, 13 video 2
  int nReceiveChannel;          // channel number being received (not stored)
  STLXPC_SETUP_AUTO_CHANNEL stChannel;
  // Remote-control database indices (-1 none): video 1 device 1, video 1
  // device 2, video 2 device 1, video 2 device 2.
  int nRemoconIndex[BASESETINFO_REMOCON_MAX];
  int nRefCount;                // references held on the record (not stored)
  // Bit 0: the record comes from the connection history; bit 1: the base
  // station answered discovery on the local network (not stored).
  int nHistoryFlags;
  bool bAutoBitRate;
  bool bAutoBitRateAvail;
  int nASampleRate;
  int nABitRate;
  int nVWidth;
  int nVHeight;
  int nVFrate;
  bool bUseAVC;
  bool bAVCAvail;
  int nAspect1;                 // aspect of video input 1
  int nAspect2;                 // aspect of video input 2
  int nColorSystemTV;           // colour systems of the tuner line and the video inputs (not stored)
  int nColorSystemVideo1;
  int nColorSystemVideo2;
  // Brightness, contrast, saturation, hue (0..30) and sharpness (0..14).
  int nPicture[BASESETINFO_PICTURE_MAX];
  bool bAutoConnect;
  bool bAutoCheckVersion;
  BASESETINFO_LINE stLineInfo[BASESETINFO_LINE_MAX];
  int nColorSystemDefault;      // the base station's default colour-system code
  int nColorSystemPriority;
  int nColorSystemSupported;    // bit n: colour-system code n
  int nPictConfVersion;
  int nPictConf;                // bit i: picture value i can be set
  int nRcomFunctions;           // bit 0 learning remote, bit 1 remote-configuration sharing
  BASESETINFO_MODULE_VERSION stModuleVersion;

  // Identity and discovery fields empty, the reference count 1, then the
  // defaults of SetDefault.
  BASESETINFO();
  // Copies every field.
  BASESETINFO(const BASESETINFO& other) = default;
  ~BASESETINFO();
  // Copies every field but the module version.
  BASESETINFO& operator=(const BASESETINFO& other) = default;
  // Takes the address, port and base id; nothing else changes.
  BASESETINFO& operator=(const CONNECTIONINFO& connection);

  void AddRef();
  // Drops a reference; true when none is left.
  bool Deref();

  // The port text read as _wtoi does.
  int GetPortNumInteger() const;
  void SetPortNum(int port);
  bool HasBaseId() const;
  // True when the record has an address.
  bool IsValidKey() const;
  // Two records with base ids are the same base exactly when the ids are
  // equal; otherwise when address and port are equal.
  bool IsSameBase(const BASESETINFO& other) const;

  // The key of a base station in the connection history: its base id, or
  // without one its address, a colon and its port.
  static CString CreateKey(const CString& baseId, const CString& address, const CString& port);
  CString GetKey() const;

  // The player's defaults: the default channel plan, input 0, bit rate and
  // stream parameters, aspects, the region's colour system for every line,
  // picture values, connection and version-check flags, the network test
  // values, the default lines and no reported capabilities. Identity,
  // discovery fields, nickname, reference count and history flags stay.
  void SetDefault();
  // The default channel plan and an empty local-area label.
  void vDefaultChannel();
  // Fills `count` flags from a text of one character per flag, each followed
  // by a separator: flag j is character 2j other than '0'. Flags beyond the
  // text's end stay as they are. True.
  static bool bReadChannel(const WCHAR* text, int count, bool* flags);
  // The registry value name of channel slot i (0..11); empty for another i.
  static CString strGetRegChIndex(int i);

  // Takes the base station's default colour-system code and its supported
  // mask, and sets both video inputs' colour system from them. False when
  // neither the code nor the mask names a colour system the player knows.
  bool SetDefaultColorSystem(eBaseColorSystem code, int supported);

  // The first tuner line (0..2), -1 when there is none.
  int GetFirstTV() const;
  // That line exists and has a usable tuner.
  bool IsTVAvailable() const;
  // That line's BLI, 0 when there is none.
  int GetBLI() const;
  // That line's text; `text` is left as it is when there is none.
  void GetTVRawText(CString& text) const;
  // Without a usable tuner, a selected TV slot becomes video input 1.
  void UpdateLineInfo();

  bool IsPictureControlAvailable() const;
  bool IsLearningRemoteAvailable() const;
  bool IsRemoteConfigSharingAvailable() const;

  // Whether the player may connect to a base station of this model: true
  // for an empty model name, else as the link library decides.
  bool IsConnectableModel() const;
  // True for an empty model name or one of the first models.
  bool __IsOldBase() const;

  // Reads the record's values from the key; a value that is missing or
  // cannot be read leaves its field as it is. False only for a null key.
  bool Load(CTlxPcCmnRegKey* key);
  // Writes the record's values into the key (the identity too when
  // `withIdentity`), and the settings version into the application key.
  // A value that cannot be written is skipped. False only for a null key.
  bool Save(CTlxPcCmnRegKey* key, bool withIdentity);
};
