/*
 * Turns a text into a measure expression: AttachComment gets a definition for the text, stores a
 * record that refers to it, then flags and saves the measure's spec. InitScoreExp only fills a
 * record its caller owns and stores nothing.
 */
#include "engine/score_comments.h"

#include <vcl.h>

#include "host/eu16string.h"
#include "host/fx_records.h"
#include "host/score_expression_wrap.h"
#include "textexpr/text_expressions.h"

void InitScoreExp(EDTScoreExpression2009& record, int definition, int position, int verticalOffset, int staff,
                  int /*spare*/) {
  record.definition = static_cast<int16_t>(definition);
  SetExpressionPosition(record, position);
  record.vOffset = static_cast<int16_t>(verticalOffset);
  record.staff = static_cast<int16_t>(staff);
  record.flags = 0;
}

void AttachComment(int measure, int staff, int32_t position, int verticalOffset, const std::string& text,
                   const std::string& fontName, int size, EDTMeasureSpec2014& measureSpec, int style) {
  const int definition = TE->GetDy(text, fontName.c_str(), size, style, 0, 0, 0, 0);
  // Leaves before anything is written, so measureSpec keeps its flags when there is no definition
  // to refer to.
  if (definition <= 0) return;
  EDTScoreExpression2009 record{};
  record.definition = static_cast<int16_t>(definition);
  SetExpressionPosition(record, position);
  record.vOffset = static_cast<int16_t>(verticalOffset);
  record.staff = static_cast<int16_t>(staff);
  int cmper = measure;
  int inci = -1;
  fx_createother(kTagScoreExpressionOther, cmper, inci, &record, static_cast<int>(sizeof record));
  // The caller's own spec is changed, not a copy: a caller that later saves an older copy of it
  // would lose the flag again.
  measureSpec.flags |= kMeasureHasExpressions;
  fx_savemeasurespec(static_cast<short>(measure), measureSpec);
}

void AttachComment(int measure, int staff, int32_t position, int verticalOffset, const std::string& text,
                   const char16_t* fontName, int size, EDTMeasureSpec2014& measureSpec, int style) {
  // The name passes through the ANSI code page, so a font name with characters outside it does not
  // arrive intact.
  AttachComment(measure, staff, position, verticalOffset, text, std::string(AnsiString(UnicodeString(fontName)).c_str()),
                size, measureSpec, style);
}
