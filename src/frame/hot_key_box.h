// The group box that names one key with its modifiers, as the Options dialog
// (the Browser's hotkey) and the key-assignment editor (the key to remap and
// its replacement) show it: "key:" with its list, Shift, Ctrl and Alt, and a
// Listen button that takes the next key pressed.
#pragma once

#include <vcl.h>

// The names of the box's controls; each dialog keeps its own names, under
// which stored settings and scripts find them.
struct HotKeyBoxNames {
  const char16_t* box;
  const char16_t* label;
  const char16_t* key;
  const char16_t* shift;
  const char16_t* ctrl;
  const char16_t* alt;
  const char16_t* listen;
};

struct THotKeyBox {
  TGroupBox* Box = nullptr;
  TLabel* Label = nullptr;
  TComboBox* Key = nullptr;
  TCheckBox* Shift = nullptr;
  TCheckBox* Ctrl = nullptr;
  TCheckBox* Alt = nullptr;
  TButton* Listen = nullptr;
};

// Builds the box at (left, top) in `parent`, owned by `owner`, with its
// caption; `labelTop` places the "key:" label (the dialogs differ by two
// pixels).
THotKeyBox BuildHotKeyBox(TComponent* owner, TWinControl* parent, const HotKeyBoxNames& names, int left, int top,
                          const char16_t* caption, int labelTop);
