/*
 * Looks up messages and titles by 1-based id in the column of the current language and puts
 * numbers into their placeholders. The results are copies, so they stay valid when a table pointer
 * changes later.
 */
#include "forms/message_text.h"

#include "forms/message_table.h"
#include "forms/plugin_state.h"
#include "forms/title_table.h"
#include "host/host_globals.h"

namespace {

int LanguageColumn() { return Host.language == 1 ? 1 : 0; }

}  // namespace

std::string MessageText(int id, bool englishWhenEmpty) {
  if (id < 1 || id > kMessageCount) return {};
  const char* const* row = CMessages[id - 1];
  const char* text = row[LanguageColumn()];
  // Only the German column falls back: with id 7, an empty row[1] of row 6 is replaced by row[0].
  if ((text == nullptr || text[0] == 0) && englishWhenEmpty && LanguageColumn() == 1) text = row[0];
  // A std::string must not be built from a null pointer, so a null entry becomes the empty text.
  return text != nullptr ? text : "";
}

std::string MessageTitle(int title) {
  if (title >= 1 && title <= kTitleCount) {
    const char* text = CTitles[title - 1][LanguageColumn()];
    if (text != nullptr && text[0] != 0) return text;
  }
  // Reached for title 0, an id beyond the table and an empty entry alike, so a caption is not left
  // blank.
  return "Quodeck" + Host.QDVersion;
}

std::string ReplaceFirst(std::string text, const std::string& placeholder, int value) {
  const size_t at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), std::to_string(value));
  return text;
}

std::string ReplaceEvery(std::string text, const std::string& placeholder, int value) {
  const std::string number = std::to_string(value);
  // The loop ends because each pass takes out one "%n", while the decimal number put in holds no
  // percent sign. Searching from the start also catches a placeholder formed by a replacement:
  // "%%1" with value 1 becomes "%1" and then "1".
  for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder)) {
    text.replace(at, placeholder.size(), number);
  }
  return text;
}
