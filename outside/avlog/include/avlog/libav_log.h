// libav's log lines in the player. Left alone, libavcodec prints its warnings
// and errors on standard error, one line per damaged frame, and libavformat
// its own about an odd or damaged file; the decoder cores over libavcodec and
// the MP4 file source over libavformat send them to the debug log
// "LibavDbg.log" instead (win32/debug_log.h says when it is written), where
// the cores' own lines about their streams go too. Nothing of libav's reaches
// the terminal.
#pragma once

namespace tlx::avlog {

// From the first call on, libav's lines of this process at or above its log
// level go to the debug log, never to standard error. Any thread may call it,
// as often as it likes.
void RouteLibavLog();

// One line of the caller's own in the same log; the format ends it with "\n".
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tlx::avlog
