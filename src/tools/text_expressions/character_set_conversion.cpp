// Character set conversion: the raw texts of six kinds (verses, sections,
// choruses, text blocks, 'txss' texts and text expressions) converted whole,
// in UTF-16, inside one mass edit of eight progress steps.
#include "tools/text_expressions/character_set_conversion.h"

#include <windows.h>

#include <algorithm>
#include <set>

#include "engine/misc_kernel.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/host_globals.h"
#include "textexpr/text_expressions.h"

namespace {

constexpr int kProgressSteps = 8;
constexpr int kFirstYearWithTextBlocks = 2004;
constexpr int kRawTextNumbers = 0x10000;
constexpr char32_t kFirstLowSurrogate = 0xDC00;
constexpr char32_t kLastLowSurrogate = 0xDFFF;
constexpr char32_t kFirstHighSurrogate = 0xD800;
constexpr char32_t kLastHighSurrogate = 0xDBFF;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr int kSurrogateBits = 10;
constexpr char32_t kSurrogateMask = 0x3FF;

// The kinds of raw texts converted, in this order: the lyrics, the text
// blocks, the 'txss' texts and the texts of text expressions.
constexpr EXTAG kConvertedKinds[] = {kTagRawTextVerse, kTagRawTextSection, kTagRawTextChorus,
                                     kTagRawTextBlock, kTagRawTextSS,      kTagRawTextExpression};

// The rows of its options dialog that it reads, by name.
constexpr TextRow kFrom{"from", 0, u"Conversion from:"};
constexpr TextRow kTo{"to", 1, u"to:"};
constexpr CheckRow kReverse{"reverse", 2, u"Reverse direction?"};
constexpr TextRow kExcluded{"excluded", 3, u"Fonts to exclude (in addition to the music fonts):"};
constexpr OptionRow kOptionRows[] = {kFrom, kTo, kReverse, kExcluded};

// The conversion's options, read by field.
struct ConversionOptions {
  std::string from;
  std::string to;
  bool reverse = false;
  std::string excluded;

  static ConversionOptions Read(const TOptionValues& values) {
    ConversionOptions options;
    options.from = kFrom.Text(values);
    options.to = kTo.Text(values);
    options.reverse = kReverse.Checked(values);
    options.excluded = kExcluded.Text(values);
    return options;
  }
};

std::u32string CodePoints(const std::u16string& text) {
  std::u32string points;
  points.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = text[i];
    if (unit >= kFirstHighSurrogate && unit <= kLastHighSurrogate && i + 1 < text.size() &&
        text[i + 1] >= kFirstLowSurrogate && text[i + 1] <= kLastLowSurrogate) {
      points.push_back(kFirstSupplementary + ((unit - kFirstHighSurrogate) << kSurrogateBits) +
                       (text[i + 1] - kFirstLowSurrogate));
      ++i;
    } else {
      points.push_back(unit);
    }
  }
  return points;
}

void Append(std::u16string& text, char32_t point) {
  if (point < kFirstSupplementary) {
    text.push_back(static_cast<char16_t>(point));
    return;
  }
  const char32_t offset = point - kFirstSupplementary;
  text.push_back(static_cast<char16_t>(kFirstHighSurrogate + (offset >> kSurrogateBits)));
  text.push_back(static_cast<char16_t>(kFirstLowSurrogate + (offset & kSurrogateMask)));
}

std::u16string FromAnsi(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string wide(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string ToAnsi(const std::u16string& text) {
  if (text.empty()) return {};
  const int n =
      WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n, nullptr, nullptr);
  return narrow;
}

std::u16string UpperCase(std::u16string text) {
  if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// The mapped character of one code point: its first place in the from list,
// when the to list reaches that far.
char32_t Converted(const CharacterConversion& conversion, char32_t point) {
  const size_t at = conversion.from.find(point);
  if (at == std::u32string::npos || at >= conversion.to.size()) return point;
  return conversion.to[at];
}

// Whether the text is set in a font whose texts stay as they are.
bool InExcludedFont(const std::u16string& upper, const CharacterConversion& conversion) {
  static constexpr std::u16string_view kFontCommand = u"^FONT(";
  for (size_t at = upper.find(kFontCommand); at != std::u16string::npos; at = upper.find(kFontCommand, at + 1)) {
    for (const std::u16string& command : conversion.fontCommands)
      if (upper.compare(at, command.size(), command) == 0) return true;
  }
  return false;
}

bool RegionNotAsked(const TOptionValues&) { return true; }

bool RunConversion(TMiscKernel& run, int) {
  const ConversionOptions options = ConversionOptions::Read(run.OptionValues);
  if (options.reverse)
    ConvertUmlauts(options.to, options.from, options.excluded);
  else
    ConvertUmlauts(options.from, options.to, options.excluded);
  return true;
}

}  // namespace

CharacterConversion::CharacterConversion(const std::u16string& fromList, const std::u16string& toList)
    : from(CodePoints(fromList)), to(CodePoints(toList)) {
  // A pair that changes nothing goes, and so does one that would put a zero
  // into a text, where Finale's raw texts end.
  for (size_t i = 0; i < from.size() && i < to.size();) {
    if (from[i] == to[i] || to[i] == 0) {
      from.erase(i, 1);
      to.erase(i, 1);
    } else {
      ++i;
    }
  }
  std::set<std::u16string> commands = {u"^FONT(FONT0,"};
  for (const TSortTables& table : TE->sortTables.tables) commands.insert(u"^FONT(" + UpperCase(FromAnsi(table.name)));
  fontCommands.assign(commands.begin(), commands.end());
}

bool ConvertString(std::u16string& text, const CharacterConversion& conversion, bool force) {
  if (!force) {
    const std::u16string upper = UpperCase(text);
    if (upper.find(u"^FONT") == std::u16string::npos || InExcludedFont(upper, conversion)) return false;
  }
  bool changed = false;
  std::u16string converted;
  converted.reserve(text.size());
  for (const char32_t point : CodePoints(text)) {
    const char32_t to = Converted(conversion, point);
    changed = changed || to != point;
    Append(converted, to);
  }
  if (changed) text = std::move(converted);
  return changed;
}

namespace {

// Whether the user cancelled in the progress window: a progress call that
// moves the bar by nothing answers it. Without a window nothing cancels.
bool UserCancelled(FXMASSEDIT progress) {
  return progress != nullptr && FX_MassEditProgress(progress, 0, 0, 0, -1, kVersionCurrent) == 0;
}

}  // namespace

bool ConvertUmlautsForTag(EXTAG tag, const CharacterConversion& conversion, int first, int last,
                          FXMASSEDIT progress) {
  for (int n = first; n < last; ++n) {
    EDataID key{};
    key.other.cmper = static_cast<uint16_t>(n);
    uint32_t bytes = 0;
    if (FX_LoadEData(tag, &key, nullptr, &bytes, kVersionCurrent) == 0) continue;
    if (UserCancelled(progress)) return false;
    std::u16string units(bytes / 2 + 1, u'\0');
    uint32_t capacity = static_cast<uint32_t>(units.size() * 2);
    if (FX_LoadEData(tag, &key, units.data(), &capacity, kVersionCurrent) == 0) continue;
    std::u16string text(units.c_str());
    if (!ConvertString(text, conversion, false)) continue;
    FX_SaveEData(tag, &key, text.c_str(), static_cast<uint32_t>(text.size() + 1), kVersionCurrent);
  }
  return true;
}

void ConvertUmlauts(const std::string& from, const std::string& to, const std::string& excluded) {
  if (!TE->sortTables.loaded || !excluded.empty()) TE->sortTables.Load(excluded);
  TE->PrepareSortRecs();
  const EREGION* region = Host.PSelRegion != nullptr ? Host.PSelRegion : Host.DocRegion;
  FXMASSEDIT massEdit = FX_StartMassEdit(region, kProgressSteps, kVersionCurrent);
  const CharacterConversion conversion(FromAnsi(from), FromAnsi(to));
  // A cancel stops the conversion before the next text; the texts converted
  // so far stay converted, in the run's one undo step.
  bool cancelled = false;
  for (const EXTAG kind : kConvertedKinds) {
    cancelled = FX_MassEditProgress(massEdit, 1, 0, 0, -1, kVersionCurrent) == 0 ||
                !ConvertUmlautsForTag(kind, conversion, 0, kRawTextNumbers, massEdit);
    if (cancelled) break;
  }
  if (!cancelled) cancelled = FX_MassEditProgress(massEdit, 1, 0, 0, -1, kVersionCurrent) == 0;
  if (!cancelled && Host.FinaleVersion < kFirstYearWithTextBlocks) {
    // The definitions keep their texts themselves.
    for (int position = 0; position < TE->Count(); ++position) {
      TTxtExprRec& rec = *TE->Get(position);
      if (rec.musicFont != 0) continue;
      cancelled = UserCancelled(massEdit);
      if (cancelled) break;
      std::u16string text = FromAnsi(rec.Text());
      if (ConvertString(text, conversion, true)) rec.SetText(ToAnsi(text));
    }
    TE->SaveAFewChangedOnes();
  }
  FX_EndMassEdit(massEdit, cancelled ? 1 : 0, kVersionCurrent);
}

ToolSeat CharacterSetConversionSeat() {
  return {.utility = kUtilityCharacterSetConversion,
          .kind = RunKind::OwnRun,
          .noMassEdit = true,
          .regionNotAsked = RegionNotAsked,
          .fullTextExpressionReload = true,
          .run = RunConversion,
          .resultIgnored = true};
}

ToolOptionRows CharacterSetConversionOptionRows() { return {kUtilityCharacterSetConversion, kOptionRows}; }
