// A tool's names for the rows of its options dialog.
//
// A tool declares each row it reads once, beside its options struct: its name,
// its field slot and the English caption it has in the description table
// `Dialog`, in a type that says what kind of field the tool expects there
// (`CheckRow`, `NumberRow`, `ChoiceRow`, `TextRow`, `NoteNameRow`). The tool's
// `Read()` reads a run's values only through these rows, and only as their
// kind allows: a check box as checked or not, a text as text. The tool lists
// its rows (`ToolOptionRows`), and a test holds every tool's list against the
// table, so that a moved or retyped row fails a test rather than a score.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>

#include "forms/dialog_field.h"

// What a field of the description table is to the run that reads its value.
enum class OptionKind {
  Check,     // a check box: `Value` 1 when checked
  Number,    // a number or a distance in EVPUs: `Value`, within the field's limits
  Choice,    // a radio group: `Value` the chosen item, from 0
  Text,      // a text, a path or a fixed-pitch text: `Text`
  NoteName,  // a note name such as "C4": `Text`, and its MIDI note in `Value` once the run prepared it
  List,      // a list the dialog fills, or the staff names of a per-staff grid; not in the values
};

// The kind of a field of the description table, decided as the dialog builder
// decides which control the field gets.
OptionKind OptionKindOf(const TDialogField& field);

// The caption a tool names a row by: the English caption without the title of
// the page it starts ("/Main/"), the mark of a page-activating field ("*") and
// the hint lines before the label; empty for an empty slot.
std::u16string RowCaption(const TDialogField& field);

// One named row, as the test checks it against the table.
struct OptionRow {
  const char* name;      // the tool's name for the row
  int field;             // slot in the utility's description row and in the run's values
  OptionKind kind;       // what the tool reads there
  const WCHAR* caption;  // the row's caption (RowCaption)
};

// A row of a known kind; it reads a run's values only as that kind allows.
template <OptionKind K>
struct NamedRow {
  const char* name;
  int field;
  const WCHAR* caption;

  constexpr operator OptionRow() const { return {name, field, K, caption}; }  // NOLINT: rows list as OptionRow

  // Whether the check box is checked.
  bool Checked(const TOptionValues& values) const
    requires(K == OptionKind::Check)
  {
    return values[field].Value != 0;
  }
  // The number, the chosen item, the check box's stored value or the note's MIDI note.
  int32_t Value(const TOptionValues& values) const
    requires(K != OptionKind::Text && K != OptionKind::List)
  {
    return values[field].Value;
  }
  const std::string& Text(const TOptionValues& values) const
    requires(K == OptionKind::Text || K == OptionKind::NoteName)
  {
    return values[field].Text;
  }
  std::string& Text(TOptionValues& values) const
    requires(K == OptionKind::Text || K == OptionKind::NoteName)
  {
    return values[field].Text;
  }
  // The row's slot, for a run that settles a value itself or hands values on.
  TData& Slot(TOptionValues& values) const { return values[field]; }
  const TData& Slot(const TOptionValues& values) const { return values[field]; }
};

using CheckRow = NamedRow<OptionKind::Check>;
using NumberRow = NamedRow<OptionKind::Number>;
using ChoiceRow = NamedRow<OptionKind::Choice>;
using TextRow = NamedRow<OptionKind::Text>;
using NoteNameRow = NamedRow<OptionKind::NoteName>;

// A tool's named rows of one utility's dialog.
struct ToolOptionRows {
  int utility;
  std::span<const OptionRow> rows;
};
