/*
 * Unpacks bit fields from transposition and key signature words and converts raw-text tags. The
 * two readings of a transposition word overlap in bits 6 and 7, so IsChromTrans has to decide
 * whether GetIntAdj or the GetChromDia and GetChromAlt pair applies.
 */
#include "host/decoders.h"

namespace {

constexpr uint16_t kChromaticBit = 0x2000;
constexpr uint16_t kNonLinearKeyBits = 0xC000;

// The `bits`-wide field at bit `shift` of word, sign-extended.
int16_t SignedField(uint16_t word, int shift, int bits) {
  const int mask = (1 << bits) - 1;
  const int field = (word >> shift) & mask;
  const int signBit = 1 << (bits - 1);
  // With 4 bits, a field of 15 has its sign bit (8) set and becomes 15 - 16 = -1.
  return static_cast<int16_t>((field & signBit) != 0 ? field - (1 << bits) : field);
}

}  // namespace

int16_t IsChromTrans(int16_t transposition) {
  return (static_cast<uint16_t>(transposition) & kChromaticBit) != 0 ? 1 : 0;
}

int16_t GetChromDia(int16_t transposition) { return SignedField(static_cast<uint16_t>(transposition), 0, 8); }

int16_t GetChromAlt(int16_t transposition) { return SignedField(static_cast<uint16_t>(transposition), 8, 4); }

int16_t GetIntAdj(int16_t transposition) { return SignedField(static_cast<uint16_t>(transposition), 6, 6); }

bool IsLinearKey(uint16_t keySig) { return (keySig & kNonLinearKeyBits) == 0; }

int16_t GetKeyMode(uint16_t keySig) {
  // With bits 14 and 15 clear the mode below is at most 63, so -1 stays distinct.
  if (!IsLinearKey(keySig)) return -1;
  return static_cast<int16_t>(keySig >> 8);
}

int16_t UtilShortMod(int16_t a, int16_t b) {
  if (b == 0) return 0;
  int rest = a % b;
  // For -1 and 12 the remainder is -1, which becomes 11.
  if (rest < 0) rest += b;
  return static_cast<int16_t>(rest);
}

int16_t ExtractEnigmaTag(EXTAG tag) { return static_cast<int16_t>(static_cast<uint16_t>(tag & 0xFFFFu)); }

EXTAG RawTextTagFromKind(uint16_t kind) { return (MakeExtag('t', 'x', 0, 0)) | kind; }
