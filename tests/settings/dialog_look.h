// Looks at a dialog of the settings window as it is drawn: its template's
// controls within the client area and apart from each other (frames
// excepted), every text within its control in the template's face, every
// character with a glyph of that face, and something drawn inside every
// visible control but a static without text. Texts the dialog fills in at
// run time (statics, buttons, tree items, list rows, column titles,
// list-box items) are measured in their controls too.
#pragma once

#include <QImage>
#include <QPoint>
#include <set>
#include <string>
#include <vector>

#include "mfc/afxwin.h"

namespace settings_test {

// The faults of `dialog` (made from template `templateId`) in `grab`, where
// the dialog's client area starts at `origin`. Controls whose ids are in
// `frames` may lie under others and need draw nothing.
std::vector<std::string> DialogLookFaults(CWnd& dialog, UINT templateId, const QImage& grab, QPoint origin,
                                          const std::set<int>& frames = {});

// The template's size.
QSize TemplateSize(UINT templateId);

// Writes the grab to the test output folder as <name>.png.
void SaveGrab(const QImage& grab, const std::string& name);

}  // namespace settings_test
