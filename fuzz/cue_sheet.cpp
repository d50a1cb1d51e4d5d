// The cue-sheet import on any text: the lines and fields it splits (at most
// ten fields, none holding a line end or a comma, none longer than the
// limit), and the import of the text into a short score from the Auricle page
// in classic or improved style (the first byte chooses), which must neither
// divide by zero nor write measures the score does not have.
#include <finale_plugin.h>
#include <finale_standin.h>
#include <testkit/score_builder.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/misc_kernel.h"
#include "engine/sel_region.h"
#include "engine/tool_seats.h"
#include "forms/dialog_table.h"
#include "forms/utility_ids.h"
#include "fuzz_support.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "tools/io/cue_sheet_import.h"
#include "tools/seat_table.h"

namespace {

constexpr int kMeasures = 4;

void CheckLines(const std::string& text) {
  for (const std::vector<std::string>& fields : SplitCueSheet(text)) {
    fuzz::Check(!fields.empty() && fields.size() <= 10, "a line of no field or more than ten");
    for (const std::string& field : fields) {
      fuzz::Check(field.size() <= kMaxCueField, "a field longer than the limit");
      for (const char c : field)
        fuzz::Check(c != ',' && static_cast<unsigned char>(c) >= 32, "a comma or a line end inside a field");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::ResetEverything();
  const std::string text = fuzz::Text(data + 1, size - 1);
  CheckLines(text);
  if (text.empty()) return 0;  // an empty file only says that it cannot be opened

  static const std::string path =
      (std::filesystem::temp_directory_path() / ("qd_fuzz_cue_" + std::to_string(::getpid()) + ".txt")).string();
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  testkit::ScoreBuilder().Measures(2).Measures(1, "6/8").Measures(1, "3/4").Staff("Cues").Build();
  RegisterToolSeats(ToolSeatTable());
  Host.FinVersion = 0x19000000;
  Host.FinaleVersion = 2014;
  Host.hMainWindow = finale_standin::MainWindow();
  TFMisc run;
  for (int field = 0; field < DialogFieldCount(kUtilityImport); ++field) {
    const TDialogField& f = Dialog[static_cast<size_t>(kUtilityImport)][static_cast<size_t>(field)];
    run.OptionValues[field].Value = f.Defaults[0];
    if (f.IsText != 0 && f.DefaultText != nullptr)
      for (const WCHAR* c = f.DefaultText; *c != 0; ++c) run.OptionValues[field].Text.push_back(static_cast<char>(*c));
  }
  run.OptionValues[0].Text = path;
  run.OptionValues[1].Value = data[0] & 1;
  run.OptionValues[10].Value = 1 + data[0] * 16;
  run.Mode = 1;
  Runs.selregioncanask = false;
  run.Engine(kUtilityImport, 1, 1, true, true);
  EDTMeasureSpec2014 spec{};
  fuzz::Check(!fx_loadmeasurespec(kMeasures + 1, spec), "a measure written beyond the score");
  for (short m = 1; m <= kMeasures; ++m) {
    fuzz::Check(fx_loadmeasurespec(m, spec), "a measure lost");
    fuzz::Check(spec.beats >= 1 && spec.beatDuration >= 1, "a measure without time");
  }
  return 0;
}
