// Finale's calls at load time: the version word, start-up, the enumeration of
// the menu items and the shutdown.
#pragma once

#include <finale_plugin.h>
#include <windows.h>

#include <cstdint>
#include <string>

// Finale's version as a year: 2025 + ((top byte - 25) mod 256); the lower 24
// bits do not count.
int FinaleYearOf(uint32_t versionWord);

// Host menu language found in the text of a top-level menu title.
enum class HostLanguage { English, German, Italian, French };
HostLanguage HostLanguageOf(const std::string& menuTitle);

// The text of a menu item without the product prefix ("QD ") and without its
// first "&".
std::u16string ShortMenuText(const std::u16string& menuText);

uint32_t ExtensionVersion(uint32_t versionWord);
int32_t ExtensionInit(HWND mainWindow, uint32_t* result);
int32_t ExtensionEnumerate(int16_t index, FinaleItemRecord* item);
// Closes and frees the library's open dialogs, then lets go of the host.
void ExtensionTerminate();

// Whether a class-library request to end the application may end it: never.
bool MyCanTerminate();

// What the library's entry point (`DllEntryPoint`) does: keeps the module
// handle on process attach. Returns 1 for every reason.
int32_t LibraryEntry(HINSTANCE instance, uint32_t reason);
