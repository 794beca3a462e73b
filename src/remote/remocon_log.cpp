/*
 * Each line goes to the installed sink, or with none to standard error with a fixed prefix; the
 * sink is a function-local static.
 */
#include "remote/remocon_log.h"

#include <cstdio>
#include <utility>

namespace tlx::remote {
namespace {

LogSink& Sink() {
  static LogSink sink;
  return sink;
}

}  // namespace

void Log(const std::string& line) {
  if (Sink()) {
    Sink()(line);
  } else {
    std::fprintf(stderr, "TlxPcRemocon: %s\n", line.c_str());
  }
}

LogSink SetLogSink(LogSink sink) { return std::exchange(Sink(), std::move(sink)); }

}  // namespace tlx::remote
