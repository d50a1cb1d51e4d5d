// What the two batch dialogs (print, save as audio) share: their size and
// layout rules and the way the "P&ath:" field shows a folder's files.
#pragma once

#include <vcl.h>

#include <initializer_list>

#include "forms/designed_control.h"

constexpr int kBatchClientWidth = 424;
constexpr int kBatchClientHeight = 478;
constexpr int kBatchMinimumHeight = 400;

// Resizing: the panel stretches both ways, the info label and the path with
// the width, the folder list with the height, the file list both ways, the
// buttons keep their distance from the bottom.
void AnchorBatchControls(TPanel* panel, TLabel* info, TEdit* path, TDirectoryListBox* folders, TFileListBox* files,
                         std::initializer_list<TControl*> buttons);

// Layout when shown: the panel is the client width minus 19 wide, Go sits 4
// pixels above the bottom with Cancel and Defaults on its line, the panel
// ends 4 pixels above them, the info label is as wide as the panel and the
// form at least as wide as Defaults' right edge plus 25.
void LayOutBatchDialog(TForm& form, TPanel* panel, TLabel* info, TControl* go, TControl* cancel,
                       TControl* defaults);

// Minimum size while resizing: 400 high, as wide as Defaults' right edge plus 25.
void KeepBatchMinimumSize(const TForm& form, const TControl* defaults, int& width, int& height);

// Shows the folder typed in `edPath` in the file list: `path` becomes the
// trimmed text, a drive letter typed without its colon ("C\Scores") gets one
// (shown in the field), an empty text means "C:\"; then the list shows the
// folder's files matching `mask`. A folder the file controls refuse is
// reported through the application's exception box and changes nothing else.
void ShowBatchFolder(TEdit* edPath, TDirectoryListBox* folders, TFileListBox* files, AnsiString& path,
                     const UnicodeString& mask);
