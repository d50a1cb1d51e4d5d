/*
 * Holds one fixed table of menu bar titles per language and hands out a reference to the one asked
 * for; the tables are static, so the reference stays valid. Positions mean the same menu in each
 * table.
 */
#include "menu_titles.h"

namespace finale_standin::detail {

const std::array<const char16_t*, kMenuBarSize>& MenuBarTitles(Language language) {
  // position:       0              1                2                3              4                 5              6               7
  static const std::array<const char16_t*, kMenuBarSize> english = {
      u"&File",     u"&Edit",       u"&View",        u"&Document",  u"&Utilities",    u"Plug-&ins", u"&Window",   u"&Help"};
  // The letter after & is the item's access key: "D&okument" uses O, as "&Datei" already has D.
  static const std::array<const char16_t*, kMenuBarSize> german = {
      u"&Datei",    u"&Bearbeiten", u"&Ansicht",     u"D&okument",  u"E&xtras",       u"Plug-&ins", u"&Fenster",  u"&Hilfe"};
  static const std::array<const char16_t*, kMenuBarSize> italian = {
      u"&File",     u"&Modifica",   u"&Visualizza",  u"&Documento", u"&Utilit\u00E0", u"Plug-&ins", u"F&inestra", u"&Aiuto"};
  static const std::array<const char16_t*, kMenuBarSize> french = {
      u"&Fichier",  u"&\u00C9dition", u"&Affichage", u"&Document",  u"&Utilitaires",  u"Plug-&ins", u"Fe&n\u00EAtre", u"&Aide"};
  switch (language) {
    case Language::German: return german;
    case Language::Italian: return italian;
    case Language::French: return french;
    // Leaves the switch for the English return, which also serves a value outside the enumerators.
    case Language::English: break;
  }
  return english;
}

}  // namespace finale_standin::detail
