// The plug-in's own state that the frame sets and the dialogs, the engine and
// the tools read: the program options, the invocation flags of a running
// command, the message memory and the dialogs of this layer that are open.
// One object, `Plugin`. Finale's facts are in host/host_globals.h.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "forms/dialog_field.h"

class QDForm;             // form base of the program's dialogs
class TAboutBox;          // the About box
class TDActOpt;           // an options dialog
class TFInfoForm;         // the info window
class TMsgDlg;            // the message dialog

struct PluginState {
  // ---- Program options ----
  TData Options[kOptionCount];     // the program options page (only 0 to 8 carry options)
  bool enableassignments = false;  // the keyboard remapper is on
  char metatool = 0;               // metatool key the Browser assigns; upper case; 0 = none

  // ---- Invocation state ----
  bool ignorenextinvoke = false;                 // the next invocation returns 0 at once
  TDActOpt* NextOkDAO = nullptr;                 // a dialog whose "Go" the next invocation presses
  int SelfInvoke = 0;                            // tool id of a scheduled re-entry, 0 = none
  HHOOK HookHandle = nullptr;                    // the keyboard hook, null when not installed
  int32_t MyItemIDs[81] = {};                    // Finale's command id per tool-table row; 0 = not found

  // ---- The message memory (message_memory.h), one character per message id, 1-based ----
  std::string ShowMessages;  // "0" at position id: the message is skipped
  std::string LastAnswers;   // digit of the last modal result of message id

  // ---- Dialogs ----
  std::vector<QDForm*> ModelessForms;  // the open modeless dialogs
  TDActOpt* DActOpt = nullptr;         // the first options dialog shown, while it lives
  int Macro = 0;                       // the macro a tool asked for after its run, 0 = none
  TAboutBox* AboutBox = nullptr;       // the box opened by the About command
  TFInfoForm* FInfoForm = nullptr;     // the one result window, null when none exists
  TMsgDlg* MsgDlg = nullptr;           // the message box while one is up

  // Everything back to its value when the library is loaded.
  void Reset();
};

extern PluginState Plugin;
