// The control bar's controls, commands, messages and error records, which
// its window and its menus share.
#pragma once

#include "win32/types.h"

namespace ctrl_bar {

// The bar's own messages: the slider's notification, and a restart (wParam
// its kind) the bar posts itself once the tool windows are closed.
inline constexpr UINT kWmSliderNotify = 0x509;
inline constexpr UINT kWmRestart = 0x510;

// Controls.
inline constexpr int kIdConnect = 21562;
inline constexpr int kIdConnectDlg = 11431;
inline constexpr int kIdRemocon = 21575;
inline constexpr int kIdBitrate = 21574;
inline constexpr int kIdMultiSound = 21572;
inline constexpr int kIdSetting = 21549;
inline constexpr int kIdMute = 21573;
inline constexpr int kIdVolumeDown = 21581;
inline constexpr int kIdVolumeUp = 21583;
inline constexpr int kIdGrip = 21566;
inline constexpr int kIdSlider = 11004;
// Commands of the menus.
inline constexpr int kIdVolumeDownCommand = 21570;
inline constexpr int kIdVolumeUpCommand = 21571;
inline constexpr int kIdTopMost = 21585;
inline constexpr int kIdSupport = 21565;
inline constexpr int kIdButtonMenu = 21568;
inline constexpr UINT kContextMenu = 20870;
inline constexpr UINT kButtonMenu = 20871;

// The error records of the bar: posts class 2 with code 2, images and the
// restart request class 2 with code 1, the support posts and the button
// menu class 3 with code 1.
inline constexpr int kClassBar = 2;
inline constexpr int kClassSupport = 3;
inline constexpr int kIdPostFailed = 2;
inline constexpr int kIdFailed = 1;

}  // namespace ctrl_bar
