/*
 * Builds the base edit with null unit tables, then changes its font.
 */
#include "forms/courier_edit.h"

TCourierEdit::TCourierEdit(TComponent* owner) : TMyEdit(owner, kUnitPlain, 0, nullptr, nullptr) {
  Font()->SetName(u"Courier New");
}

TCourierEdit::~TCourierEdit() = default;
