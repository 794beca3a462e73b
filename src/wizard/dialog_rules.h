// What the base properties dialog and the registration wait dialog decide
// without a window.
#pragma once

#include "mfc/cstring.h"
#include "settings/tlx_pc_setup_base_set_info.h"

// --- The base properties dialog ---

// Whether the base station's web settings page is offered: it has a page
// address from discovery, or its model name is of the second family, or it
// names none of the first models ("HX-R1", "HX-Z11").
bool TlxPcWzdOffersWebSettings(const BASESETINFO& record);

// The web settings page to open: the page address from discovery, else
// "http://" + the address + "/"; a text without a scheme ("letters://")
// gets "http://" in front, and the base station's address too when it
// starts with neither a letter nor a digit. The page address comes from
// whatever answered on the local network, so only "http://" and "https://"
// pages are opened: empty for any other scheme.
CString TlxPcWzdWebSettingsUrl(const BASESETINFO& record);

// What a tick of the presence timer does, from whether a row of the list
// has the base station's id now and whether it was found before.
enum class EWzdPresence { kUnchanged, kFound, kLost };
EWzdPresence TlxPcWzdPresenceStep(bool matchNow, bool foundBefore);
// The address shown once the base station is lost: its dynamic-DNS name
// when it has one, else its address.
CString TlxPcWzdLostAddress(const BASESETINFO& record);

// OK with address and port editable: the port text goes into the record, and
// the address text into its address when the base station was found on the
// local network or has no dynamic-DNS name, otherwise into that name.
void TlxPcWzdStoreEditedPlace(BASESETINFO& record, bool found, const CString& address, const CString& port);

// --- The registration wait dialog ---

// A tick of the wait: `registered` base stations are in registration mode
// now, `waitedMs` is what was waited before it. True when the wait ends
// (a base station is there, or the limit was reached); otherwise the tick's
// time is added to `waitedMs`.
bool TlxPcWzdWaitTickEnds(int registered, int& waitedMs);
