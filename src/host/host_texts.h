// Host texts: raw-text records ('tx..', key cmper = text number, a
// zero-terminated text of 16-bit units), text blocks ('SOTX') that point at
// them, and staff names. Raw texts are written with a count of units; loads
// pass their capacity in bytes.
//
// The text getters return pointers into the program-wide buffers of Host; the
// next getter that uses the same buffer overwrites them. A failed load gives
// an empty text; the buffers always end with a zero.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <string>

#include "host/host_globals.h"

// The buffers are Host's: urawtxt (fx_gettextblock2004_utf16,
// fx_getinstname_utf16) and rawtxt (the 8-bit text block and staff-name
// getters), host_globals.h.

// ---- Raw texts -------------------------------------------------------------
// Loads the raw text (no, inci) into buf, capacity units * 2 bytes; adds no
// terminator of its own. True when the load succeeded.
bool fx_getrawtext(short no, unsigned short* buf, long units, EXTAG tag, int inci);
// Loads the record's bytes as they are into buf (capacity `bytes`).
bool fx_getraw8bittext(short no, char* buf, long bytes, EXTAG tag, int inci);
// Reads up to 1000 units of the raw text and stores it in the ANSI code page
// in buf: at most len - 1 bytes, zero-filled behind, always terminated (a
// len below 1 leaves buf untouched). `version` is not used.
bool fx_getrawtext(short no, char* buf, long len, EXTAG tag, int inci, EVERSION version);
// Writes a 16-bit text: creates a new raw text when no is -1 (no receives its
// number), else saves over text `no`. True when Finale accepted it.
bool fx_putrawtext(short& no, const unsigned short* text, EXTAG tag);
// Widens an 8-bit text byte by byte and writes it as above.
bool fx_putrawtext(short& no, const char* text, EXTAG tag);
// The whole raw text (no, inci 0) up to its first zero unit, however long:
// its size is asked first. False, leaving text empty, when it does not load.
bool ReadWholeRawText(EXTAG tag, int no, std::u16string& text);

// ---- Text blocks -------------------------------------------------------------
// The block's text in urawtxt (caret-stripped when strip is true). When rec is
// not null it receives the block record (meaningless after a failed load).
unsigned short* fx_gettextblock2004_utf16(short block, bool strip, EDTTextBlock2004* rec);
// The same in rawtxt, converted to the ANSI code page.
char* fx_gettextblock2004(short block, bool strip, EDTTextBlock2004* rec);
// As fx_gettextblock2004 for the 48-byte layout; the raw text is always 'txbl'.
char* fx_gettextblock(short block, bool strip, EDTTextBlock* rec);
// Writes the text and then the block. A record whose raw-text kind is 0 takes
// the low half of tag ('txbl' gives 'bl'); a raw-text number of -1 creates a
// new raw text and puts its number into the record. The block is created when
// block is -1 (block receives its number), else saved. When the text cannot
// be written nothing else is written and the answer is false.
bool fx_puttextblock2004(short& block, EDTTextBlock2004& rec, const unsigned short* text, EXTAG tag);
bool fx_puttextblock2004(short& block, EDTTextBlock2004& rec, const char* text, EXTAG tag);

// ---- Staff names (caret-stripped) ------------------------------------------------
// Full name of the staff in urawtxt, else its abbreviated name; empty for a
// staff that does not exist.
unsigned short* fx_getinstname_utf16(short staff);
// The same in rawtxt, 8-bit.
char* fx_getinstname(short staff);
// Abbreviated name in rawtxt, else the full name, from the older staff layout.
char* fx_getabbrevinstname(short staff);
