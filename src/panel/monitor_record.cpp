/*
 * Builds the zero-filled record: the port as decimal text, and the address copied as UTF-8 one
 * code point at a time while it fits in 51 bytes, leaving room for the terminator.
 */
#include "panel/monitor_record.h"

#include <QByteArray>
#include <QStringView>
#include <cstdio>
#include <cstring>

STLXPC_PANEL_MONITOR_RECORD PanelMonitorRecord(const CString& address, int port) {
  STLXPC_PANEL_MONITOR_RECORD record{};
  record.nConnectKind = kPanelMonitorConnectKind;
  std::snprintf(record.szPort, sizeof record.szPort, "%d", port);
  // Whole characters only, so the field never ends inside one.
  size_t used = 0;
  const QString& text = address.qstring();
  for (qsizetype i = 0; i < text.size();) {
    // A high surrogate with a following unit goes as a pair, so no four-byte character is split.
    const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QByteArray bytes = QStringView(text).mid(i, length).toUtf8();
    if (used + static_cast<size_t>(bytes.size()) > sizeof record.szAddress - 1) break;
    std::memcpy(record.szAddress + used, bytes.constData(), static_cast<size_t>(bytes.size()));
    used += static_cast<size_t>(bytes.size());
    i += length;
  }
  return record;
}
