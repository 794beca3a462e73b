// The region strings the remote's codes are sorted by: the mode texts that
// say how a table wrote a code, and the name of the power command.
#pragma once

// A format code (five bytes from three numbers); its extra codes are not
// sent, and it is a fixed code: a remote window does not rotate it.
inline constexpr int kRcnFormatModeId = 21078;
// A format code followed by extra codes of the same command.
inline constexpr int kRcnFormatModeExtraId = 21080;
// A code written as bytes, a fixed code like the format code.
inline constexpr int kRcnPairModeId = 21346;
// Bytes followed by extra codes.
inline constexpr int kRcnPairModeExtraId = 21347;

// The command of the power button.
inline constexpr int kRcnPowerCommandId = 21014;
