<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CommandLineTexts</name>
    <message>
        <source>Options:</source>
        <translation>Optionen:</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Diese Hilfe zeigen und enden.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Die Version zeigen und enden.</translation>
    </message>
    <message>
        <source>Run on a simulated controller instead of a real one: it answers as the controller does and takes each step&apos;s seconds in real time. The window says so.</source>
        <translation>Mit einem simulierten Controller statt eines echten arbeiten: er antwortet wie der Controller und lässt jeden Schritt seine Sekunden in Echtzeit dauern. Das Fenster sagt es.</translation>
    </message>
    <message>
        <source>Test, program and run the four-channel USB output controller (04d8:fef3).</source>
        <translation>Den USB-Controller mit vier Ausgangskanälen (04d8:fef3) testen, programmieren und Programme abspielen.</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for the options.</source>
        <translation>„%1 --help“ zeigt die Optionen.</translation>
    </message>
    <message>
        <source>Usage: %1 [options] [FILE]</source>
        <translation>Aufruf: %1 [Optionen] [DATEI]</translation>
    </message>
    <message>
        <source>Arguments:</source>
        <translation>Argumente:</translation>
    </message>
    <message>
        <source>A program file (.kxc) to open at start, as &quot;Open a KX file&quot; does; the desktop passes it when a program file is opened from the file manager.</source>
        <translation>Eine Programmdatei (.kxc), die beim Start geöffnet wird, wie „KX-Datei öffnen“ es tut; der Desktop übergibt sie, wenn eine Programmdatei im Dateimanager geöffnet wird.</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;: one program file at a time.</source>
        <translation>Unerwartetes Argument „%1“: nur eine Programmdatei auf einmal.</translation>
    </message>
    <message>
        <source>The program file&apos;s name is empty.</source>
        <translation>Der Name der Programmdatei ist leer.</translation>
    </message>
</context>
<context>
    <name>HelpMenu</name>
    <message>
        <source>the menu &quot;%1&quot;</source>
        <translation>das Menü „%1“</translation>
    </message>
    <message>
        <source>Tab, Shift+Tab</source>
        <translation>Tab, Umschalt+Tab</translation>
    </message>
    <message>
        <source>the next or the previous control</source>
        <translation>das nächste oder das vorige Bedienelement</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Leertaste</translation>
    </message>
    <message>
        <source>presses the button or ticks the box that has the focus</source>
        <translation>drückt die Schaltfläche oder setzt das Häkchen, die den Fokus hat</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Keyboard shortcuts</source>
        <translation>&amp;Tastenkürzel</translation>
    </message>
    <message>
        <source>Keyboard shortcuts</source>
        <translation>Tastenkürzel</translation>
    </message>
    <message>
        <source>&amp;Program files</source>
        <translation>&amp;Programmdateien</translation>
    </message>
    <message>
        <source>Program files</source>
        <translation>Programmdateien</translation>
    </message>
    <message>
        <source>&amp;Controller access</source>
        <translation>&amp;Zugriff auf den Controller</translation>
    </message>
    <message>
        <source>Controller access</source>
        <translation>Zugriff auf den Controller</translation>
    </message>
    <message>
        <source>&amp;About kxcontrol</source>
        <translation>Ü&amp;ber kxcontrol</translation>
    </message>
    <message>
        <source>About kxcontrol</source>
        <translation>Über kxcontrol</translation>
    </message>
</context>
<context>
    <name>HelpTexts</name>
    <message>
        <source>A shortcut works only while its control is usable: not while it is greyed out.</source>
        <translation>Ein Tastenkürzel wirkt nur, solange sein Bedienelement benutzbar ist, nicht während es ausgegraut ist.</translation>
    </message>
    <message>
        <source>A program file (.kxc) is plain text, one byte per character, every line ending with CR LF (carriage return, line feed). The first line is the title, the second the column heading, and every further line one step. This is a file of two steps as the program saves it:</source>
        <translation>Eine Programmdatei (.kxc) ist reiner Text, ein Byte je Zeichen, jede Zeile endet mit CR LF (Wagenrücklauf, Zeilenvorschub). Die erste Zeile ist der Titel, die zweite die Spaltenüberschrift, jede weitere Zeile ein Schritt. So speichert das Programm eine Datei mit zwei Schritten:</translation>
    </message>
    <message>
        <source>The six fields of a step are separated by colons: the step number; the power (1 to 4 for 25, 50, 75 and 100 %); the time in seconds (1 to 45); the direction (0 clockwise, 1 counter-clockwise); the frequency in Hz (1 to 40); and the channels as four characters 1 (on) or 0 (off), channel 1 first. So step 2 above runs channel 3 alone at full power, counter-clockwise, at 1 Hz for 45 seconds.</source>
        <translation>Die sechs Felder eines Schritts sind durch Doppelpunkte getrennt: die Schrittnummer; die Leistung (1 bis 4 für 25, 50, 75 und 100 %); die Zeit in Sekunden (1 bis 45); die Richtung (0 im Uhrzeigersinn, 1 gegen den Uhrzeigersinn); die Frequenz in Hz (1 bis 40); und die Kanäle als vier Zeichen 1 (ein) oder 0 (aus), Kanal 1 zuerst. Schritt 2 oben lässt also Kanal 3 allein mit voller Leistung gegen den Uhrzeigersinn mit 1 Hz 45 Sekunden lang laufen.</translation>
    </message>
    <message>
        <source>The program finds the fields by the colons, so the blanks around them do not matter in a file written by hand; it skips the first two lines whatever they hold.</source>
        <translation>Das Programm findet die Felder an den Doppelpunkten, in einer von Hand geschriebenen Datei kommt es auf die Leerzeichen um sie herum also nicht an; die ersten beiden Zeilen überspringt es, was auch immer sie enthalten.</translation>
    </message>
    <message>
        <source>The kernel makes a hidraw node for the controller (/dev/hidraw0 or another number) that only root may open, unless a udev rule lets the person at the desk use it.</source>
        <translation>Der Kernel legt für den Controller einen hidraw-Knoten an (/dev/hidraw0 oder eine andere Nummer), den nur root öffnen darf, es sei denn, eine udev-Regel lässt die Person am Rechner ihn benutzen.</translation>
    </message>
    <message>
        <source>The kxcontrol package installs the rule as %1. From a source tree, install it as root, or with sudo:</source>
        <translation>Das Paket kxcontrol installiert die Regel als %1. Aus einem Quellbaum installieren Sie sie als root oder mit sudo:</translation>
    </message>
    <message>
        <source>Then make udev read it and look at the hidraw nodes again, as root or with sudo:</source>
        <translation>Dann lassen Sie udev sie einlesen und die hidraw-Knoten erneut prüfen, als root oder mit sudo:</translation>
    </message>
    <message>
        <source>and unplug the controller and plug it in again. The rule tags the controller&apos;s node with uaccess, so that whoever is logged in at the machine&apos;s seat may use it; it makes nothing world-writable.</source>
        <translation>und ziehen den Controller ab und stecken ihn wieder ein. Die Regel versieht den Knoten des Controllers mit uaccess, sodass benutzen darf, wer am Platz des Rechners angemeldet ist; für alle beschreibbar wird dadurch nichts.</translation>
    </message>
    <message>
        <source>Over ssh, or for a user not logged in at the machine, uaccess grants nothing: give a group access instead with a rule of your own in %1:</source>
        <translation>Über ssh oder für einen Benutzer, der nicht am Rechner angemeldet ist, gewährt uaccess nichts: geben Sie stattdessen einer Gruppe Zugriff, mit einer eigenen Regel in %1:</translation>
    </message>
    <message>
        <source>put the user in that group, and reload, trigger and replug as above.</source>
        <translation>nehmen Sie den Benutzer in diese Gruppe auf und laden, prüfen und stecken Sie wie oben neu.</translation>
    </message>
    <message>
        <source>USB vendor ID 0x%1, product ID 0x%2 (%3:%4)</source>
        <translation>USB-Hersteller-ID 0x%1, Produkt-ID 0x%2 (%3:%4)</translation>
    </message>
    <message>
        <source>%1 (built with %2)</source>
        <translation>%1 (gebaut mit %2)</translation>
    </message>
    <message>
        <source>not built in</source>
        <translation>nicht eingebaut</translation>
    </message>
    <message>
        <source>Test, program and run the four-channel USB output controller.</source>
        <translation>Den USB-Controller mit vier Ausgangskanälen testen, programmieren und Programme abspielen.</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>Controller</translation>
    </message>
    <message>
        <source>Licence</source>
        <translation>Lizenz</translation>
    </message>
    <message>
        <source>Proprietary: all rights reserved.</source>
        <translation>Proprietär: alle Rechte vorbehalten.</translation>
    </message>
    <message>
        <source>Copyright %1 The kxcontrol developers.</source>
        <translation>Copyright %1 Die Entwickler von kxcontrol.</translation>
    </message>
</context>
<context>
    <name>MainForm</name>
    <message>
        <source>KX Control Files (*.kxc)</source>
        <translation>KX-Control-Dateien (*.kxc)</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot;:
%3</source>
        <translation>%1: „%2“
%3</translation>
    </message>
    <message>
        <source>Open KX control Program</source>
        <translation>KX-Control-Programm öffnen</translation>
    </message>
    <message>
        <source>Cannot read</source>
        <translation>Lesen nicht möglich</translation>
    </message>
    <message>
        <source>Cannot open</source>
        <translation>Öffnen nicht möglich</translation>
    </message>
    <message>
        <source>Save KX control Program</source>
        <translation>KX-Control-Programm speichern</translation>
    </message>
    <message>
        <source>Cannot save</source>
        <translation>Speichern nicht möglich</translation>
    </message>
    <message>
        <source> You Have reached the Maxium number of program steps</source>
        <translation> Die größte Zahl an Programmschritten ist erreicht</translation>
    </message>
    <message>
        <source>Create </source>
        <translation>Anlegen </translation>
    </message>
    <message>
        <source>Test Step</source>
        <translation>Testen</translation>
    </message>
    <message>
        <source>Test Current settings</source>
        <translation>Die aktuellen Einstellungen testen</translation>
    </message>
    <message>
        <source>Last Step</source>
        <translation>Letzter</translation>
    </message>
    <message>
        <source>Read </source>
        <translation>Lesen </translation>
    </message>
    <message>
        <source>set up to 0</source>
        <translation>auf 0 setzen</translation>
    </message>
    <message>
        <source>Save Step</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save Settinga as program step</source>
        <translation>Die Einstellungen als Programmschritt speichern</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Clear the Current Program</source>
        <translation>Das aktuelle Programm leeren</translation>
    </message>
    <message>
        <source>Run File</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Run the Current Program</source>
        <translation>Das aktuelle Programm abspielen</translation>
    </message>
    <message>
        <source>Program steps</source>
        <translation>Programmschritte</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Stop Program </source>
        <translation>Programm anhalten </translation>
    </message>
    <message>
        <source>Loop</source>
        <translation>Schleife</translation>
    </message>
    <message>
        <source>Loop Current program</source>
        <translation>Das aktuelle Programm wiederholen</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Leistung</translation>
    </message>
    <message>
        <source>Set Output power level</source>
        <translation>Ausgangsleistung einstellen</translation>
    </message>
    <message>
        <source>Duration in seconds</source>
        <translation>Dauer in Sekunden</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Richtung</translation>
    </message>
    <message>
        <source>Clock Wise</source>
        <translation>Rechtslauf</translation>
    </message>
    <message>
        <source>Counter Clock Wise</source>
        <translation>Linkslauf</translation>
    </message>
    <message>
        <source>Target Frequency  1 - 40 Hz</source>
        <translation>Zielfrequenz  1 - 40 Hz</translation>
    </message>
    <message>
        <source>Channel %1 ON</source>
        <translation>Kanal %1 EIN</translation>
    </message>
    <message>
        <source>ON/OFF channel</source>
        <translation>Kanal EIN/AUS</translation>
    </message>
    <message>
        <source>Maxium run time</source>
        <translation>Maximale Laufzeit</translation>
    </message>
    <message>
        <source>%1 minutes</source>
        <translation>%1 Minuten</translation>
    </message>
    <message>
        <source>Set RunTime</source>
        <translation>Zeit setzen</translation>
    </message>
    <message>
        <source>Set master run time</source>
        <translation>Die Gesamtlaufzeit setzen</translation>
    </message>
    <message>
        <source>Beta (13- 40 cycles per second) - Alert</source>
        <translation>Beta (13- 40 Zyklen pro Sekunde) - Wachsam</translation>
    </message>
    <message>
        <source>Theta (4-7 cycles per second) - Dream State</source>
        <translation>Theta (4-7 Zyklen pro Sekunde) - Traumzustand</translation>
    </message>
    <message>
        <source>Alpha (8-13 cycles per second) - Awake</source>
        <translation>Alpha (8-13 Zyklen pro Sekunde) - Wach</translation>
    </message>
    <message>
        <source>Delta (1/2 - 4 cycles per second) - Deep Sleep</source>
        <translation>Delta (1/2 - 4 Zyklen pro Sekunde) - Tiefschlaf</translation>
    </message>
    <message>
        <source>Controller Status Window</source>
        <translation>Statusfenster des Controllers</translation>
    </message>
    <message>
        <source> USB Controller Disconnected</source>
        <translation> USB-Controller getrennt</translation>
    </message>
    <message>
        <source>&amp;Program</source>
        <translation>&amp;Programm</translation>
    </message>
    <message>
        <source>&amp;Open a KX file</source>
        <translation>KX-Datei ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;Save a KX file</source>
        <translation>KX-Datei &amp;speichern</translation>
    </message>
    <message>
        <source>&amp;End Program</source>
        <translation>Programm &amp;beenden</translation>
    </message>
    <message>
        <source>&amp;Upload</source>
        <translation>Hoch&amp;laden</translation>
    </message>
    <message>
        <source>&amp;Upload current file</source>
        <translation>Aktuelle Datei &amp;hochladen</translation>
    </message>
    <message>
        <source> (simulated controller)</source>
        <translation> (simulierter Controller)</translation>
    </message>
    <message>
        <source> Command Executed</source>
        <translation> Befehl ausgeführt</translation>
    </message>
    <message>
        <source> Master Time Set</source>
        <translation> Gesamtlaufzeit gesetzt</translation>
    </message>
    <message>
        <source> Command Saved</source>
        <translation> Befehl gespeichert</translation>
    </message>
    <message>
        <source> Simulated Controller Connected </source>
        <translation> Simulierter Controller verbunden </translation>
    </message>
    <message>
        <source> Simulated Controller Disconnected</source>
        <translation> Simulierter Controller getrennt</translation>
    </message>
    <message>
        <source> USB Controller Connected </source>
        <translation> USB-Controller verbunden </translation>
    </message>
    <message>
        <source>Save the program before opening another one?</source>
        <translation>Das Programm speichern, bevor ein anderes geöffnet wird?</translation>
    </message>
    <message>
        <source>The program has not been saved.</source>
        <translation>Das Programm wurde nicht gespeichert.</translation>
    </message>
    <message>
        <source>The program has changed since it was opened or saved.</source>
        <translation>Das Programm wurde geändert, seit es geöffnet oder gespeichert wurde.</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>These lines of the program would be passed over or sent with a value out of range:</source>
        <translation>Diese Zeilen des Programms würden übergangen oder mit einem Wert außerhalb des Bereichs gesendet:</translation>
    </message>
    <message>
        <source>Send anyway</source>
        <translation>Trotzdem senden</translation>
    </message>
    <message>
        <source>The program is running on the controller.</source>
        <translation>Das Programm läuft auf dem Controller.</translation>
    </message>
    <message>
        <source>The program is being uploaded to the controller.</source>
        <translation>Das Programm wird auf den Controller hochgeladen.</translation>
    </message>
    <message>
        <source>Stop it and end the program?</source>
        <translation>Anhalten und das Programm beenden?</translation>
    </message>
    <message>
        <source>Stop it and close the window?</source>
        <translation>Anhalten und das Fenster schließen?</translation>
    </message>
    <message>
        <source>Save the program before ending?</source>
        <translation>Das Programm vor dem Beenden speichern?</translation>
    </message>
    <message>
        <source>Save the program before closing?</source>
        <translation>Das Programm vor dem Schließen speichern?</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>und %1 weitere</translation>
    </message>
    <message>
        <source>A program file holds one byte per character, and one character of the program cannot be held in one:
%1

Save it as &quot;?&quot; in &quot;%2&quot;, or cancel and leave the file as it is?</source>
        <translation>Eine Programmdatei enthält ein Byte je Zeichen, und ein Zeichen des Programms passt nicht in eines:
%1

Es als &quot;?&quot; in &quot;%2&quot; speichern, oder abbrechen und die Datei lassen, wie sie ist?</translation>
    </message>
    <message>
        <source>A program file holds one byte per character, and %1 characters of the program cannot be held in one:
%2

Save them as &quot;?&quot; in &quot;%3&quot;, or cancel and leave the file as it is?</source>
        <translation>Eine Programmdatei enthält ein Byte je Zeichen, und %1 Zeichen des Programms passen nicht in eines:
%2

Sie als &quot;?&quot; in &quot;%3&quot; speichern, oder abbrechen und die Datei lassen, wie sie ist?</translation>
    </message>
    <message>
        <source>Save with &quot;?&quot;</source>
        <translation>Mit &quot;?&quot; speichern</translation>
    </message>
    <message>
        <source>The report could not be sent to the controller: %1.</source>
        <translation>Der Befehl konnte nicht an den Controller gesendet werden: %1.</translation>
    </message>
</context>
<context>
    <name>ProgramCheckTexts</name>
    <message>
        <source>too few fields, passed over</source>
        <translation>zu wenige Felder, übergangen</translation>
    </message>
    <message>
        <source>power</source>
        <translation>Leistung</translation>
    </message>
    <message>
        <source>time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>direction</source>
        <translation>Richtung</translation>
    </message>
    <message>
        <source>frequency</source>
        <translation>Frequenz</translation>
    </message>
    <message>
        <source>channels</source>
        <translation>Kanäle</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <extracomment>The step&apos;s fields out of range: %1 the first of them, joined by commas, %2 the last.</extracomment>
        <translation>%1 und %2</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1 out of range</source>
        <extracomment>%1 names the fields, as &quot;power&quot; or &quot;time and direction&quot;.</extracomment>
        <translation>%1 außerhalb des Bereichs</translation>
    </message>
    <message>
        <source>Line %1 (%2): %3</source>
        <extracomment>%1 the line&apos;s number, %2 what is wrong with it, %3 the line itself.</extracomment>
        <translation>Zeile %1 (%2): %3</translation>
    </message>
    <message>
        <source>and 1 more line</source>
        <translation>und 1 weitere Zeile</translation>
    </message>
    <message>
        <source>and %1 more lines</source>
        <translation>und %1 weitere Zeilen</translation>
    </message>
</context>
<context>
    <name>ProgramFile</name>
    <message>
        <source>line %1, character %2: %3(U+%4)</source>
        <translation>Zeile %1, Zeichen %2: %3(U+%4)</translation>
    </message>
    <message>
        <source>a folder</source>
        <translation>ein Ordner</translation>
    </message>
    <message>
        <source>a pipe</source>
        <translation>eine Pipe</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>ein Gerät</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>ein Socket</translation>
    </message>
    <message>
        <source>something else</source>
        <translation>etwas anderes</translation>
    </message>
    <message>
        <source>It is %1, not a regular file; only a regular file can be opened as a program.</source>
        <translation>Es ist %1, keine gewöhnliche Datei; nur eine gewöhnliche Datei kann als Programm geöffnet werden.</translation>
    </message>
    <message>
        <source>The file holds more than %1 bytes (%2 MB), the most a program file can hold. A program of 100 steps takes about 5 KB.</source>
        <translation>Die Datei enthält mehr als %1 Bytes (%2 MB), das Höchste, was eine Programmdatei enthalten kann. Ein Programm mit 100 Schritten braucht etwa 5 KB.</translation>
    </message>
    <message>
        <source>The file holds %1 bytes (%2 MB); a program file can hold at most %3 bytes (%4 MB). A program of 100 steps takes about 5 KB.</source>
        <translation>Die Datei enthält %1 Bytes (%2 MB); eine Programmdatei kann höchstens %3 Bytes (%4 MB) enthalten. Ein Programm mit 100 Schritten braucht etwa 5 KB.</translation>
    </message>
</context>
<context>
    <name>RecentFilesTexts</name>
    <message>
        <source>&amp;Recent files</source>
        <translation>&amp;Zuletzt verwendet</translation>
    </message>
</context>
<context>
    <name>RunStatusText</name>
    <message>
        <source>1 step</source>
        <translation>1 Schritt</translation>
    </message>
    <message>
        <source>%1 steps</source>
        <translation>%1 Schritte</translation>
    </message>
    <message>
        <source>No steps</source>
        <translation>Keine Schritte</translation>
    </message>
    <message>
        <source>untitled</source>
        <translation>unbenannt</translation>
    </message>
    <message>
        <source>Step %1 of %2</source>
        <translation>Schritt %1 von %2</translation>
    </message>
    <message>
        <source>%1 · pass %2</source>
        <translation>%1 · Durchlauf %2</translation>
    </message>
    <message>
        <source>%1 left in step · %2 left in pass</source>
        <translation>noch %1 im Schritt · noch %2 im Durchlauf</translation>
    </message>
    <message>
        <source> · %1 a pass</source>
        <translation> · %1 je Durchlauf</translation>
    </message>
    <message>
        <source>Stopping after step %1</source>
        <translation>Halt nach Schritt %1</translation>
    </message>
    <message>
        <source>Setting up the controller</source>
        <translation>Der Controller wird vorbereitet</translation>
    </message>
    <message>
        <source>Storing step %1 of %2</source>
        <translation>Schritt %1 von %2 wird gespeichert</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Hochladen</translation>
    </message>
    <message>
        <source>step %1 of pass %2</source>
        <translation>Schritt %1 von Durchlauf %2</translation>
    </message>
    <message>
        <source>step %1</source>
        <translation>Schritt %1</translation>
    </message>
    <message>
        <source>Upload done: %1 stored</source>
        <translation>Hochladen fertig: %1 gespeichert</translation>
    </message>
    <message>
        <source>Run done after 1 pass</source>
        <translation>Abspielen fertig nach 1 Durchlauf</translation>
    </message>
    <message>
        <source>Run done after %1 passes</source>
        <translation>Abspielen fertig nach %1 Durchläufen</translation>
    </message>
    <message>
        <source>Run done: no steps to send</source>
        <translation>Abspielen fertig: keine Schritte zu senden</translation>
    </message>
    <message>
        <source>Run done: %1</source>
        <translation>Abspielen fertig: %1</translation>
    </message>
    <message>
        <source>Run stopped after %1</source>
        <translation>Abspielen angehalten nach %1</translation>
    </message>
    <message>
        <source>%1 ended: no reply from the controller to Set Up</source>
        <translation>%1 beendet: keine Antwort des Controllers auf Set Up</translation>
    </message>
    <message>
        <source>%1 ended: no reply from the controller to %2</source>
        <translation>%1 beendet: keine Antwort des Controllers auf %2</translation>
    </message>
    <message>
        <source>%1 ended: the controller was unplugged</source>
        <translation>%1 beendet: der Controller wurde abgezogen</translation>
    </message>
    <message>
        <source>%1 ended: the controller was unplugged during %2</source>
        <translation>%1 beendet: der Controller wurde während %2 abgezogen</translation>
    </message>
    <message>
        <source>%1 ended: the program could not be written to a file</source>
        <translation>%1 beendet: das Programm konnte nicht in eine Datei geschrieben werden</translation>
    </message>
    <message>
        <source>%1 ended</source>
        <translation>%1 beendet</translation>
    </message>
    <message>
        <source>%1 ended: a report could not be sent to the controller</source>
        <translation>%1 beendet: ein Befehl konnte nicht an den Controller gesendet werden</translation>
    </message>
    <message>
        <source>%1 ended: %2 could not be sent to the controller</source>
        <translation>%1 beendet: %2 konnte nicht an den Controller gesendet werden</translation>
    </message>
</context>
<context>
    <name>kx::ControllerHint</name>
    <message>
        <source>Help → Controller access tells how to give this user access to the controller. Started with --simulate, the program runs on a simulated controller instead.</source>
        <translation>Hilfe → Zugriff auf den Controller sagt, wie dieser Benutzer Zugriff auf den Controller bekommt. Mit --simulate gestartet, läuft das Programm stattdessen mit einem simulierten Controller.</translation>
    </message>
    <message>
        <source>No controller: plug it in, see &lt;a href=&quot;access&quot;&gt;Controller access&lt;/a&gt;, or start with &lt;b&gt;--simulate&lt;/b&gt; to try it out.</source>
        <translation>Kein Controller: einstecken, &lt;a href=&quot;access&quot;&gt;Zugriff auf den Controller&lt;/a&gt; lesen oder mit &lt;b&gt;--simulate&lt;/b&gt; ausprobieren.</translation>
    </message>
</context>
<context>
    <name>kx::HidapiTransport</name>
    <message>
        <source>The controller is plugged in at %1, but this user is not allowed to open it.
The udev rule 70-kxcontrol.rules gives the person at the desk access: the kxcontrol package installs it in /usr/lib/udev/rules.d; from a source tree, copy packaging/70-kxcontrol.rules to /etc/udev/rules.d/. Then run, as root:
    udevadm control --reload-rules
    udevadm trigger --subsystem-match=hidraw
and unplug the controller and plug it in again.</source>
        <translation>Der Controller steckt an %1, aber dieser Benutzer darf ihn nicht öffnen.
Die udev-Regel 70-kxcontrol.rules gibt der Person am Rechner Zugriff: das Paket kxcontrol installiert sie in /usr/lib/udev/rules.d; aus einem Quellbaum kopieren Sie packaging/70-kxcontrol.rules nach /etc/udev/rules.d/. Dann führen Sie als root aus:
    udevadm control --reload-rules
    udevadm trigger --subsystem-match=hidraw
und ziehen den Controller ab und stecken ihn wieder ein.</translation>
    </message>
    <message>
        <source>The controller is plugged in at %1, but Windows refused to open it: another program may be holding it.
Close the other programs that use the controller, then unplug it and plug it in again.</source>
        <translation>Der Controller steckt an %1, aber Windows hat das Öffnen verweigert: ein anderes Programm belegt ihn womöglich.
Schließen Sie die anderen Programme, die den Controller verwenden, ziehen Sie ihn dann ab und stecken Sie ihn wieder ein.</translation>
    </message>
    <message>
        <source>only %1 of the report&apos;s %2 bytes were written</source>
        <translation>nur %1 der %2 Bytes des Befehls wurden geschrieben</translation>
    </message>
    <message>
        <source>The list of USB devices could not be read (%1); it is tried again every %2 seconds.</source>
        <translation>Die Liste der USB-Geräte konnte nicht gelesen werden (%1); sie wird alle %2 Sekunden erneut versucht.</translation>
    </message>
    <message>
        <source>The controller at %1 could not be opened: %2. It is tried again every %3 seconds and when the devices change.</source>
        <translation>Der Controller an %1 konnte nicht geöffnet werden: %2. Er wird alle %3 Sekunden und bei jeder Änderung der Geräte erneut versucht.</translation>
    </message>
    <message>
        <source>The controller at %1 could not be opened: %2. It is tried again when the devices change.</source>
        <translation>Der Controller an %1 konnte nicht geöffnet werden: %2. Er wird bei jeder Änderung der Geräte erneut versucht.</translation>
    </message>
</context>
<context>
    <name>kx::ProgramEngine</name>
    <message>
        <source>The controller did not answer the Set Up command.</source>
        <translation>Der Controller hat auf den Befehl „Set Up“ nicht geantwortet.</translation>
    </message>
    <message>
        <source>The controller did not answer step %1.</source>
        <translation>Der Controller hat auf Schritt %1 nicht geantwortet.</translation>
    </message>
    <message>
        <source>The program could not be run: %1</source>
        <translation>Das Programm konnte nicht abgespielt werden: %1</translation>
    </message>
    <message>
        <source>The program could not be uploaded: %1</source>
        <translation>Das Programm konnte nicht hochgeladen werden: %1</translation>
    </message>
    <message>
        <source>The controller was unplugged.</source>
        <translation>Der Controller wurde abgezogen.</translation>
    </message>
    <message>
        <source>The report could not be sent to the controller: %1.</source>
        <translation>Der Befehl konnte nicht an den Controller gesendet werden: %1.</translation>
    </message>
</context>
<context>
    <name>kx::ProgramTimeline</name>
    <message>
        <source>No steps</source>
        <translation>Keine Schritte</translation>
    </message>
    <message>
        <source>The steps take no time</source>
        <translation>Die Schritte dauern keine Zeit</translation>
    </message>
    <message>
        <source>%1 Hz</source>
        <translation>%1 Hz</translation>
    </message>
    <message>
        <source>CW</source>
        <translation>R</translation>
    </message>
    <message>
        <source>CCW</source>
        <translation>L</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Leistung</translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation>Frequenz</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Richtung</translation>
    </message>
    <message>
        <source>Channel 1</source>
        <translation>Kanal 1</translation>
    </message>
    <message>
        <source>Channel 2</source>
        <translation>Kanal 2</translation>
    </message>
    <message>
        <source>Channel 3</source>
        <translation>Kanal 3</translation>
    </message>
    <message>
        <source>Channel 4</source>
        <translation>Kanal 4</translation>
    </message>
    <message>
        <source>code %1</source>
        <translation>Code %1</translation>
    </message>
</context>
<context>
    <name>kx::ProgramTimelineWindow</name>
    <message>
        <source>Program timeline</source>
        <translation>Programmablauf</translation>
    </message>
</context>
<context>
    <name>kx::RunHistoryModel</name>
    <message>
        <source>done</source>
        <translation>fertig</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>angehalten</translation>
    </message>
    <message>
        <source>no reply in time</source>
        <translation>keine Antwort in der Zeit</translation>
    </message>
    <message>
        <source>controller unplugged</source>
        <translation>Controller getrennt</translation>
    </message>
    <message>
        <source>ended at once</source>
        <translation>sofort beendet</translation>
    </message>
    <message>
        <source>not started</source>
        <translation>nicht begonnen</translation>
    </message>
    <message>
        <source>unsaved</source>
        <translation>nicht gespeichert</translation>
    </message>
    <message>
        <source>upload</source>
        <translation>Hochladen</translation>
    </message>
    <message>
        <source>run</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>Begonnen</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Programm</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Steps</source>
        <translation>Schritte</translation>
    </message>
    <message>
        <source>Passes</source>
        <translation>Durchläufe</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Ended</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>Controller</translation>
    </message>
    <message>
        <source>report not sent</source>
        <translation>Befehl nicht gesendet</translation>
    </message>
</context>
<context>
    <name>kx::RunHistoryWindow</name>
    <message>
        <source>Run history</source>
        <translation>Verlauf der Läufe</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Export as CSV…</source>
        <translation>Als CSV &amp;exportieren…</translation>
    </message>
    <message>
        <source>The run history &quot;%1&quot; cannot be read: %2</source>
        <translation>Der Verlauf der Läufe „%1“ kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>One damaged line of &quot;%1&quot; was skipped.</source>
        <translation>Eine beschädigte Zeile von „%1“ wurde übersprungen.</translation>
    </message>
    <message>
        <source>%1 damaged lines of &quot;%2&quot; were skipped.</source>
        <translation>%1 beschädigte Zeilen von „%2“ wurden übersprungen.</translation>
    </message>
    <message>
        <source>No run or upload has been recorded yet.</source>
        <translation>Bisher wurde kein Abspielen und kein Hochladen aufgezeichnet.</translation>
    </message>
    <message>
        <source>Export the run history</source>
        <translation>Verlauf der Läufe exportieren</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Cannot export &quot;%1&quot;:
%2</source>
        <translation>Exportieren nicht möglich: „%1“:
%2</translation>
    </message>
</context>
<context>
    <name>kx::RunMonitor</name>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>Program &amp;timeline</source>
        <translation>&amp;Programmablauf</translation>
    </message>
    <message>
        <source>Not saved to a file yet</source>
        <translation>Noch in keiner Datei gespeichert</translation>
    </message>
    <message>
        <source>
Changed since it was opened or saved</source>
        <translation>
Geändert, seit sie geöffnet oder gespeichert wurde</translation>
    </message>
    <message>
        <source>%1 · %2 left in step</source>
        <translation>%1 · noch %2 im Schritt</translation>
    </message>
</context>
<context>
    <name>kx::WindowRunLog</name>
    <message>
        <source>1 step</source>
        <translation>1 Schritt</translation>
    </message>
    <message>
        <source>%1 steps</source>
        <translation>%1 Schritte</translation>
    </message>
    <message>
        <source>1 pass</source>
        <translation>1 Durchlauf</translation>
    </message>
    <message>
        <source>%1 passes</source>
        <translation>%1 Durchläufe</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>Run &amp;history</source>
        <translation>&amp;Verlauf der Läufe</translation>
    </message>
    <message>
        <source>Run done: %1, %2, %3</source>
        <translation>Abspielen fertig: %1, %2, %3</translation>
    </message>
    <message>
        <source>Upload done: %1 stored, %2</source>
        <translation>Hochladen fertig: %1 gespeichert, %2</translation>
    </message>
    <message>
        <source>unsaved program</source>
        <translation>nicht gespeichertes Programm</translation>
    </message>
    <message>
        <source>%1 · %2, %3</source>
        <translation>%1 · %2, %3</translation>
    </message>
    <message>
        <source>The run history cannot be written to &quot;%1&quot;:
%2

Runs and uploads go on; they are not recorded.</source>
        <translation>Der Verlauf der Läufe kann nicht nach „%1“ geschrieben werden:
%2

Abspielen und Hochladen gehen weiter; sie werden nicht aufgezeichnet.</translation>
    </message>
</context>
</TS>
