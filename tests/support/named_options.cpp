/*
 * Turns row names into fields of a run's option values and starts the tool with them. RunTool
 * fills in the defaults if asked, lets SetRows write the named changes over them, and calls Engine
 * when all of them were accepted. The defaults must come first, or they would erase the changes.
 */
#include "named_options.h"

#include <stdexcept>
#include <string_view>

#include "engine/misc_kernel.h"
#include "forms/dialog_table.h"

void FillTableDefaults(TOptionValues& values, int utility) {
  for (int field = 0; field < DialogFieldCount(utility); ++field) {
    const TDialogField& f = Dialog[static_cast<size_t>(utility)][static_cast<size_t>(field)];
    values[field].Value = f.Defaults[0];
    // Cleared for number fields too, so no text from an earlier run remains.
    values[field].Text.clear();
    if (f.IsText != 0 && f.DefaultText != nullptr)
      for (const WCHAR* c = f.DefaultText; *c != 0; ++c) values[field].Text.push_back(static_cast<char>(*c));
  }
}

JoinedRows::JoinedRows(std::initializer_list<ToolOptionRows> parts) {
  for (const ToolOptionRows& part : parts) {
    // -1 means no part has been read yet; the first part sets the utility. Parts of utilities 5
    // and 5 join, 5 and 6 throw.
    if (utility_ < 0) utility_ = part.utility;
    if (part.utility != utility_) throw std::invalid_argument("joined rows of two utilities");
    rows_.insert(rows_.end(), part.rows.begin(), part.rows.end());
  }
}

int RowField(const ToolOptionRows& rows, const char* name) {
  for (const OptionRow& row : rows.rows)
    if (std::string_view(row.name) == name) return row.field;
  throw std::invalid_argument("utility " + std::to_string(rows.utility) + " names no row \"" + name + "\"");
}

testing::AssertionResult SetRows(TOptionValues& values, const ToolOptionRows& rows, const RowValues& changes) {
  for (const RowValue& change : changes) {
    const OptionRow* found = nullptr;
    // The search does not stop at a match, so the last of several rows with one name is used.
    for (const OptionRow& row : rows.rows)
      if (change.row == row.name) found = &row;
    if (found == nullptr)
      return testing::AssertionFailure() << "utility " << rows.utility << " names no row \"" << change.row << "\"";
    // A note name row accepts both forms: a string goes into its text, a number into its value.
    const bool holdsText = found->kind == OptionKind::Text || found->kind == OptionKind::NoteName;
    if (const auto* text = std::get_if<std::string>(&change.value)) {
      if (!holdsText) return testing::AssertionFailure() << "row \"" << change.row << "\" holds no text";
      values[found->field].Text = *text;
    } else {
      if (found->kind == OptionKind::Text)
        return testing::AssertionFailure() << "row \"" << change.row << "\" is a text, not a number";
      values[found->field].Value = std::get<int32_t>(change.value);
    }
  }
  return testing::AssertionSuccess();
}

int RunTool(TMiscKernel& run, const ToolOptionRows& rows, const RowValues& changes, StartFrom from, int variant) {
  if (from == StartFrom::TableDefaults) FillTableDefaults(run.OptionValues, rows.utility);
  const testing::AssertionResult set = SetRows(run.OptionValues, rows, changes);
  // Changes ahead of the rejected one have already been written to the run's values.
  if (!set) {
    ADD_FAILURE() << set.message();
    return -1;
  }
  return run.Engine(rows.utility, variant, 0, true, true);
}
