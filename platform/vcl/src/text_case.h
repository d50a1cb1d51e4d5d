// Case mapping and blank tests shared by the string classes (private).
#pragma once

namespace vcl_detail {

// ASCII and Latin-1 letters (the letters of Windows-1252 that lie in Latin-1);
// every other unit is returned unchanged.
char16_t UpperUnit(char16_t c);
char16_t LowerUnit(char16_t c);
inline bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

}  // namespace vcl_detail
