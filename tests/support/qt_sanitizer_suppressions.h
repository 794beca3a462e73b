// What the sanitizers leave out in a test program that runs Qt: the texts
// for the program's own __tsan_default_suppressions and
// __lsan_default_suppressions (read when the program starts; the functions
// change nothing in other builds). String literals, so a program can append
// rules of its own.
#pragma once

// Qt is not built with ThreadSanitizer, so the synchronisation inside it (its
// worker pool, the atomics of its containers, the queue on which its X
// platform plugin hands the display's events from its reader thread to the
// GUI thread with libxcb under it, its D-Bus thread with libdbus and GLib's
// main loop under it) is invisible and what its threads allocate and copy
// looks unordered: reports whose racing access is a call made from inside Qt
// or those libraries are left out; races in our code stay reported. Xlib,
// under the X platform plugin, destroys the lock of its display still held as
// the application closes the display at its end: reports of a misused lock
// inside Xlib are left out too.
//
// The window layer's posts cross to the GUI thread as Qt events, through
// Qt's own queue and its lock: the event made on the posting thread and read
// on the GUI thread look unordered too, when the GUI thread takes the event
// while it is awake anyway (without the wake-up that would order them).
// Reports whose racing write is the making of such an event are left out.
// The same holds for a queued call (QMetaObject::invokeMethod) made on one
// thread and run on another: the call's closure, made and copied by the
// caller, looks unordered with its run and with its free, whichever thread
// lets go of it last. Reports whose racing access is the making of the call
// (the functor form's template, in the caller's code), Qt's queuing of it or
// the free of its event are left out.
//
// A thread that ends detached leaves its blocks of thread-local storage of
// loaded libraries to the dynamic linker, which frees them when a new thread
// takes over its cached stack: glibc hands a stack on only once its thread
// has gone, an order the sanitizer does not see for a detached thread.
// Reports whose access is that free are left out.
//
// The window layer's watch of the login manager (platform/mfc's session
// notices) is a receiver of Qt's D-Bus thread, which reads it (its
// metaObject) under Qt's own locks as the connection's hooks go: reports with
// that read are left out.
#define TLX_QT_TSAN_SUPPRESSIONS \
  "called_from_lib:libQt6Core.so.6\n" \
  "called_from_lib:libQt6Gui.so.6\n" \
  "called_from_lib:libQt6Widgets.so.6\n" \
  "called_from_lib:libQt6XcbQpa.so.6\n" \
  "called_from_lib:libQt6DBus.so.6\n" \
  "called_from_lib:libdbus-1.so.3\n" \
  "called_from_lib:libglib-2.0.so.0\n" \
  "called_from_lib:libxcb.so.1\n" \
  "mutex:libX11.so.6\n" \
  "race:tlx::mfc::RunOnGui\n" \
  "race:tlx::mfc::QueueWindowMessage\n" \
  "race:invokeMethod<\n" \
  "race:QMetaObject::invokeMethodImpl\n" \
  "race:QMetaCallEvent::~QMetaCallEvent\n" \
  "race:session_notices.moc\n" \
  "race:_dl_deallocate_tls\n"

// fontconfig keeps its configuration until the process ends, and the tests'
// application is never torn down: no leak of ours. libdbus keeps what its
// connections allocated (a player's system- and session-bus watches) until
// dbus_shutdown, which Qt D-Bus never calls: no leak of ours either.
#define TLX_QT_LSAN_SUPPRESSIONS "leak:libfontconfig.so.1\nleak:libdbus-1.so.3\n"
