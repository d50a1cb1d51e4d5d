// How the fuzz targets that drive the plug-in's dialogs answer them as a
// user would: only controls a user can click are clicked.
#pragma once

#include <cstdint>

class TControl;

namespace fuzz {

// Whether a user can click the control now: it and every parent shown and
// enabled.
bool Clickable(const TControl* control);

// The next modal form is answered by one of its buttons, the input's choice
// (`choice`) among those a user can click; a form without one is closed.
void AnswerTheNextModal(uint8_t choice);

}  // namespace fuzz
