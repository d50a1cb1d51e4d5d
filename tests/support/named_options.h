// Option values of a run written by the names a tool gives the rows of its
// options dialog (`...OptionRows()`), and the run that follows: a test says
// {"mode", 2} where the tool reads `kMode`, and a row that moves in the table
// moves under the test too.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "forms/dialog_field.h"
#include "forms/option_rows.h"

class TMiscKernel;

// One row's value, by the tool's name for the row: a number (a check box's 0
// or 1, a number, a choice counted from 0, a note name's MIDI note) or a text.
struct RowValue {
  RowValue(const char* name, int32_t number) : row(name), value(number) {}
  RowValue(const char* name, std::string text) : row(name), value(std::move(text)) {}
  RowValue(const char* name, const char* text) : row(name), value(std::string(text)) {}
  std::string row;
  std::variant<int32_t, std::string> value;
};
using RowValues = std::vector<RowValue>;

// One utility's rows that several parts of a tool name (New Spacing's walk,
// hooks and steps), or a tool's rows with one the test adds, as one list.
class JoinedRows {
 public:
  JoinedRows(std::initializer_list<ToolOptionRows> parts);
  operator ToolOptionRows() const { return {utility_, rows_}; }  // NOLINT: used where a tool's rows are

 private:
  int utility_ = -1;
  std::vector<OptionRow> rows_;
};

// Where a run's values start before the named rows are written.
enum class StartFrom {
  TableDefaults,  // the options table's defaults of the tool's utility (variant 1), texts included
  AsTheyStand,    // the run's values as they are (a new run's: every value 0, every text empty)
};

// Fills `values` with the options table's defaults of `utility` (variant 1),
// texts included; the fields past the utility's are left as they are.
void FillTableDefaults(TOptionValues& values, int utility);

// Writes each change into the slot of its row, found by name among `rows`: a
// number into the value, a text into the text. Fails on a name the tool does
// not give, a text for a row that holds no text, or a number for a text row.
testing::AssertionResult SetRows(TOptionValues& values, const ToolOptionRows& rows, const RowValues& changes);

// The field of the row the tool names `name`, for a test that works the
// dialog's controls or a value block by field; throws (and so fails the test)
// on a name the tool does not give.
int RowField(const ToolOptionRows& rows, const char* name);

// Sets `run`'s values (from `from`, then `changes` by row name) and runs the
// tool of `rows` through Engine: the variant given, undo block, regions
// fetched. Engine's result; -1, with the test failed, when a change names no
// row of the tool (the tool does not run then).
int RunTool(TMiscKernel& run, const ToolOptionRows& rows, const RowValues& changes,
            StartFrom from = StartFrom::TableDefaults, int variant = 1);
