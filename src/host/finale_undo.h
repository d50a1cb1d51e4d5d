// Finale's own undo and redo, reached by typing their shortcuts.
#pragma once

// Gives Finale's main window the focus and types Ctrl+Z, or Ctrl+Y when
// `redo`; Finale takes the keys when the plug-in has returned to its loop.
void Undo(bool redo);
