// Driving Finale through its user interface: keystrokes typed into the
// system's input stream (they reach the window in front only after the
// plug-in has returned to Finale's message loop), region selection and a few
// host menu commands.
#pragma once

#include <finale_plugin.h>
#include <vcl.h>

#include <cstdint>

// Virtual keys the batch steps and the spacing steps type.
constexpr uint8_t kVkBackspace = 0x08;
constexpr uint8_t kVkEnter = 0x0D;
constexpr uint8_t kVkShift = 0x10;
constexpr uint8_t kVkControl = 0x11;
constexpr uint8_t kVkAlt = 0x12;
constexpr uint8_t kVkEscape = 0x1B;
constexpr uint8_t kVkRight = 0x27;
constexpr uint8_t kVkDown = 0x28;
constexpr uint8_t kVkNumpadPlus = 0x6B;
constexpr uint8_t kVkF10 = 0x79;

// Types one 8-bit character with the Shift, Ctrl and Alt the keyboard layout
// needs for it (never Shift for 'A': Finale receives the key of a lowercase a).
// A character the layout cannot type is sent as the bare key the layout
// answers for it, without modifiers.
void key(char ch);
// Press or release one virtual key (scan code from the OEM table).
void down(uint8_t vk);
void up(uint8_t vk);
// Press and release of a virtual key, the key number doubling as scan code.
void vkey(uint8_t vk);
// Alt + ch: a menu accelerator.
void menukey(char ch);
// Ctrl + ch: a command shortcut.
void ctrlkey(char ch);
// key() for every character of text, first to last.
void keystring(const AnsiString& text);

// Makes region Finale's current region and redraws it when slot > 0.
void FX_SelectRegionSetTo(int slot, const EREGION& region);
// Forces Finale to rebuild its display by switching to the other view and back.
void HardRedraw();
