// The viewer's values: the volume and the mute on both streams, and the
// values kept between runs in the settings.
#include "messages/tlx_pc_message.h"
#include "panel/panel_rules.h"
#include "panel/panel_thread.h"
#include "settings/tlx_pc_setup_base_set_info.h"

namespace {

// "The settings could not be read or stored."
constexpr UINT kSettingsFailedMessage = 20921;

// The stream values the settings hold for a base station that has none
// stored.
STLXPC_PANEL_BITRATE SettingsQualityDefaults() {
  const BASESETINFO defaults;
  return {defaults.nRate,        defaults.bAutoBitRate, defaults.nABitRate, defaults.nASampleRate,
          defaults.nVWidth,      defaults.nVHeight,     defaults.nVFrate,   defaults.bUseAVC};
}

}  // namespace

BOOL CTlxPcPanelThread::bIsMuting() const {
  std::lock_guard lock(m_lock);
  return m_bMute;
}

int CTlxPcPanelThread::nGetVolume() const {
  std::lock_guard lock(m_lock);
  return m_nVolume;
}

int CTlxPcPanelThread::nGetChIndex() const {
  std::lock_guard lock(m_lock);
  return m_nIndex;
}

int CTlxPcPanelThread::nGetLastTvIndex() const {
  std::lock_guard lock(m_lock);
  return m_nLastTvIndex;
}

void CTlxPcPanelThread::vSetBusyParameter(int transparency) {
  std::lock_guard lock(m_lock);
  m_nBusyParameter = transparency;
}

BOOL CTlxPcPanelThread::bSetStreamVolume(long volume) {
  for (CTlxPcStmModeIf* stream : {m_pRavix, m_pFile}) {
    if (!stream->bSetVolume(volume)) {
      vTakeErrInfo(*stream);
      return FALSE;
    }
  }
  return TRUE;
}

BOOL CTlxPcPanelThread::bSetVolumeLevel(int level) {
  if (!bIsMuting() && !bSetStreamVolume(level)) return FALSE;
  BOOL muted;
  {
    std::lock_guard lock(m_lock);
    m_nVolume = level;
    muted = m_bMute;
  }
  m_pCtrlBar->vSetVolume(level, muted);
  return TRUE;
}

BOOL CTlxPcPanelThread::bSetMute(BOOL mute) {
  const int volume = nGetVolume();
  if (!bSetStreamVolume(mute ? 0 : volume)) return FALSE;
  {
    std::lock_guard lock(m_lock);
    m_bMute = mute;
  }
  m_pCtrlBar->vSetVolume(volume, mute);
  return TRUE;
}

// A damaged value loads as its default, so it never fails the start-up or
// selects what does not exist, nor asks the base station for a preset or a
// stream it does not have.
BOOL CTlxPcPanelThread::bLoadValues() {
  auto failed = [this] {
    vTakeErrInfo(*m_pSetUp);
    CTlxPcCmnErrInfo record;
    vGetLastErrorInfo(record);
    nTlxPcMessageBoxEx(kSettingsFailedMessage, MB_ICONEXCLAMATION, &record, nullptr);
    return FALSE;
  };
  if (!m_pSetUp->bLoad()) return failed();
  int volume = kPanelVolumeMax;
  m_pSetUp->vGetLastVolumeInfo(volume);
  STLXPC_PANEL_BITRATE stored;
  stored.nCode = m_pSetUp->nGetLastRate();
  stored.nAutoBitrate = m_pSetUp->bIsAutoBitRate();
  stored.nAudioSampleRate = m_pSetUp->nGetASampleRate();
  stored.nAudioBitrate = m_pSetUp->nGetABitRate();
  stored.nVideoWidth = m_pSetUp->nGetVWidth();
  stored.nVideoHeight = m_pSetUp->nGetVHeight();
  stored.nFrameRate = m_pSetUp->nGetVFrate();
  stored.nUseAvc = m_pSetUp->bGetUseAVC();
  const STLXPC_PANEL_BITRATE quality = PanelLoadedQuality(stored, SettingsQualityDefaults());
  const BOOL avcAvailable = m_pSetUp->bGetIsAVCAvail();
  const int channel = m_pSetUp->nGetSelectChannel();
  {
    std::lock_guard lock(m_lock);
    m_nVolume = nPanelLoadedVolume(volume);
    m_quality = quality;
    m_bAvcAvailable = avcAvailable;
    m_nIndex = nPanelLoadedChannel(channel);
  }
  int x = -1;
  int y = -1;
  if (!m_pSetUp->bGetLastRemoconWindowPoint(x, y)) return failed();
  std::lock_guard lock(m_lock);
  m_remoconPoint = POINT{x, y};
  return TRUE;
}

void CTlxPcPanelThread::vSaveValues() {
  int volume;
  int index;
  POINT point;
  {
    std::lock_guard lock(m_lock);
    volume = m_nVolume;
    index = m_nIndex;
    point = m_remoconPoint;
  }
  bool saved = m_pSetUp->bSetLastVolume(volume);
  if (saved) m_pSetUp->vSetSelectChannel(index);
  saved = saved && m_pSetUp->bSetLastRemoconWindowPoint(point.x, point.y) && m_pSetUp->bSave();
  if (!saved) {
    vTakeErrInfo(*m_pSetUp);
  }
}
