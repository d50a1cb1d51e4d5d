/*
 * Turns the text of a dynamic into a start and an end level by rewriting it in place and then
 * counting its letters. Both text widths share one template, which replaces table characters until
 * only untabled ones remain and accepts the result only if it is read to its last unit. The
 * music-font layout flag picks the table: UTF-16 text goes straight to the 16-bit table or is
 * converted and passed on to the 8-bit reader.
 */
#include "textexpr/parse_dynamics.h"

#include <vcl.h>

#include <algorithm>
#include <type_traits>

#include "host/host_globals.h"
#include "host/text_helpers.h"

const TDynamicsChar8 LegacyDynamicsChars[19] = {
    {'F', "mf"},  {'P', "mp"},  {'s', ""},     {'S', "f"},   {'z', ""},    {'Z', "f"},    {0x82, "fp"},
    {0xA7, "f"},  {0x8D, "ff"}, {0x8E, ""},    {0xAF, "pppp"}, {0xB6, "fpp"}, {0xB8, "ppp"}, {0xB9, "pp"},
    {0xBD, "m"},  {0xC4, "ff"}, {0xEA, "fp"},  {0xEB, "ffff"}, {0xEC, "fff"},
};

const TDynamicsChar16 StandardDynamicsChars[30] = {
    {u'\uE520', "p"},      {u'\uE521', "m"},     {u'\uE522', "f"},     {u'\uE523', ""},      {u'\uE524', "f"},
    {u'\uE525', ""},       {u'\uE526', ""},      {u'\uE527', "pppppp"}, {u'\uE528', "ppppp"}, {u'\uE529', "pppp"},
    {u'\uE52A', "ppp"},    {u'\uE52B', "pp"},    {u'\uE52C', "mp"},    {u'\uE52D', "mf"},    {u'\uE52E', "pf"},
    {u'\uE52F', "ff"},     {u'\uE530', "fff"},   {u'\uE531', "ffff"},  {u'\uE532', "fffff"}, {u'\uE533', "ffffff"},
    {u'\uE534', "fp"},     {u'\uE535', "f"},     {u'\uE536', "f"},     {u'\uE537', "fp"},    {u'\uE538', "fpp"},
    {u'\uE539', "f"},      {u'\uE53A', "fp"},    {u'\uE53B', "ff"},    {u'\uE53C', "f"},     {u'\uE53D', "f"},
};

namespace {

constexpr unsigned kFirstNonLatin1 = 256;
// Replacements a text may take per character before it counts as unreadable:
// no table's letters are table characters, so a real table never comes near.
constexpr size_t kReplacementsPerCharacter = 8;

// Widens without sign extension, so that a char of 0x82 gives 130 in both text and table even
// where char is signed.
template <typename Unit>
unsigned Code(Unit unit) {
  return static_cast<std::make_unsigned_t<Unit>>(unit);
}

template <typename String>
bool Equals(const String& text, const char* ascii) {
  const size_t n = std::char_traits<char>::length(ascii);
  if (text.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (Code(text[i]) != static_cast<unsigned char>(ascii[i])) return false;
  return true;
}

// Leading units equal to `letter`.
template <typename String>
size_t CountLeading(const String& text, size_t from, char letter) {
  size_t n = 0;
  while (from + n < text.size() && Code(text[from + n]) == static_cast<unsigned char>(letter)) ++n;
  return n;
}

// On failure the levels keep their values, but the text may already be rewritten. With the legacy
// table "sfz" loses its s and z, leaving "f", so both levels become 2.
template <typename String, typename Entry>
bool Core(String& text, int& start, int& end, const Entry* table, size_t tableSize, const char* mp, const char* mf,
          char piano, char forte) {
  using Unit = typename String::value_type;
  const Entry* last = table + tableSize;
  // Taken from the original length, since the text can grow: two characters allow 24 replacements,
  // and needing a 25th fails. This ends the loop even for a table whose letters lead back to its
  // own characters.
  size_t budget = (text.size() + 1) * kReplacementsPerCharacter;
  for (size_t i = 0; i < text.size();) {
    const unsigned code = Code(text[i]);
    const Entry* entry = std::find_if(table, last, [code](const Entry& e) { return Code(e.character) == code; });
    if (entry == last) {
      ++i;
      continue;
    }
    if (budget-- == 0) return false;
    String letters;
    for (const char* c = entry->letters; *c != 0; ++c) letters.push_back(static_cast<Unit>(*c));
    // The index stays put, so after an empty replacement the next character, now moved to this
    // place, is not skipped.
    text.replace(i, 1, letters);  // the letters are looked at again
  }
  if (text.empty()) return false;
  // These must be matched whole before the runs are counted, because neither run accepts an m.
  if (Equals(text, mp) || Equals(text, mf)) {
    start = end = Equals(text, mp) ? -1 : 1;
    return true;
  }
  const size_t fortes = CountLeading(text, 0, forte);
  if (fortes > 0) {
    const int level = 1 + static_cast<int>(fortes);
    if (fortes == text.size()) {
      start = end = level;
      return true;
    }
    // For "ffp" two fortes give start 3 and one piano gives end -2; anything after the pianos
    // makes the text unreadable.
    const size_t pianos = CountLeading(text, fortes, piano);
    if (fortes + pianos != text.size()) return false;
    start = level;
    end = -(static_cast<int>(pianos) + 1);
    return true;
  }
  // Reached only without a leading forte, so "pf" fails here: one piano does not cover two
  // characters.
  const size_t pianos = CountLeading(text, 0, piano);
  if (pianos == 0 || pianos != text.size()) return false;
  start = end = -(static_cast<int>(pianos) + 1);
  return true;
}

}  // namespace

bool ParseDynamicsCore(std::string& text, int& start, int& end, const TDynamicsChar8* table, const char* mp,
                       const char* mf, char piano, char forte, std::size_t tableSize) {
  return Core(text, start, end, table, tableSize, mp, mf, piano, forte);
}

bool ParseDynamicsCore(eu16string& text, int& start, int& end, const TDynamicsChar16* table, const char* mp,
                       const char* mf, char piano, char forte, std::size_t tableSize) {
  eu16string::unit_string& units = text.units();
  // If no unit reaches 256, the whole text is erased and the reading fails on the empty text.
  const auto music = std::find_if(units.begin(), units.end(), [](unsigned short u) { return u >= kFirstNonLatin1; });
  units.erase(units.begin(), music);
  return Core(units, start, end, table, tableSize, mp, mf, piano, forte);
}

bool ParseDynamics(std::string& text, int& start, int& end) {
  if (Host.GUsingStandardMusicFontLayout) return false;
  return ParseDynamicsCore(text, start, end, LegacyDynamicsChars, "mp", "mf", 'p', 'f', std::size(LegacyDynamicsChars));
}

bool ParseDynamics(eu16string& text, int& start, int& end) {
  if (Host.GUsingStandardMusicFontLayout)
    return ParseDynamicsCore(text, start, end, StandardDynamicsChars, "mp", "mf", 'p', 'f',
                             std::size(StandardDynamicsChars));
  // Works on a converted copy, so here the caller's text stays unchanged, unlike under the
  // standard layout.
  std::string ansi = eu16stringToAnsiString(text).str();
  return ParseDynamics(ansi, start, end);
}
