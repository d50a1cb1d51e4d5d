/*
 * Sorts a dialog field into the kind of value a run reads from it, and cuts an English caption
 * down to its bare label.
 */
#include "forms/option_rows.h"

OptionKind OptionKindOf(const TDialogField& field) {
  // The kinds told by MinOrKind are settled first, so IsText and the check box test decide only
  // the remaining fields.
  switch (field.MinOrKind) {
    case KindRadioGroup:
    case KindRadioRow:
      return OptionKind::Choice;
    case KindFontList:
    case KindFileList:
    case KindResultList:
    case KindExpressionList:
    case KindGroupList:
    case KindStaffList:
    case KindStaffName:
      return OptionKind::List;
    default:
      break;
  }
  if (field.IsText != 0) {
    const bool noteName = field.MinOrKind == KindNoteName || field.LayoutCode == KindNoteName;
    return noteName ? OptionKind::NoteName : OptionKind::Text;
  }
  if (field.IsCheckBoxField()) return OptionKind::Check;
  return OptionKind::Number;
}

std::u16string RowCaption(const TDialogField& field) {
  if (field.CaptionEN == nullptr) return {};
  std::u16string text = field.CaptionEN;
  if (!text.empty() && text[0] == u'/') {
    const auto close = text.find(u'/', 1);
    if (close != std::u16string::npos) text.erase(0, close + 1);
  }
  if (!text.empty() && text[0] == u'*') text.erase(0, 1);
  if (const auto hints = text.rfind(u'\n'); hints != std::u16string::npos) text.erase(0, hints + 1);
  return text;
}
