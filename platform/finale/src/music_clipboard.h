// Finale's clearing, copying and pasting of the selected music by keys.
#pragma once

#include <cstdint>

namespace finale_standin::detail {

// Backspace clears, Ctrl+C copies and Ctrl+V pastes the selected music of
// the current document; false for any other key, or without a document.
bool ReactToMusicEditKey(uint32_t vk, bool control);
// Empties the clipboard and the list of edits (Reset).
void ForgetMusicClipboard();

}  // namespace finale_standin::detail
