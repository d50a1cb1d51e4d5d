#include "forms/message_table.h"

// 8-bit texts in Windows-1252; ids 1, 6, 9, 12, 17, 18 and 25 to 50 are empty.
const char* CMessages[kMessageCount][2] = {
    {"", ""},  // 1
    {"", ""},  // 2: free-text slot, filled for the duration of a call
    {"Canceled - you may have to use UNDO to restore the original state.",
     "Abgebrochen - es kann notwendig sein, den Befehl 'Widerrufen' zu verwenden, um den urspr\xfcnglichen Zustand wiederherzustellen."},  // 3
    {"Please be sure that your current document is saved. All files that you select are closed unconditionally after printing!",
     "Bitte stellen Sie sicher, da\xdf Ihr aktuelles Dokument gespeichert ist. Alle zu druckenden Dateien werden danach geschlossen, ohne zu speichern!"},  // 4
    {"Next, delete the measures by pressing the Delete key. Please ignore what the score looks like now, it will be fine after you've performed the measure deletion.",
     "Nun entfernen Sie die Takte durch Dr\xfc" "cken der Entf/Delete-Taste. Danach wird die Partitur wieder richtig aussehen."},  // 5
    {"", ""},  // 6
    {"System 0 is the global staff system for non-optimized systems and for scroll view.",
     "System 0 ist die globale Systemliste f\xfcr nicht-optimierte Systeme und f\xfcr die fortlaufende Ansicht"},  // 7
    {"Some beat chart handles are out of order. Please apply Note Spacing!",
     "Einige Taktschlagtabellen-Eintr\xe4ge sind in falscher Reihenfolge. Bitte benutzen Sie das Ausrichten der Musik nach Noten!"},  // 8
    {"", ""},  // 9
    {"I removed %1 extraneous beat chart handles.",
     "Es wurden %1 \xfc" "berfl\xfcssige Eintr\xe4ge in der Taktschlagtabelle entfernt."},  // 10
    {"No region selected. Process the whole document?",
     "Es ist kein Bereich markiert. Soll das ganze Dokument bearbeitet werden?"},  // 11
    {"", ""},  // 12
    {"The Part Distribution process will now be started. Please do not touch either mouse or keyboard until it has finished. Do not try to interrupt this complex process.",
     "Das Verteilen der Stimmen wird nun gestartet. Bitte ber\xfchren Sie solange weder Maus noch Tastatur, bis der Vorgang abgeschlossen ist. Versuchen Sie nicht, den Ablauf zu unterbrechen."},  // 13
    {"The Part Distribution process has terminated. Note that if you want to undo the operation, you may have to issue many undo commands, so it is best to go into the Undo/Redo selection lists.",
     "Das Verteilen der Stimmen ist beendet. Falls Sie den Vorgang r\xfc" "ckg\xe4ngig machen m\xf6" "chten, m\xfcssen Sie den Befehl 'R\xfc" "ckg\xe4ngig' mehrmals verwenden. Am besten gehen Sie daf\xfcr in die 'Widerrufen-Liste'."},  // 14
    {"The New Spacing process will now be started. Please do not touch either mouse or keyboard until it has finished. Do not try to interrupt this process.",
     "Das Neue Ausrichten wird nun gestartet. Bitte ber\xfchren Sie solange weder Maus noch Tastatur, bis der Vorgang abgeschlossen ist. Versuchen Sie nicht, den Ablauf zu unterbrechen."},  // 15
    {"The New Spacing process has successfully terminated. Note that if you want to undo the operation, you may have to issue several undo commands, so it is best to go into the Undo/Redo selection lists.",
     "Das Neue Ausrichten ist beendet. Falls Sie den Vorgang r\xfc" "ckg\xe4ngig machen m\xf6" "chten, m\xfcssen Sie den Befehl 'R\xfc" "ckg\xe4ngig' mehrmals verwenden. Am besten gehen Sie daf\xfcr in die 'Widerrufen-Liste'."},  // 16
    {"", ""},  // 17
    {"", ""},  // 18
    {"This plug-in may not work with fonts other than Engraver.",
     "Dieser Plug-In funktioniert wahrscheinlich nur mit der Schriftart Engraver."},  // 19
    {"The number of changes was set to a high value (>30). This will create many MIDI events which can have ill effects on playback. Are you sure?",
     "Die Anzahl der \xc4nderungen pro Viertelnote ist auf einen hohen Wert gesetzt worden (>30). Das erzeugt viele MIDI-Events, was die Wiedergabe beeintr\xe4" "chtigen kann. Sind Sie sicher?"},  // 20
    {"The layer for the invisible playback notes, layer %1, is not empty (it might contain playback notes from previously running this plug-in). Click Yes to delete and overwrite existing notes in the complete measure(s) in that layer; click No to use layer %2 instead.",
     "Die Ebene f\xfcr die Wiedergabenoten, Ebene %1, ist nicht leer (vielleicht enth\xe4lt sie bereits Noten von vorheriger Anwendung dieses Plug-Ins). W\xe4hlen Sie Ja, um existierende Noten in der Ebene ganztaktig zu l\xf6schen und zu \xfc" "berschreiben; w\xe4hlen Sie Nein, um stattdessen Ebene %2 zu benutzen"},  // 21
    {"The layer for the invisible playback notes, layer %1, is not empty (it might contain playback notes from previously running this plug-in). Click Yes to delete and overwrite existing notes in the complete measure(s) in that layer; click No to cancel the operation.",
     "Die Ebene f\xfcr die Wiedergabenoten, Ebene %1, ist nicht leer (vielleicht enth\xe4lt sie bereits Noten von vorheriger Anwendung dieses Plug-Ins). W\xe4hlen Sie Ja, um existierende Noten in der Ebene ganztaktig zu l\xf6schen und zu \xfc" "berschreiben; w\xe4hlen Sie Nein, um den Vorgang abzubrechen."},  // 22
    {"No region selected. Would you like to have the operation start at the beginning of the file?",
     "Kein Bereich ausgew\xe4hlt. Soll die Bearbeitung ab dem Beginn der Datei geschehen?"},  // 23
    {"No region selected. Would you like to scale all staves?",
     "Kein Bereich angew\xe4hle. Sollen alle Systeme skaliert werden?"},  // 24
    {"", ""},  // 25
    {"", ""},  // 26
    {"", ""},  // 27
    {"", ""},  // 28
    {"", ""},  // 29
    {"", ""},  // 30
    {"", ""},  // 31
    {"", ""},  // 32
    {"", ""},  // 33
    {"", ""},  // 34
    {"", ""},  // 35
    {"", ""},  // 36
    {"", ""},  // 37
    {"", ""},  // 38
    {"", ""},  // 39
    {"", ""},  // 40
    {"", ""},  // 41
    {"", ""},  // 42
    {"", ""},  // 43
    {"", ""},  // 44
    {"", ""},  // 45
    {"", ""},  // 46
    {"", ""},  // 47
    {"", ""},  // 48
    {"", ""},  // 49
    {"", ""},  // 50
};
