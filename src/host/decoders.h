// Decoders of a staff's transposition word and of a key signature word, the
// non-negative modulo, and the short form of a raw-text tag. All pure.
#pragma once

#include <finale_plugin.h>

#include <cstdint>

// Transposition word: bit 13 as 0 or 1 (set = chromatic transposition).
int16_t IsChromTrans(int16_t transposition);
// Chromatic transposition: diatonic steps, bits 0-7 sign-extended.
int16_t GetChromDia(int16_t transposition);
// Chromatic transposition: alteration, bits 8-11 sign-extended (-8..7).
int16_t GetChromAlt(int16_t transposition);
// Key-signature transposition: interval adjustment, bits 6-11 sign-extended (-32..31).
int16_t GetIntAdj(int16_t transposition);

// A key signature word is linear when its bits 14 and 15 are both clear.
bool IsLinearKey(uint16_t keySig);
// The mode of a linear key (its high byte, 0..255); -1 for a non-linear key.
int16_t GetKeyMode(uint16_t keySig);

// a % b (truncating), plus b when that is negative: never negative for b > 0.
// A divisor of 0 answers 0.
int16_t UtilShortMod(int16_t a, int16_t b);

// The low 16 bits of a raw-text tag, the word a text block stores for it
// ('txbl' gives 'bl').
int16_t ExtractEnigmaTag(EXTAG tag);
// The raw-text tag 'tx' + word, the inverse of ExtractEnigmaTag.
EXTAG RawTextTagFromKind(uint16_t kind);
