// Whether the document places accidentals by the rules Finale follows from
// 2004 on.
#pragma once

// False before 2004; else true when the document's accidental placement
// record ('ot22', number -2, index 0) loads and its first field is not 0.
bool GetUsing2004AccidentalLogic();
