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
    <message>
        <source>undoes the last change of the program (also Clear)</source>
        <translation>nimmt die letzte Änderung des Programms zurück (auch Leeren)</translation>
    </message>
    <message>
        <source>does again what was undone</source>
        <translation>stellt das Zurückgenommene wieder her</translation>
    </message>
    <message>
        <source>Return, Enter</source>
        <translation>Eingabetaste, Enter</translation>
    </message>
    <message>
        <source>presses the button that has the focus</source>
        <translation>drückt die Schaltfläche, die den Fokus hat</translation>
    </message>
    <message>
        <source>Left, Right, Home, End</source>
        <translation>Links, Rechts, Pos1, Ende</translation>
    </message>
    <message>
        <source>move the scroll bar that has the focus</source>
        <translation>bewegen den Schieberegler, der den Fokus hat</translation>
    </message>
    <message>
        <source>&amp;Copy commands</source>
        <translation>Befehle &amp;kopieren</translation>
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
    <message>
        <source>The rule is installed on this machine, as %1.</source>
        <translation>Die Regel ist auf diesem Rechner installiert, als %1.</translation>
    </message>
</context>
<context>
    <name>Kxctl</name>
    <message>
        <source>kxctl --help lists the commands.</source>
        <translation>kxctl --help zeigt die Befehle.</translation>
    </message>
    <message>
        <source>%1 --help shows its options.</source>
        <translation>%1 --help zeigt seine Optionen.</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>unbekannte Option %1</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 braucht einen Wert</translation>
    </message>
    <message>
        <source>%1 takes no value</source>
        <translation>%1 nimmt keinen Wert</translation>
    </message>
    <message>
        <source>--power must be 25, 50, 75 or 100, not %1</source>
        <translation>--power muss 25, 50, 75 oder 100 sein, nicht %1</translation>
    </message>
    <message>
        <source>--time must be 1 to 45 whole seconds, not %1</source>
        <translation>--time muss 1 bis 45 ganze Sekunden sein, nicht %1</translation>
    </message>
    <message>
        <source>--direction must be cw or ccw, not %1</source>
        <translation>--direction muss cw oder ccw sein, nicht %1</translation>
    </message>
    <message>
        <source>--frequency must be 1 to 40 whole hertz, not %1</source>
        <translation>--frequency muss 1 bis 40 ganze Hertz sein, nicht %1</translation>
    </message>
    <message>
        <source>--channels must be four characters 0 or 1, channel 1 first (1111 for all four), not %1</source>
        <translation>--channels muss vier Zeichen 0 oder 1 sein, Kanal 1 zuerst (1111 für alle vier), nicht %1</translation>
    </message>
    <message>
        <source>help takes one command</source>
        <translation>help nimmt einen Befehl</translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot;</source>
        <translation>unbekannter Befehl „%1“</translation>
    </message>
    <message>
        <source>--device does not apply: the list shows every controller</source>
        <translation>--device passt hier nicht: die Liste zeigt jeden Controller</translation>
    </message>
    <message>
        <source>--device is given more than once</source>
        <translation>--device ist mehr als einmal angegeben</translation>
    </message>
    <message>
        <source>--device needs a device node</source>
        <translation>--device braucht einen Geräteknoten</translation>
    </message>
    <message>
        <source>%1 is missing</source>
        <translation>%1 fehlt</translation>
    </message>
    <message>
        <source>unexpected argument &quot;%1&quot;</source>
        <translation>unerwartetes Argument „%1“</translation>
    </message>
    <message>
        <source>MINUTES must be 10 to 60 whole minutes, not &quot;%1&quot;</source>
        <translation>MINUTES muss 10 bis 60 ganze Minuten sein, nicht „%1“</translation>
    </message>
    <message>
        <source>FILE is empty</source>
        <translation>FILE ist leer</translation>
    </message>
    <message>
        <source>cannot write standard output: %1</source>
        <translation>kann nicht in die Standardausgabe schreiben: %1</translation>
    </message>
    <message>
        <source>simulated controller (--simulate): nothing reaches a USB device</source>
        <translation>simulierter Controller (--simulate): nichts erreicht ein USB-Gerät</translation>
    </message>
    <message>
        <source>no controller is attached (USB 04d8:fef3)</source>
        <translation>kein Controller ist angeschlossen (USB 04d8:fef3)</translation>
    </message>
    <message>
        <source>%1 is not an attached controller; kxctl list shows them</source>
        <translation>%1 ist kein angeschlossener Controller; kxctl list zeigt sie</translation>
    </message>
    <message>
        <source>pass %1: </source>
        <translation>Durchlauf %1: </translation>
    </message>
    <message>
        <source>Set Up sent</source>
        <translation>„Set Up“ gesendet</translation>
    </message>
    <message>
        <source>step %1 of %2 stored</source>
        <translation>Schritt %1 von %2 gespeichert</translation>
    </message>
    <message>
        <source>step %1 of %2 sent</source>
        <translation>Schritt %1 von %2 gesendet</translation>
    </message>
    <message>
        <source>step %1 of %2 done</source>
        <translation>Schritt %1 von %2 fertig</translation>
    </message>
    <message>
        <source>step %1 of %2 sent (%3 s)</source>
        <translation>Schritt %1 von %2 gesendet (%3 s)</translation>
    </message>
    <message>
        <source>%1 %, %2 s, %3, %4 Hz, channels %5</source>
        <translation>%1 %, %2 s, %3, %4 Hz, Kanäle %5</translation>
    </message>
    <message>
        <source>clockwise</source>
        <translation>im Uhrzeigersinn</translation>
    </message>
    <message>
        <source>counter-clockwise</source>
        <translation>gegen den Uhrzeigersinn</translation>
    </message>
    <message>
        <source>The controller did not answer %1 within %2 s.</source>
        <translation>Der Controller hat auf %1 nicht innerhalb von %2 s geantwortet.</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>kann %1 nicht lesen: %2</translation>
    </message>
    <message>
        <source>%1 has no step lines; nothing was sent</source>
        <translation>%1 hat keine Schrittzeilen; nichts wurde gesendet</translation>
    </message>
    <message>
        <source>these lines of %1 would be passed over or sent with a value out of range:</source>
        <translation>diese Zeilen von %1 würden übergangen oder mit einem Wert außerhalb des Bereichs gesendet:</translation>
    </message>
    <message>
        <source>%1 has %2 steps; a program holds at most %3 (the window&apos;s Save Step stops there)</source>
        <translation>%1 hat %2 Schritte; ein Programm hat höchstens %3 (dort hört „Save Step“ des Fensters auf)</translation>
    </message>
    <message>
        <source>nothing was sent; --force sends the program as it is</source>
        <translation>nichts wurde gesendet; --force sendet das Programm, wie es ist</translation>
    </message>
    <message>
        <source>sent as it is (--force)</source>
        <translation>gesendet, wie es ist (--force)</translation>
    </message>
    <message>
        <source>the controller ran the step</source>
        <translation>der Controller hat den Schritt ausgeführt</translation>
    </message>
    <message>
        <source>the step</source>
        <translation>den Schritt</translation>
    </message>
    <message>
        <source>step sent to %1: %2</source>
        <translation>Schritt an %1 gesendet: %2</translation>
    </message>
    <message>
        <source>Master Time Set</source>
        <translation>Gesamtlaufzeit gesetzt</translation>
    </message>
    <message>
        <source>the Set RunTime command</source>
        <translation>den Befehl „Set RunTime“</translation>
    </message>
    <message>
        <source>master run time of %1 minutes (count %2) sent to %3</source>
        <translation>Gesamtlaufzeit von %1 Minuten (Zählwert %2) an %3 gesendet</translation>
    </message>
    <message>
        <source>monitoring %1; Ctrl+C ends</source>
        <translation>%1 wird beobachtet; Strg+C beendet</translation>
    </message>
    <message>
        <source>the simulated controller only answers reports, and monitor sends none: nothing will be shown</source>
        <translation>der simulierte Controller antwortet nur auf Reports, und monitor sendet keine: es wird nichts gezeigt</translation>
    </message>
    <message>
        <source>running %1 on %2 in a loop; Ctrl+C stops</source>
        <translation>%1 wird auf %2 in einer Schleife abgespielt; Strg+C hält an</translation>
    </message>
    <message>
        <source>running %1 on %2</source>
        <translation>%1 wird auf %2 abgespielt</translation>
    </message>
    <message>
        <source>uploading %1 to %2</source>
        <translation>%1 wird auf %2 hochgeladen</translation>
    </message>
    <message>
        <source>The controller was unplugged.</source>
        <translation>Der Controller wurde abgezogen.</translation>
    </message>
    <message>
        <source>stopping after the step in progress (Ctrl+C again ends at once)</source>
        <translation>Halt nach dem laufenden Schritt (Strg+C noch einmal beendet sofort)</translation>
    </message>
    <message>
        <source>an upload goes on to its last step (Ctrl+C again ends it at once, with part of the program stored)</source>
        <translation>ein Hochladen läuft bis zu seinem letzten Schritt weiter (Strg+C noch einmal beendet es sofort, mit einem Teil des Programms gespeichert)</translation>
    </message>
    <message>
        <source>interrupted</source>
        <translation>unterbrochen</translation>
    </message>
    <message>
        <source>uploaded %1 steps</source>
        <translation>%1 Schritte hochgeladen</translation>
    </message>
    <message>
        <source>run done: %1 steps, %2 passes</source>
        <translation>Abspielen fertig: %1 Schritte, %2 Durchläufe</translation>
    </message>
    <message>
        <source>run done: %1 steps</source>
        <translation>Abspielen fertig: %1 Schritte</translation>
    </message>
    <message>
        <source>run ended at once</source>
        <translation>Abspielen sofort beendet</translation>
    </message>
    <message>
        <source>stopped after step %1 of %2 in pass %3</source>
        <translation>angehalten nach Schritt %1 von %2 in Durchlauf %3</translation>
    </message>
    <message>
        <source>stopped after step %1 of %2</source>
        <translation>angehalten nach Schritt %1 von %2</translation>
    </message>
    <message>
        <source>upload ended at once after %1 of %2 steps</source>
        <translation>Hochladen sofort beendet nach %1 von %2 Schritten</translation>
    </message>
    <message>
        <source>%1 · %2 left in step</source>
        <translation>%1 · noch %2 im Schritt</translation>
    </message>
    <message>
        <source>the attached controllers and whether you may open them</source>
        <translation>die angeschlossenen Controller und ob Sie sie öffnen dürfen</translation>
    </message>
    <message>
        <source>Lists every attached controller: its device node and whether this user may open it
(&quot;usable&quot; or &quot;no access&quot;), one per line, the two separated by a tab. For a node you may
not open, standard error says how to get access. Exit status 0 when at least one
controller is usable, 4 when all refuse you, 3 when none is attached.</source>
        <translation>Listet jeden angeschlossenen Controller: seinen Geräteknoten und ob dieser Benutzer ihn
öffnen darf (&quot;usable&quot; oder &quot;no access&quot;), einen je Zeile, beides durch einen Tabulator
getrennt. Für einen Knoten, den Sie nicht öffnen dürfen, sagt die Standardfehlerausgabe,
wie Sie Zugriff bekommen. Status 0, wenn wenigstens ein Controller nutzbar ist, 4, wenn
alle Sie abweisen, 3, wenn keiner angeschlossen ist.</translation>
    </message>
    <message>
        <source>runs one step with the given settings once</source>
        <translation>führt einen Schritt mit den angegebenen Einstellungen einmal aus</translation>
    </message>
    <message>
        <source>Sends one Run Step report with these settings, exactly as the window&apos;s Test Step does,
and waits for the controller&apos;s reply that the step has run: at most the step&apos;s seconds
plus 10 s (exit status 5 when it does not come). Settings not given are the window&apos;s
defaults: 25 %, 5 s, clockwise, 20 Hz, all four channels on. A value out of range is
refused and nothing is sent.</source>
        <translation>Sendet einen Run-Step-Report mit diesen Einstellungen, genau wie „Test Step“ im Fenster,
und wartet auf die Antwort des Controllers, dass der Schritt gelaufen ist: höchstens die
Sekunden des Schritts plus 10 s (Status 5, wenn sie nicht kommt). Nicht angegebene
Einstellungen sind die Vorgaben des Fensters: 25 %, 5 s, im Uhrzeigersinn, 20 Hz, alle
vier Kanäle an. Ein Wert außerhalb des Bereichs wird abgewiesen, und nichts wird gesendet.</translation>
    </message>
    <message>
        <source>sets the controller&apos;s master run time in minutes</source>
        <translation>setzt die Gesamtlaufzeit des Controllers in Minuten</translation>
    </message>
    <message>
        <source>Sets the controller&apos;s master run time, 10 to 60 whole minutes, as the window&apos;s Set
RunTime does (the minutes times 1.7, rounded to the nearest whole number, halves to the
even one), and waits at most 10 s for the controller&apos;s reply &quot;Master Time Set&quot;.</source>
        <translation>Setzt die Gesamtlaufzeit des Controllers, 10 bis 60 ganze Minuten, wie „Set RunTime“ im
Fenster (die Minuten mal 1,7, auf die nächste ganze Zahl gerundet, Hälften zur geraden),
und wartet höchstens 10 s auf die Antwort „Master Time Set“ des Controllers.</translation>
    </message>
    <message>
        <source>plays a .kxc program step by step</source>
        <translation>spielt ein .kxc-Programm Schritt für Schritt ab</translation>
    </message>
    <message>
        <source>Plays a program file (.kxc) on the controller as the window&apos;s Run File does: one Run
Step report per step line, each sent once the controller has acknowledged the one
before. A reply may take the step&apos;s seconds plus 10 s. Progress goes to standard error:
one line redrawn on a terminal, with the time left in the step and the pass, plain lines
otherwise. Ctrl+C, SIGTERM or SIGHUP stops after the step in progress, as Stop does; a
second one ends at once and sends nothing more.

FILE is read as the window opens a file: a regular file of at most 16 MB (status 7
otherwise, and for a file without step lines). Lines the window would ask about before
sending (too few fields, a field out of range) are listed on standard error and nothing
is sent (status 8), unless --force sends them as the window&apos;s Send anyway does.</source>
        <translation>Spielt eine Programmdatei (.kxc) auf dem Controller ab wie „Run File“ im Fenster: ein
Run-Step-Report je Schrittzeile, jeder gesendet, sobald der Controller den vorigen
bestätigt hat. Eine Antwort darf die Sekunden des Schritts plus 10 s dauern. Der
Fortschritt geht in die Standardfehlerausgabe: auf einem Terminal eine neu gezeichnete
Zeile mit der restlichen Zeit im Schritt und im Durchlauf, sonst einfache Zeilen. Strg+C,
SIGTERM oder SIGHUP hält nach dem laufenden Schritt an, wie „Stop“; ein zweites beendet
sofort und sendet nichts mehr.

FILE wird gelesen, wie das Fenster eine Datei öffnet: eine gewöhnliche Datei von höchstens
16 MB (sonst Status 7, ebenso für eine Datei ohne Schrittzeilen). Zeilen, nach denen das
Fenster vor dem Senden fragen würde (zu wenige Felder, ein Feld außerhalb des Bereichs),
werden in der Standardfehlerausgabe aufgeführt, und nichts wird gesendet (Status 8), es
sei denn, --force sendet sie wie „Trotzdem senden“ im Fenster.</translation>
    </message>
    <message>
        <source>stores a .kxc program in the controller</source>
        <translation>speichert ein .kxc-Programm im Controller</translation>
    </message>
    <message>
        <source>Stores a program file (.kxc) in the controller as the window&apos;s Upload current file
does: a Set Up report, then one Store Step report per step line, the last one marked as
the last step, each acknowledged before the next (at most 10 s each). Progress goes to
standard error. An upload is not stopped halfway by a first Ctrl+C; a second one ends it
at once and leaves the controller with part of the program.

FILE is read and checked as for run; a program of more than 100 steps is not sent
either (status 8) unless --force is given.</source>
        <translation>Speichert eine Programmdatei (.kxc) im Controller wie „Upload current file“ im Fenster:
ein Set-Up-Report, dann ein Store-Step-Report je Schrittzeile, der letzte als letzter
Schritt markiert, jeder vor dem nächsten bestätigt (höchstens 10 s je Report). Der
Fortschritt geht in die Standardfehlerausgabe. Ein erstes Strg+C hält ein Hochladen nicht
auf halbem Weg an; ein zweites beendet es sofort und lässt dem Controller einen Teil des
Programms.

FILE wird gelesen und geprüft wie bei run; ein Programm mit mehr als 100 Schritten wird
ebenfalls nicht gesendet (Status 8), es sei denn, --force ist angegeben.</translation>
    </message>
    <message>
        <source>prints every report from the controller until interrupted</source>
        <translation>gibt jeden Report des Controllers aus, bis es unterbrochen wird</translation>
    </message>
    <message>
        <source>Prints every input report from the controller on standard output, one line each: the
local time with milliseconds, the eight data bytes in hexadecimal and what the reply
means. Sends nothing. Every report that reaches kxctl is printed, however fast they
come. Ends with status 0 on Ctrl+C, SIGTERM or SIGHUP, 6 when the controller is
unplugged. The simulated controller (--simulate) sends no report of its own.</source>
        <translation>Gibt jeden Eingabe-Report des Controllers auf der Standardausgabe aus, eine Zeile je
Report: die Ortszeit mit Millisekunden, die acht Datenbytes hexadezimal und was die
Antwort bedeutet. Sendet nichts. Jeder Report, der kxctl erreicht, wird ausgegeben, wie
schnell sie auch kommen. Endet mit Status 0 bei Strg+C, SIGTERM oder SIGHUP, mit 6, wenn
der Controller abgezogen wird. Der simulierte Controller (--simulate) sendet keine
eigenen Reports.</translation>
    </message>
    <message>
        <source>Shows this help.</source>
        <translation>Zeigt diese Hilfe.</translation>
    </message>
    <message>
        <source>The controller at this device node (kxctl list shows them); without it, the first usable one in the order of kxctl list.</source>
        <translation>Der Controller an diesem Geräteknoten (kxctl list zeigt sie); ohne die Option der erste nutzbare in der Reihenfolge von kxctl list.</translation>
    </message>
    <message>
        <source>Try-out mode: a simulated controller inside kxctl, in real time; nothing reaches a USB device.</source>
        <translation>Ausprobiermodus: ein simulierter Controller in kxctl, in Echtzeit; nichts erreicht ein USB-Gerät.</translation>
    </message>
    <message>
        <source>No progress and no word on success; what is wrong is still said.</source>
        <translation>Kein Fortschritt und kein Wort bei Erfolg; was falsch ist, wird trotzdem gesagt.</translation>
    </message>
    <message>
        <source>Shows the version.</source>
        <translation>Zeigt die Version.</translation>
    </message>
    <message>
        <source>Sends the program though lines of it would be passed over or sent with a value out of range (or an upload has more than 100 steps), as the window&apos;s Send anyway does.</source>
        <translation>Sendet das Programm, obwohl Zeilen davon übergangen oder mit einem Wert außerhalb des Bereichs gesendet würden (oder ein Hochladen mehr als 100 Schritte hat), wie „Trotzdem senden“ im Fenster.</translation>
    </message>
    <message>
        <source>The list as a JSON array of objects {&quot;node&quot;, &quot;access&quot;, &quot;fix&quot;}.</source>
        <translation>Die Liste als JSON-Array von Objekten {&quot;node&quot;, &quot;access&quot;, &quot;fix&quot;}.</translation>
    </message>
    <message>
        <source>Power in percent: 25, 50, 75 or 100 (default 25).</source>
        <translation>Leistung in Prozent: 25, 50, 75 oder 100 (Vorgabe 25).</translation>
    </message>
    <message>
        <source>Duration in whole seconds, 1 to 45 (default 5).</source>
        <translation>Dauer in ganzen Sekunden, 1 bis 45 (Vorgabe 5).</translation>
    </message>
    <message>
        <source>Frequency in whole hertz, 1 to 40 (default 20).</source>
        <translation>Frequenz in ganzen Hertz, 1 bis 40 (Vorgabe 20).</translation>
    </message>
    <message>
        <source>Four characters 1 (on) or 0 (off), channel 1 first (default 1111).</source>
        <translation>Vier Zeichen 1 (an) oder 0 (aus), Kanal 1 zuerst (Vorgabe 1111).</translation>
    </message>
    <message>
        <source>The master run time, 10 to 60 whole minutes.</source>
        <translation>Die Gesamtlaufzeit, 10 bis 60 ganze Minuten.</translation>
    </message>
    <message>
        <source>The program file.</source>
        <translation>Die Programmdatei.</translation>
    </message>
    <message>
        <source>Starts over after the last step, until stopped (Ctrl+C or SIGTERM).</source>
        <translation>Beginnt nach dem letzten Schritt von vorn, bis es angehalten wird (Strg+C oder SIGTERM).</translation>
    </message>
    <message>
        <source>Usage: kxctl [--device PATH] [--simulate] [--quiet] COMMAND [OPTIONS]</source>
        <translation>Aufruf: kxctl [--device PATH] [--simulate] [--quiet] COMMAND [OPTIONS]</translation>
    </message>
    <message>
        <source>the options of a command, as kxctl COMMAND --help</source>
        <translation>die Optionen eines Befehls, wie kxctl COMMAND --help</translation>
    </message>
    <message>
        <source>
SIGHUP counts as SIGTERM.

Exit status: 0 done; 1 another failure (standard output cannot be written); 2 bad
arguments; 3 no controller; 4 no access to the controller; 5 no reply in time; 6 the
controller was unplugged during the command; 7 the file could not be read or has no
step lines; 8 the program was not sent: lines out of range, or more than 100 steps to
upload (--force sends it); 130 (143, 129) ended at once by a second Ctrl+C (SIGTERM,
SIGHUP); 141 standard output&apos;s reader went away (kxctl ends without a word).
</source>
        <translation>
SIGHUP zählt als SIGTERM.

Status: 0 fertig; 1 ein anderer Fehler (die Standardausgabe kann nicht geschrieben werden);
2 falsche Argumente; 3 kein Controller; 4 kein Zugriff auf den Controller; 5 keine Antwort
in der Zeit; 6 der Controller wurde während des Befehls abgezogen; 7 die Datei konnte nicht
gelesen werden oder hat keine Schrittzeilen; 8 das Programm wurde nicht gesendet: Zeilen
außerhalb des Bereichs oder mehr als 100 Schritte zum Hochladen (--force sendet es);
130 (143, 129) sofort beendet durch ein zweites Strg+C (SIGTERM, SIGHUP); 141 der Leser
der Standardausgabe ist fort (kxctl endet ohne ein Wort).
</translation>
    </message>
    <message>
        <source>Usage: kxctl %1</source>
        <translation>Aufruf: kxctl %1</translation>
    </message>
    <message>
        <source>cw (clockwise, the default) or ccw (counter-clockwise).</source>
        <translation>cw (im Uhrzeigersinn, die Vorgabe) oder ccw (gegen den Uhrzeigersinn).</translation>
    </message>
    <message>
        <source>Drives the four-channel USB controller (04d8:fef3) from a terminal or a script, with the
same reports, pacing and time limits as the kxcontrol window. Messages go to standard
error, data to standard output.
</source>
        <translation>Steuert den USB-Controller mit vier Kanälen (04d8:fef3) von einem Terminal oder einem
Skript aus, mit denselben Reports, demselben Takt und denselben Zeitgrenzen wie das Fenster
von kxcontrol. Meldungen gehen in die Standardfehlerausgabe, Daten in die Standardausgabe.
</translation>
    </message>
    <message>
        <source>Commands:</source>
        <translation>Befehle:</translation>
    </message>
    <message>
        <source>the runs and uploads recorded so far</source>
        <translation>die bisher festgehaltenen Läufe und Übertragungen</translation>
    </message>
    <message>
        <source>Prints the run history that kxctl and the window keep in the user&apos;s data folder
($XDG_DATA_HOME/kxcontrol/run-history.jsonl, the last 10,000 runs and uploads), oldest
first, one per line: the start, run or upload, the file (&quot;unsaved&quot; for a program never
saved), the steps, the passes, the duration, how it ended and the controller, separated by
tabs. Damaged lines are skipped and counted on standard error. Needs no controller. Exit
status 7 when the record cannot be read.</source>
        <translation>Gibt den Verlauf aus, den kxctl und das Fenster im Datenordner des Benutzers führen
($XDG_DATA_HOME/kxcontrol/run-history.jsonl, die letzten 10.000 Läufe und Übertragungen), den
ältesten zuerst, einen je Zeile: Beginn, Lauf oder Übertragung, die Datei (&quot;unsaved&quot; für ein
nie gespeichertes Programm), die Schritte, die Durchgänge, die Dauer, wie er endete und den
Controller, durch Tabulatoren getrennt. Beschädigte Zeilen werden übergangen und auf der
Standardfehlerausgabe gezählt. Braucht keinen Controller. Status 7, wenn der Verlauf nicht
gelesen werden kann.</translation>
    </message>
    <message>
        <source>The history as a JSON array of objects {&quot;start&quot;, &quot;kind&quot;, &quot;file&quot;, &quot;steps&quot;, &quot;step&quot;, &quot;passes&quot;, &quot;durationMs&quot;, &quot;end&quot;, &quot;controller&quot;, &quot;tool&quot;}.</source>
        <translation>Der Verlauf als JSON-Feld von Objekten {&quot;start&quot;, &quot;kind&quot;, &quot;file&quot;, &quot;steps&quot;, &quot;step&quot;, &quot;passes&quot;, &quot;durationMs&quot;, &quot;end&quot;, &quot;controller&quot;, &quot;tool&quot;}.</translation>
    </message>
    <message>
        <source>--device does not apply: the history holds every controller&apos;s runs</source>
        <translation>--device gilt hier nicht: der Verlauf enthält die Läufe aller Controller</translation>
    </message>
    <message>
        <source>cannot record the run in %1: %2</source>
        <translation>der Lauf kann nicht in %1 festgehalten werden: %2</translation>
    </message>
    <message>
        <source>cannot read the run history %1: %2</source>
        <translation>der Verlauf %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>1 damaged line of %1 skipped</source>
        <translation>1 beschädigte Zeile von %1 übergangen</translation>
    </message>
    <message>
        <source>%1 damaged lines of %2 skipped</source>
        <translation>%1 beschädigte Zeilen von %2 übergangen</translation>
    </message>
    <message>
        <source>the report could not be sent to the controller: %1</source>
        <translation>der Befehl konnte nicht an den Controller gesendet werden: %1</translation>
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
        <translation>Anfügen</translation>
    </message>
    <message>
        <source>Save Settinga as program step</source>
        <translation>Die Einstellungen als Schritt ans Programm anfügen</translation>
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
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Programm</translation>
    </message>
    <message>
        <source>The duration the scroll bar beside it sets</source>
        <translation>Die Dauer, die der Schieberegler daneben einstellt</translation>
    </message>
    <message>
        <source>From 1 to 45 seconds</source>
        <translation>Von 1 bis 45 Sekunden</translation>
    </message>
    <message>
        <source>Target frequency in Hz</source>
        <translation>Zielfrequenz in Hz</translation>
    </message>
    <message>
        <source>The frequency the scroll bar beside it sets</source>
        <translation>Die Frequenz, die der Schieberegler daneben einstellt</translation>
    </message>
    <message>
        <source>From 1 to 40 Hz</source>
        <translation>Von 1 bis 40 Hz</translation>
    </message>
    <message>
        <source>Maximum run time</source>
        <translation>Maximale Laufzeit</translation>
    </message>
    <message>
        <source>The run time the scroll bar beside it sets</source>
        <translation>Die Laufzeit, die der Schieberegler daneben einstellt</translation>
    </message>
    <message>
        <source>Maximum run time in minutes</source>
        <translation>Maximale Laufzeit in Minuten</translation>
    </message>
    <message>
        <source>From 10 to 60 minutes</source>
        <translation>Von 10 bis 60 Minuten</translation>
    </message>
    <message>
        <source>Controller status</source>
        <translation>Zustand des Controllers</translation>
    </message>
    <message>
        <source>Sa&amp;ve</source>
        <translation>S&amp;peichern</translation>
    </message>
    <message>
        <source>Save the program to the file it was opened from or saved to</source>
        <translation>Das Programm in die Datei speichern, aus der es geöffnet oder in die es zuletzt gespeichert wurde</translation>
    </message>
    <message>
        <source>&quot;%1&quot; already exists in &quot;%2&quot;.</source>
        <translation>„%1“ gibt es in „%2“ schon.</translation>
    </message>
    <message>
        <source>Replace it with the program?</source>
        <translation>Durch das Programm ersetzen?</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>A brain-wave band of the target frequency: %1 to %2 Hz on the Target Frequency scroll bar</source>
        <translation>Ein Gehirnwellenband der Zielfrequenz: %1 bis %2 Hz auf dem Schieberegler der Zielfrequenz</translation>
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
    <message>
        <source>%1 (in the temporary folder %2)</source>
        <translation>%1 (im temporären Ordner %2)</translation>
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
    <name>kx::ClientScroller</name>
    <message>
        <source>Scroll the window up and down</source>
        <translation>Das Fenster nach oben und unten rollen</translation>
    </message>
    <message>
        <source>Scroll the window left and right</source>
        <translation>Das Fenster nach links und rechts rollen</translation>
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
    <message>
        <source>Step %1 of %2, %3 to %4</source>
        <extracomment>%1 the step&apos;s number, %2 the program&apos;s steps, %3 and %4 the times it starts and ends.</extracomment>
        <translation>Schritt %1 von %2, %3 bis %4</translation>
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
    <name>kx::RunStatusBar</name>
    <message>
        <source>Progress of the run or upload</source>
        <translation>Fortschritt des Laufs oder der Übertragung</translation>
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
