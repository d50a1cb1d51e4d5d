// What Finale currently shows: document identity by the main window's title,
// transposed display, shown layers, page view and page, the selection, the
// mass-editing tool's menu; and moving Finale's main window in the z-order.
// Nothing here changes the document.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// Whether the title of Finale's main window (8-bit, at most 255 characters)
// differs from `remembered`; `remembered` becomes the title either way. Each
// caller keeps its own remembered text.
bool FinaleFileChanged(std::string& remembered);

// Whether Finale shows transposed pitches; false when Finale cannot say.
bool FX_GetShowTransposed();

// Whether Finale shows the 0-based layer (0 to 3).
bool QD_GetShowLayer(int layer);

// The current document window, null when Finale cannot describe it. The
// argument is not used.
HWND _FX_GetDocumentWindow(HWND window);
// Non-zero in page view; 0 when Finale cannot describe the window.
int16_t _FX_IsPageView(HWND window);
// The page shown in page view; 0 in scroll view or when Finale cannot say.
int16_t _FX_GetCurrentPage(HWND window);

// Whether a region is selected in Finale (its start measure is above 0).
bool DetectIfSelectionExists();

// Whether a top-level menu of Finale's menu bar other than the first is the
// menu of its mass-editing tool (in any of the host's languages).
bool DetectIfMassMoverToolSelected();

// Places Finale's main window directly behind `window` in the z-order.
void ShowFinale(HWND window);
