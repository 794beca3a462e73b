// The end of the login session, or a system shutdown, reaches the player as
// SIGTERM, which they send every process of the session. The shell takes it
// as the session's end: WM_QUERYENDSESSION to the application's main window
// on the user-interface thread, so the frame saves its placement and closes
// as at a session's end. While there is no main window it changes nothing.
#pragma once

// Starts taking SIGTERM this way (once per process) and reads it on the
// user-interface thread of the application now running. User-interface
// thread, with the application made.
void vTlxAppWatchSessionEnd();
