/*
 * Holds the captions of the utilities as constant UTF-16 text in English and German, with up to
 * two captions for each utility. It contains no logic: a reader picks the language, then the
 * variant, then the utility index, and gets a pointer to static text that must not be freed or
 * changed. The four blocks are parallel, so one index means the same utility in each of them, and
 * a change to the order in one block has to be made in the other three.
 */
#include "forms/names_unicode.h"

// The first index is 0 for English and 1 for German, the second is the variant less one, the third
// the number in the row's comment. For example, [1][0][32] is "QD &Finden...". Variant 1 has text
// for 0 to 88. Variant 2 has it for 0, 4, 5, 6, 10 and 20, an empty string for the other indexes
// below 21 and null from 21 on; index 89 is null throughout. Readers must therefore test for null
// before looking at the characters, and for an empty text as well. Captions such as "More..."
// repeat, so a utility is identified by index, not by text.
const WCHAR* const NamesUnicode[2][2][kUtilityCount] = {
{
      // [English][variant 1]
      {
          u"QD &Parenthesized Trill Notes...",  // 0
          u"QD Re&move...",  // 1
          u"QD &Remove extraneous beat chart elements...",  // 2
          u"QD &Make/Remove space at end of measure (compress/expand)...",  // 3
          u"QD &Add/Remove space in measure...",  // 4
          u"QD &Move long syllables on beat 1 to the right...",  // 5
          u"QD &Proportionality...",  // 6
          u"QD M&odify a measure's leading white-space...",  // 7
          u"QD &Beam Breaker...",  // 8
          u"QD &Text Expression Sorter...",  // 9
          u"Parentheses...",  // 10
          u"More ...",  // 11
          u"More ...",  // 12
          u"QD &Left-align melisma syllables...",  // 13
          u"QD S&cale Staff Positions...",  // 14
          u"QD &Custom Chord Styles...",  // 15
          u"QD C&opy System Optimization...",  // 16
          u"QD &Shift Lyrics...",  // 17
          u"QD &Expand Spacing...",  // 18
          u"QD &Compress Spacing...",  // 19
          u"QD &New Spacing...",  // 20
          u"QD &Options...",  // 21
          u"More ...",  // 22
          u"QD &Tremolos...",  // 23
          u"QD Add &Cue Notes...",  // 24
          u"QD &Join rests of multiple layers",  // 25
          u"QD &Process extracted parts...",  // 26
          u"QD &Smart Distribution of grouped parts ...",  // 27
          u"More ...",  // 28
          u"QD &Align/Move...",  // 29
          u"QD C&haracter set conversion...",  // 30
          u"More...",  // 31
          u"QD &Find...",  // 32
          u"More...",  // 33
          u"QD &Fit Measures...",  // 34
          u"QD Smart &Explosion of multi-part staves...",  // 35
          u"QD &Combine Rhythms and Pitches...",  // 36
          u"QD &Export to spreadsheet...",  // 37
          u"QD Measure &Widths...",  // 38
          u"QD F&ont Info...",  // 39
          u"QD &Orchestration...",  // 40
          u"QD &Accidentals...",  // 41
          u"QD &Respell Notes",  // 42
          u"QD &Update Groups...",  // 43
          u"QD Create Hair&pins...",  // 44
          u"QD &Split Staff System...",  // 45
          u"QD Create S&lurs...",  // 46
          u"QD &Harp Pedaling...",  // 47
          u"More...",  // 48
          u"QD &Fill...",  // 49
          u"QD P&rint multiple files...",  // 50
          u"QD &Before Deleting Measures",  // 51
          u"QD &After Inserting Measures...",  // 52
          u"QD &Join Two Staff Systems",  // 53
          u"QD Shi&ft System Optimization...",  // 54
          u"QD &Transfer...",  // 55
          u"QD &Adjustments, Baselines...",  // 56
          u"QD S&hift...",  // 57
          u"QD &Reset...",  // 58
          u"QD &Import...",  // 59
          u"QD Pitches Used, H&andbells, Harmonica...",  // 60
          u"QD Laisser &Vibrer",  // 61
          u"QD &Word Extensions, Hyphens...",  // 62
          u"QD Co&mpare Entries...",  // 63
          u"QD &Analyze...",  // 64
          u"QD &Special Modifications...",  // 65
          u"QD R&ests...",  // 66
          u"QD Play&back...",  // 67
          u"QD &Incipits...",  // 68
          u"QD Replace &Pitches...",  // 69
          u"QD &Select Text Expression...",  // 70
          u"More...",  // 71
          u"QD E&xpressions...",  // 72
          u"QD En&closures...",  // 73
          u"QD S&pecial Measure Regions...",  // 74
          u"QD Modify S&lurs...",  // 75
          u"QD &Pitch Projection...",  // 76
          u"QD &Midi...",  // 77
          u"QD &Distribute Notes...",  // 78
          u"QD &Tuplets...",  // 79
          u"More...",  // 80
          u"QD &Smart Split Point...",  // 81
          u"QD Transp&ose...",  // 82
          u"QD Ca&lculate Duration",  // 83
          u"QD Exp&lode to Layers...",  // 84
          u"QD Cr&oss-Staff...",  // 85
          u"Slurs...",  // 86
          u"QD Add Pitch Names...",  // 87
          u"QD Assignments...",  // 88
          nullptr,  // 89
      },
      // [English][variant 2]
      {
          u"QD Fix Trill Notes (if accidentals changed)",  // 0
          u"",  // 1
          u"",  // 2
          u"",  // 3
          u"QD Refresh Beat Chart Display",  // 4
          u"QD &Move melisma syllables to the right...",  // 5
          u"QD &Proportionality...",  // 6
          u"",  // 7
          u"",  // 8
          u"",  // 9
          u"Parentheses...",  // 10
          u"",  // 11
          u"",  // 12
          u"",  // 13
          u"",  // 14
          u"",  // 15
          u"",  // 16
          u"",  // 17
          u"",  // 18
          u"",  // 19
          u"QD &New Spacing",  // 20
          nullptr,  // 21
          nullptr,  // 22
          nullptr,  // 23
          nullptr,  // 24
          nullptr,  // 25
          nullptr,  // 26
          nullptr,  // 27
          nullptr,  // 28
          nullptr,  // 29
          nullptr,  // 30
          nullptr,  // 31
          nullptr,  // 32
          nullptr,  // 33
          nullptr,  // 34
          nullptr,  // 35
          nullptr,  // 36
          nullptr,  // 37
          nullptr,  // 38
          nullptr,  // 39
          nullptr,  // 40
          nullptr,  // 41
          nullptr,  // 42
          nullptr,  // 43
          nullptr,  // 44
          nullptr,  // 45
          nullptr,  // 46
          nullptr,  // 47
          nullptr,  // 48
          nullptr,  // 49
          nullptr,  // 50
          nullptr,  // 51
          nullptr,  // 52
          nullptr,  // 53
          nullptr,  // 54
          nullptr,  // 55
          nullptr,  // 56
          nullptr,  // 57
          nullptr,  // 58
          nullptr,  // 59
          nullptr,  // 60
          nullptr,  // 61
          nullptr,  // 62
          nullptr,  // 63
          nullptr,  // 64
          nullptr,  // 65
          nullptr,  // 66
          nullptr,  // 67
          nullptr,  // 68
          nullptr,  // 69
          nullptr,  // 70
          nullptr,  // 71
          nullptr,  // 72
          nullptr,  // 73
          nullptr,  // 74
          nullptr,  // 75
          nullptr,  // 76
          nullptr,  // 77
          nullptr,  // 78
          nullptr,  // 79
          nullptr,  // 80
          nullptr,  // 81
          nullptr,  // 82
          nullptr,  // 83
          nullptr,  // 84
          nullptr,  // 85
          nullptr,  // 86
          nullptr,  // 87
          nullptr,  // 88
          nullptr,  // 89
      },
},
{
      // [German][variant 1]
      {
          u"QD T&rillernoten...",  // 0
          u"QD &Entfernen... ",  // 1
          u"QD &Taktschlag-Tabellen optimieren...",  // 2
          u"QD &Platz erzeugen/entfernen (Skalieren)...",  // 3
          u"QD P&latz hinzufügen/entfernen...",  // 4
          u"QD &Lange Silben auf Schlag 1 nach rechts...",  // 5
          u"QD P&roportionalität...",  // 6
          u"QD Plat&z am Taktanfang verändern...",  // 7
          u"QD &Balkenunterbrechung...",  // 8
          u"QD Sortieren der &Vortragsangaben...",  // 9
          u"Klammern...",  // 10
          u"Mehr...",  // 11
          u"Mehr...",  // 12
          u"QD &Melisma-Silben links ausrichten...",  // 13
          u"QD &Systemabstände skalieren...",  // 14
          u"QD A&kkordumbenennung...",  // 15
          u"QD Akkoladenoptimierungen &kopieren...",  // 16
          u"QD &Silben verschieben...",  // 17
          u"QD &Aufteilung weiter...",  // 18
          u"QD A&ufteilung enger...",  // 19
          u"QD N&eue Notenaufteilung...",  // 20
          u"QD Optionen...",  // 21
          u"Mehr...",  // 22
          u"QD &Tremolos...",  // 23
          u"QD S&tichnoten...",  // 24
          u"QD &Pausen mehrerer Ebenen vereinigen",  // 25
          u"QD &Stimmen-Nachbearbeitung...",  // 26
          u"QD &Intelligente Verteilung gruppierter Stimmen...",  // 27
          u"Mehr...",  // 28
          u"QD &Ausrichten...",  // 29
          u"QD &Zeichensatzkonversion...",  // 30
          u"Mehr...",  // 31
          u"QD &Finden...",  // 32
          u"Mehr...",  // 33
          u"QD &Takte einpassen...",  // 34
          u"QD Intelligente &Verteilung mehrstimmiger Systeme...",  // 35
          u"QD Rhyt&hmen und Tonhöhen verbinden...",  // 36
          u"QD Als &Tabelle exportieren...",  // 37
          u"QD Takt&breiten...",  // 38
          u"QD &Schriftinformation...",  // 39
          u"QD &Instrumentation...",  // 40
          u"QD &Vorzeichen...",  // 41
          u"QD &Enharmonik korrigieren",  // 42
          u"QD &Gruppen aktualisieren...",  // 43
          u"QD &Gabeln erzeugen...",  // 44
          u"QD &Zeile teilen...",  // 45
          u"QD B&ögen erzeugen...",  // 46
          u"QD &Harfen-Pedalisierung...",  // 47
          u"Mehr...",  // 48
          u"QD &Füllen...",  // 49
          u"QD &Dateien drucken...",  // 50
          u"QD &Vor dem Löschen von Takten",  // 51
          u"QD &Nach dem Einfügen von Takten...",  // 52
          u"QD Z&wei Zeilen vereinigen",  // 53
          u"QD &Akkoladenoptimierungen verschieben...",  // 54
          u"QD &Übertragen...",  // 55
          u"QD &Verschiebungen, Grundlinien...",  // 56
          u"QD &Verschieben...",  // 57
          u"QD &Zurücksetzen...",  // 58
          u"QD &Import...",  // 59
          u"QD &Benutzte Tonhöhen, Handbells, Harmonika...",  // 60
          u"QD &Laisser vibrer",  // 61
          u"QD &Textlängenstriche, Trennstriche...",  // 62
          u"QD &Einträge vergleichen...",  // 63
          u"QD &Analyse...",  // 64
          u"QD &Spezialveränderungen...",  // 65
          u"QD &Pausen...",  // 66
          u"QD &Wiedergabe...",  // 67
          u"QD &Incipits...",  // 68
          u"QD T&onhöhen austauschen...",  // 69
          u"QD &Vortragsangabe wählen ...",  // 70
          u"Mehr...",  // 71
          u"QD &Vortragsangaben...",  // 72
          u"QD Ein&rahmungen...",  // 73
          u"QD S&pezielle Taktzahlabschnitte...",  // 74
          u"QD &Bögen verändern...",  // 75
          u"QD &Tonhöhenprojektion...",  // 76
          u"QD &Midi...",  // 77
          u"QD &Noten verteilen...",  // 78
          u"QD &X-Tolen...",  // 79
          u"Mehr...",  // 80
          u"QD &Smart Split Point...",  // 81
          u"QD &Transponieren...",  // 82
          u"QD &Dauer bestimmen",  // 83
          u"QD Auf &Ebenen verteilen...",  // 84
          u"QD S&ysteme überqueren...",  // 85
          u"Bögen...",  // 86
          u"QD Notennamen...",  // 87
          u"QD Zuordnungen...",  // 88
          nullptr,  // 89
      },
      // [German][variant 2]
      {
          u"QD Tr&illernoten reparieren (nach Transponierung)",  // 0
          u"",  // 1
          u"",  // 2
          u"",  // 3
          u"QD Taktanzeige aktualisieren",  // 4
          u"QD &Melisma-Silben nach rechts...",  // 5
          u"QD &Proportionalität...",  // 6
          u"",  // 7
          u"",  // 8
          u"",  // 9
          u"Klammern...",  // 10
          u"",  // 11
          u"",  // 12
          u"",  // 13
          u"",  // 14
          u"",  // 15
          u"",  // 16
          u"",  // 17
          u"",  // 18
          u"",  // 19
          u"QD N&eue Notenaufteilung",  // 20
          nullptr,  // 21
          nullptr,  // 22
          nullptr,  // 23
          nullptr,  // 24
          nullptr,  // 25
          nullptr,  // 26
          nullptr,  // 27
          nullptr,  // 28
          nullptr,  // 29
          nullptr,  // 30
          nullptr,  // 31
          nullptr,  // 32
          nullptr,  // 33
          nullptr,  // 34
          nullptr,  // 35
          nullptr,  // 36
          nullptr,  // 37
          nullptr,  // 38
          nullptr,  // 39
          nullptr,  // 40
          nullptr,  // 41
          nullptr,  // 42
          nullptr,  // 43
          nullptr,  // 44
          nullptr,  // 45
          nullptr,  // 46
          nullptr,  // 47
          nullptr,  // 48
          nullptr,  // 49
          nullptr,  // 50
          nullptr,  // 51
          nullptr,  // 52
          nullptr,  // 53
          nullptr,  // 54
          nullptr,  // 55
          nullptr,  // 56
          nullptr,  // 57
          nullptr,  // 58
          nullptr,  // 59
          nullptr,  // 60
          nullptr,  // 61
          nullptr,  // 62
          nullptr,  // 63
          nullptr,  // 64
          nullptr,  // 65
          nullptr,  // 66
          nullptr,  // 67
          nullptr,  // 68
          nullptr,  // 69
          nullptr,  // 70
          nullptr,  // 71
          nullptr,  // 72
          nullptr,  // 73
          nullptr,  // 74
          nullptr,  // 75
          nullptr,  // 76
          nullptr,  // 77
          nullptr,  // 78
          nullptr,  // 79
          nullptr,  // 80
          nullptr,  // 81
          nullptr,  // 82
          nullptr,  // 83
          nullptr,  // 84
          nullptr,  // 85
          nullptr,  // 86
          nullptr,  // 87
          nullptr,  // 88
          nullptr,  // 89
      },
},
};
