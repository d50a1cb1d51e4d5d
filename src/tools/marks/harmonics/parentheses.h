// Parentheses around one note of an entry, as two articulations: a
// smaller notehead for the note and a left and a right parenthesis whose
// size follows the note's.
#pragma once

#include <finale_plugin.h>

// The numbers of the parenthesis definitions found or made for one size, so
// that a run looks them up once.
struct ParenthesisDefinitions {
  int size = 0;
  bool standard = false;  // the standard music-font layout
  int left = 0;           // 0 = not yet found
  int right = 0;
};

// Parenthesizes note `noteIndex` of the entry as the caller's frame holds it
// (the caller saves the frame): with a size above 0 the note's notehead gets
// a size between its own and 100 when it has none; the two definitions of
// `size` percent are found or made (kept in `known` when given) and assigned
// to the entry, the left one clear of the note's accidental. Nothing for a
// note index outside the entry or a note without its ID. Always true.
bool MakeParentheses(int staff, int measure, EXENTRY& entry, int size, int noteIndex,
                     ParenthesisDefinitions* known = nullptr);
