// The small tables beside `Dialog`: button captions, linked sub-dialogs,
// variant flags, minimum widths and radio-group placements.
// Each utility-indexed table lists only its non-default entries.
#include "forms/dialog_table.h"

namespace {

constexpr int kEnglish = 0;
constexpr int kGerman = 1;

// One utility's caption in both languages (either may be null).
struct UtilityCaption {
  int utility;
  const WCHAR* english;
  const WCHAR* german;
};

template <std::size_t N>
constexpr UtilityTexts TextsOf(const UtilityCaption (&rows)[N]) {
  UtilityTexts texts{};
  for (const UtilityCaption& row : rows) {
    texts[kEnglish][row.utility] = row.english;
    texts[kGerman][row.utility] = row.german;
  }
  return texts;
}

struct UtilityNumber {
  int utility;
  int32_t value;
};

template <std::size_t N>
constexpr std::array<int32_t, kDialogUtilities> NumbersOf(const UtilityNumber (&rows)[N]) {
  std::array<int32_t, kDialogUtilities> numbers{};
  for (const UtilityNumber& row : rows) numbers[row.utility] = row.value;
  return numbers;
}

template <std::size_t N>
constexpr std::array<bool, kVariantFlags> FlagsOf(const int (&utilities)[N]) {
  std::array<bool, kVariantFlags> flags{};
  for (int utility : utilities) flags[utility] = true;
  return flags;
}

constexpr UtilityCaption kGoLabels[] = {
    {21, u"OK", nullptr},  // the program options page; English only
    {55, u"&Paste", u"&Ablegen"},
    {63, u"C&ompare", u"&Vergleichen"},
};

constexpr UtilityCaption kExtraButtons1[] = {
    {55, u"C&opy", u"&Lesen"},
    {63, u"R&ead", u"&Lesen"},
    {67, u"Remove these effects from selection", u"Effekte in markierten Takten entfernen"},
};

constexpr UtilityCaption kExtraButtons2[] = {
    {67, u"&Play", u"Play"},
};

constexpr UtilityNumber kSubMasks[] = {
    {26, 28}, {27, 28}, {35, 28},  // part options
    {34, 38},                      // measure widths
    {49, 86}, {57, 86},            // slur usage
};

constexpr UtilityNumber kSubVariants[] = {
    {6, 1}, {20, 1}, {23, 1}, {26, 1}, {27, 1}, {29, 1}, {34, 1}, {35, 1}, {67, 1},
};

constexpr int kOwnVariants[] = {1, 5, 6, 10};
constexpr int kQuietVariants[] = {0};

constexpr UtilityNumber kMinWidths[] = {
    {55, 440},
    {63, 440},
};

}  // namespace

const UtilityTexts GoLabel = TextsOf(kGoLabels);
const UtilityTexts ExtraButton1 = TextsOf(kExtraButtons1);
const UtilityTexts ExtraButton2 = TextsOf(kExtraButtons2);

const std::array<int32_t, kDialogUtilities> SubMasks = NumbersOf(kSubMasks);
const std::array<int32_t, kDialogUtilities> SubVariants = NumbersOf(kSubVariants);

int SubDialogVariant(int utility) {
  if (utility < 0 || utility >= kDialogUtilities) return 0;
  const int32_t listed = SubVariants[static_cast<size_t>(utility)];
  return SubMasks[static_cast<size_t>(utility)] != 0 && listed == 0 ? 1 : listed;
}

const std::array<bool, kVariantFlags> OwnVariants = FlagsOf(kOwnVariants);
const std::array<bool, kVariantFlags> QuietVariants = FlagsOf(kQuietVariants);

const std::array<int32_t, kDialogUtilities> MinWidths = NumbersOf(kMinWidths);

//                      left %  width %  anchor  height %  label column %
const std::array<TRadioPlacement, kRadioPlacements> RadioPlacements = {{
    {0, 50, 0, -20, 300},   // beside the first page's labels (utility 29, field 5)
    {0, 100, 0, 0, 100},
}};
