// The resource ids the shell uses: its own strings and icon (in its built-in
// bundle, there before the region's bundle is loaded) and those of the
// region's bundle and the common library.
#pragma once

#include "win32/types.h"

// The shell's own bundle.
inline constexpr UINT kIdsOleFailed = 100;        // the component system could not be started
inline constexpr UINT kIdrMainFrame = 256;        // the frame's title and icon
inline constexpr UINT kIdsAlreadyRunning = 257;   // a second start while the player runs
inline constexpr UINT kIdsFatalStart = 259;       // the region's resources could not be loaded
inline constexpr UINT kIdsMainWindowTitle = 57344;

// The region's bundle.
inline constexpr UINT kIdsStartNoMemory = 20941;       // start-up error code 4
inline constexpr UINT kIdsStartPlaybackSetUp = 20940;  // start-up error code 24
inline constexpr UINT kIdsStartComponentMissing = 20943;  // start-up error code 25
inline constexpr UINT kIdsGenericError = 20942;
inline constexpr UINT kIdsNoDirectX = 22262;
inline constexpr UINT kIddAboutBox = 20839;
inline constexpr UINT kIdcAboutVersion = 21635;
inline constexpr UINT kIdsVersionPrefix = 20872;
inline constexpr UINT kIdsLowMemory = 20945;
inline constexpr UINT kIdsSupportAddress = 20949;  // the support page's address

// The help topic of the control with id kHelpControl.
inline constexpr UINT kHelpControl = 9;
inline constexpr UINT kHelpContextControl = 10510;

// The common library's pictures.
inline constexpr UINT kIdbIdlePicture = 11394;

// The single-instance mutex: the shell's name as the application knows it.
inline constexpr WCHAR kInstanceMutexName[] = u"TlxPcApplication";
