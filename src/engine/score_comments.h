// Comments written into the score as text expressions on a measure (Compare
// Entries marks its differences this way), and the filling of a measure
// expression record.
#pragma once

#include <finale_plugin.h>

#include <string>

// Writes `text` in the font `fontName` at `size` and `style` as a new measure
// expression of `measure`: on `staff` (a staff list number, 0 = all staves),
// at `position` (EDU) and `verticalOffset` (EVPU from the top staff line).
// The definition is the model's (TTextExpressions::GetDy), found or made.
// `measureSpec`, the measure's current spec, gets its has-expressions flag
// and is saved. Finale's answers are not checked; nothing is written when no
// definition could be had.
void AttachComment(int measure, int staff, int32_t position, int verticalOffset, const std::string& text,
                   const std::string& fontName, int size, EDTMeasureSpec2014& measureSpec, int style);
void AttachComment(int measure, int staff, int32_t position, int verticalOffset, const std::string& text,
                   const char16_t* fontName, int size, EDTMeasureSpec2014& measureSpec, int style);

// Fills the definition, position, vertical offset and staff of a measure
// expression, with the flag word (a text expression) and the position's
// upper word 0; the other bytes stay as they are.
void InitScoreExp(EDTScoreExpression2009& record, int definition, int position, int verticalOffset, int staff,
                  int spare);
