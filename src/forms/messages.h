// Every message and question the program shows goes through these functions.
// Numbered messages come from the two-language table CMessages and appear in
// the program's own message box, which can offer "Skip this message in the
// future"; the message memory (ShowMessages, LastAnswers) remembers per id
// whether the user skips it and the last answer.
#pragma once

#include <windows.h>
#include <vcl.h>

// Numbered alert `id` (0 means 5) with title `title` (0: default title); the
// first "%1" takes `value`. `skipBox` offers "Skip this message in the future".
// The first argument has no effect.
void AlertMessage(int reserved, int id, int title, int value, bool skipBox);

// Numbered Yes/No question (Yes/No/Cancel with `withCancel`); every "%1" takes
// `value1` and every "%2" `value2`. Returns true for Yes. `answer`, when given,
// receives the modal result (6 Yes, 7 No, 2 Cancel, or the remembered answer
// of a skipped question). The window argument has no effect.
bool AQuestion(HWND reserved, int id, int title, int value1, bool skipBox, bool withCancel,
               int* answer, int value2);

// Free-text alert and question in the program's message box: always shown,
// never with a skip box; "%1" takes `value` (and "%2" 0 in questions).
void _AlertMessage(int reserved, AnsiString english, AnsiString german, int title, int value);
bool _Question(int reserved, AnsiString english, AnsiString german, int title, int value);

// Free texts handed straight to Finale's own alert box; the integers have no
// effect. The question answers true when Finale's alert answers Yes or OK.
void _AlertMessage(HWND owner, const WCHAR* english, const WCHAR* german, int, int);
bool _Question(HWND owner, const WCHAR* english, const WCHAR* german, int, int);

// Internal inconsistencies: "Internal error: " + text under the default title.
void InternalError(AnsiString text);
// Reports `text` through InternalError when `condition` is false; returns it.
bool CheckAssert(bool condition, const char* text);

// Tells that the keyboard hook could not be installed, with the last error code.
void HookErrorMsg();
