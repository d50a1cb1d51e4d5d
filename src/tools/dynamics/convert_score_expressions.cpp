// Expressions: text blocks attached to measures become measure expressions
// of the definition with their text, font, size and style (found or made);
// measure expressions are spread per staff and rescaled by
// TScoreExpressions::Load.
#include "tools/dynamics/convert_score_expressions.h"

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/misc_kernel.h"
#include "engine/run_globals.h"
#include "forms/option_rows.h"
#include "forms/utility_ids.h"
#include "host/caret_strip.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/host_texts.h"
#include "host/record_keys.h"
#include "host/scope_guard.h"
#include "model/score_expressions.h"
#include "textexpr/text_expressions.h"

namespace {

constexpr int kTextBlockFont = 8;      // 'pfdf' item: the default font of text blocks
constexpr int kSizeWithoutNumber = 10;  // a size command whose argument is no number
constexpr int kLineFeed = 10;
constexpr int kCarriageReturn = 13;
// A text the 8-bit reading keeps whole: fewer units than its buffer holds.
constexpr size_t kLongestConvertible = kRawTextBytes - 1;

// Holds the options from BeginExpressions, which parses them, to RunExpressions, which reads them.
struct ExpressionsState : TToolState {
  ExpressionsOptions options;
};

void BeginExpressions(TMiscKernel& run) {
  run.State<ExpressionsState>().options = ExpressionsOptions::Read(run.OptionValues);
}

// A whole number of decimal digits with an optional sign, else `otherwise`.
int WholeNumber(const char* text, int otherwise) {
  const std::string_view digits(text);
  int value = 0;
  const char* begin = digits.data();
  const char* end = digits.data() + digits.size();
  // std::from_chars takes a minus sign but no plus, so a leading plus is stepped over by hand.
  if (begin != end && *begin == '+') ++begin;
  const auto [at, error] = std::from_chars(begin, end, value);
  // The parse must reach the end of the text: "12" gives 12, while "12pt", an empty text and a
  // number too large for an int give `otherwise`.
  return error == std::errc() && at == end && begin != end ? value : otherwise;
}

// The block's raw text whole, in UTF-16; nothing when it does not load.
std::optional<std::u16string> WholeText(const EDTTextBlock& block) {
  EDataID key = OtherKey(block.rawText, 0);
  uint32_t size = 0;
  // This first call passes no buffer and only asks for the size in bytes; the second one fetches
  // the text.
  if (FX_LoadEData(kTagRawTextBlock, &key, nullptr, &size, kVersionCurrent) == 0) return std::nullopt;
  // Size counts bytes and a unit has two, so 10 bytes make 6 units: five of text and a zero that
  // ends the string built below.
  std::vector<char16_t> units(size / 2 + 1, 0);
  if (FX_LoadEData(kTagRawTextBlock, &key, units.data(), &size, kVersionCurrent) == 0) return std::nullopt;
  return std::u16string(units.data());
}

// Whether the 8-bit reading of the block (at most 999 characters, in the
// ANSI code page) holds its whole text: a block that it would cut or whose
// characters the code page lacks stays a text block.
bool ReadsWhole(const EDTTextBlock& block) {
  const std::optional<std::u16string> text = WholeText(block);
  if (!text || text->size() > kLongestConvertible) return false;
  // WideCharToMultiByte returns 0 for a length of 0, which the test below would take for a
  // failure, so an empty text is answered here.
  if (text->empty()) return true;
  BOOL usedDefault = FALSE;
  // With no output buffer the call converts nothing: it returns the bytes needed and sets
  // usedDefault when a character had to be replaced by the default one.
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text->data(), static_cast<int>(text->size()), nullptr, 0, nullptr,
                                        &usedDefault);
  return bytes > 0 && usedDefault == FALSE;
}

bool Multiline(const char* text) {
  // Either character counts wherever it stands, so a single line that ends in a line break is
  // multiline too.
  for (const char* c = text; *c != 0; ++c)
    if (*c == kLineFeed || *c == kCarriageReturn) return true;
  return false;
}

// The default font, size and style of text blocks.
struct BlockFont {
  int font = 0;
  int size = 0;
  int style = 0;
};

// Reads the default font once, then serves one staff and measure per call of Staff. Staff walks
// the assignments and deletes those that Convert turned into expressions; Convert itself deletes
// nothing.
class TextBlockConversion {
 public:
  TextBlockConversion(const ExpressionsOptions& options) : o_(options) {
    EDTDefaultFontPref preference{};
    fx_loadglobal(kTagDefaultFonts, kTextBlockFont, &preference, static_cast<int>(sizeof preference));
    default_ = {preference.font, preference.size, preference.style};
  }

  // The blocks of one staff in one measure; true when one was converted.
  bool Staff(int staff, int measure) {
    bool converted = false;
    // The index moves on only past assignments that remain. If 0 stays and 1 is converted and
    // deleted, the loop reads 1 again and finds the former 2 there. It ends at the first index
    // that does not load.
    for (int inci = 0;;) {
      EDTMeasureTextBlock assignment{};
      if (!fx_loaddetail(kTagMeasureTextBlock, staff, measure, &assignment, static_cast<int>(sizeof assignment), inci))
        break;
      if (!Convert(staff, measure, assignment)) {
        ++inci;
        continue;
      }
      // The next assignment moves into this inci; the text block itself stays.
      if (!fx_deletedetail(kTagMeasureTextBlock, staff, measure, inci)) ++inci;
      converted = true;
    }
    return converted;
  }

 private:
  bool Convert(int staff, int measure, const EDTMeasureTextBlock& assignment) {
    EDTTextBlock block{};
    // This call also fills `block`, which the bounded test and ReadsWhole below depend on.
    const char* raw = fx_gettextblock(assignment.textBlock, false, &block);
    if (!(block.bounded != 0 ? o_.bounded : o_.unbounded)) return false;
    if (Multiline(raw) && !o_.multiline) return false;
    if (!ReadsWhole(block)) return false;

    // What a block without a command of its own takes: the default size; no font.
    const std::string defaultSize = std::to_string(default_.size);  // a 16-bit number fits the buffer
    // std::string::copy writes no terminating zero but returns the count it copied, which is where
    // the zero goes. The caret fields are shared through Host, so they must be set before the next
    // fx_gettextblock call and read after it.
    Host.caretsize[defaultSize.copy(Host.caretsize, sizeof Host.caretsize - 1)] = 0;
    Host.caretfont[0] = 0;
    const std::string text = fx_gettextblock(assignment.textBlock, true, nullptr);
    // Only the part before the first comma is the name: "Times,0" gives "Times". Without a comma
    // find returns npos and substr keeps the whole text.
    const std::string fontName = std::string(Host.caretfont).substr(0, std::string(Host.caretfont).find(','));
    const int size = WholeNumber(Host.caretsize, kSizeWithoutNumber);
    const int style = Host.icaretefx;
    // A block that names no font passes a null name, with the default font's number as the last
    // argument.
    const int definition =
        TE->GetDy(text, fontName.empty() ? nullptr : fontName.c_str(), size, style, 0, 0, 0, default_.font);
    if (definition == 0) return false;  // Finale took no definition: the block stays

    EDTScoreExpression2009 expression{};
    expression.definition = static_cast<int16_t>(definition);
    // The offset is split by sign, so at most one of the two fields is not 0: 50 gives position 50
    // and hOffset 0, while -20 gives position 0 and hOffset -20.
    expression.position = static_cast<int16_t>(std::max<int>(assignment.hOffset, 0));
    expression.hOffset = static_cast<int16_t>(std::min<int>(assignment.hOffset, 0));
    // The expression is lowered by 3.6 units per point of size, cut to a whole number: size 12
    // takes off 43, so a vOffset of 100 becomes 57. The sum is done in 64 bits because the size
    // comes from text and may be large; the clamp below then keeps it from wrapping in the 16-bit
    // field.
    const int64_t vertical = static_cast<int64_t>(assignment.vOffset) - static_cast<int64_t>(size) * 36 / 10;
    expression.vOffset = static_cast<int16_t>(std::clamp<int64_t>(vertical, INT16_MIN, INT16_MAX));
    expression.staff = static_cast<int16_t>(staff);
    int cmper = measure;
    int inci = kNewInci;
    fx_createotherwithversion(kTagScoreExpressionOther, cmper, inci, &expression, static_cast<int>(sizeof expression),
                              kVersion2009);
    return true;
  }

  // A reference, so the options must outlive the conversion.
  const ExpressionsOptions& o_;
  BlockFont default_;
};

void ConvertTextBlocks(const ExpressionsOptions& options, int first, int last, const EREGION& region) {
  TextBlockConversion conversion(options);
  for (int m = first; m <= last; ++m) {
    bool converted = false;
    for (int slot = region.start.slot; slot <= region.end.slot; ++slot) {
      const int staff = FX_SlotToInst(static_cast<int16_t>(slot), region.start.staffList, kVersionCurrent);
      // The |= operator does not short-circuit, so the remaining staves are still converted after
      // the first success. Slots that map to no staff number of 1 or more are passed over.
      if (staff >= 1) converted |= conversion.Staff(staff, m);
    }
    // Only measures that gained an expression are loaded and saved again; the flag is added to the
    // others already set.
    if (!converted) continue;
    EDTMeasureSpec2014 spec{};
    if (!fx_loadmeasurespec(static_cast<short>(m), spec)) continue;
    spec.flags |= kMeasureHasExpressions;
    fx_savemeasurespec(static_cast<short>(m), spec);
  }
}

bool RunExpressions(TMiscKernel& run, int) {
  // Declared first so that it runs last: the lists whose raw pointers are passed below stay alive
  // until the conversion returns.
  const auto dispose = ScopeGuard([&run] { run.DisposeOfLists(); });
  const EREGION region = *Host.PSelRegion;
  ConvertScoreExpressions(run.State<ExpressionsState>().options, region.start.measure, region.end.measure, region,
                          run.Instruments.get(), run.StaffSystems.get());
  return true;
}

}  // namespace

double DecimalFactor(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return 0;
  const size_t end = text.find_last_not_of(" \t") + 1;
  const char* first = text.data() + begin;
  const char* last = text.data() + end;
  if (*first == '+') ++first;
  double value = 0;
  // The fixed format takes no exponent, and the decimal sign is a point whatever the locale. "1e3"
  // and "0,5" therefore stop before the end and give 0.
  const auto [at, error] = std::from_chars(first, last, value, std::chars_format::fixed);
  // from_chars also accepts "inf" and "nan", which the isfinite test turns into 0.
  if (error != std::errc() || at != last || !std::isfinite(value)) return 0;
  return value;
}

namespace {

// The rows of its options dialog that it reads, by name.
constexpr CheckRow kPerStaff{"perStaff", 0, u"Convert measure-attached expressions into per-staff ones?"};
constexpr CheckRow kDynamicsOnly{"dynamicsOnly", 1, u"Dynamics only?"};
constexpr CheckRow kOneStaffOnly{"oneStaffOnly", 2, u"Leave them on one staff only?"};
constexpr CheckRow kNoteAttached{"noteAttached", 3, u"Make them note-attached?"};
constexpr CheckRow kRemoveOnEmpty{"removeOnEmpty", 4, u"Remove them on staves where the measure is empty?"};
constexpr CheckRow kProcessAbove{"processAbove", 8, u"Process items above top staff line?"};
constexpr CheckRow kProcessBelow{"processBelow", 9, u"Process items below top staff line?"};
constexpr CheckRow kIgnoreEnclosed{"ignoreEnclosed", 10, u"Ignore expressions with enclosures?"};
constexpr TextRow kFactor{"factor", 11, u"Multiply horizontal positions of measure expressions by:"};
constexpr CheckRow kTextBlocks{"textBlocks", 12, u"Convert measure-attached text blocks to text expressions:"};
constexpr CheckRow kBounded{"bounded", 13, u"Convert bounded text blocks?"};
constexpr CheckRow kUnbounded{"unbounded", 14, u"Convert unbounded text blocks?"};
constexpr CheckRow kMultiline{"multiline", 15, u"Convert multiline text blocks?"};
// A row's place in this list is not its number: kProcessAbove is sixth here but has number 8.
constexpr OptionRow kOptionRows[] = {kPerStaff, kDynamicsOnly, kOneStaffOnly, kNoteAttached, kRemoveOnEmpty,
                                     kProcessAbove, kProcessBelow, kIgnoreEnclosed, kFactor, kTextBlocks, kBounded,
                                     kUnbounded, kMultiline};

}  // namespace

ExpressionsOptions ExpressionsOptions::Read(const TOptionValues& v) {
  ExpressionsOptions o;
  o.perStaff = kPerStaff.Checked(v);
  o.dynamicsOnly = kDynamicsOnly.Checked(v);
  o.oneStaffOnly = kOneStaffOnly.Checked(v);
  o.noteAttached = kNoteAttached.Checked(v);
  o.removeOnEmpty = kRemoveOnEmpty.Checked(v);
  o.processAbove = kProcessAbove.Checked(v);
  o.processBelow = kProcessBelow.Checked(v);
  o.ignoreEnclosed = kIgnoreEnclosed.Checked(v);
  // Read as text so that fractions such as 0.5 survive; anything that is no number becomes 0,
  // which means no rescaling.
  o.factor = DecimalFactor(kFactor.Text(v));
  o.textBlocks = kTextBlocks.Checked(v);
  o.bounded = kBounded.Checked(v);
  o.unbounded = kUnbounded.Checked(v);
  o.multiline = kMultiline.Checked(v);
  return o;
}

void ConvertScoreExpressions(const ExpressionsOptions& options, int first, int last, const EREGION& region,
                             const TInstruments* staves, const TStaffSystems* systems) {
  // Text blocks go first, so the expressions made from them already exist when Load runs below.
  if (options.textBlocks) ConvertTextBlocks(options, first, last, region);
  if (!options.perStaff && options.factor == 0) return;
  // The values are matched by position and are all bools, so two in the wrong order would still
  // compile.
  const TSpreadOptions spread{options.dynamicsOnly, options.noteAttached, options.removeOnEmpty,
                              options.processAbove, options.processBelow, options.ignoreEnclosed};
  TScoreExpressionsLoad load;
  load.first = first;
  load.last = last;
  load.region = region;
  load.perStaff = options.perStaff;
  load.oneStaffOnly = options.oneStaffOnly;
  load.instruments = staves;
  // Load gets the address of a local, which must stay in scope until Load returns.
  load.kernel = &spread;
  load.inScore = Runs.inscore;
  load.inPart = Runs.inpart;
  // The factor can still be 0 here when only perStaff is on.
  load.factor = options.factor;
  load.systems = systems;
  TScoreExpressions expressions;
  expressions.Load(load);
}

ToolSeat ExpressionsSeat() {
  return {.utility = kUtilityExpressions,
          .kind = RunKind::OwnRun,
          .beginRun = BeginExpressions,
          .fullTextExpressionReload = true,
          .needsSortKeys = true,
          .loadsScoreLists = true,
          .run = RunExpressions,
          .resultIgnored = true};
}

ToolOptionRows ExpressionsOptionRows() { return {kUtilityExpressions, kOptionRows}; }
