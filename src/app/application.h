// The program around its window: its names and version, its icon, its translations, and the
// window as the command line asks for it. main() does nothing but call these in turn.
#pragma once

#include <memory>

class MainForm;
class QIcon;
class QLocale;

namespace kx {

struct CommandLine;

// How the window is drawn on the display, set before the application object connects to it.
// On X, Qt puts the window's pixels through shared memory by default, and then, before it draws
// over a part of the window it has sent before, waits for the X server's answer to a request of
// its own: once a second while a step is counted down, a wake-up and a round trip for the few
// pixels of the status bar's text. Through the connection itself, the pixels go to the server
// with the drawing and nothing is waited for; what the screen shows is the same. An operator's
// own QT_XCB_NO_MITSHM is left as it is. Returns whether the setting was made here; pass that to
// finishDisplaySetUp() once the application object is made, which takes it away again, so that
// programs started from this one do not inherit it. On Windows, which has no X, it does nothing.
bool prepareDisplaySetUp();
void finishDisplaySetUp(bool madeHere);

// Names and version of the application; with a QGuiApplication also its icon. Needs the
// application object.
void setUpApplication();

// The package's icon, drawn from its SVG at the sizes desktops ask for, the first time
// anything asks for it: start-up does not wait for a picture that may never be shown.
QIcon applicationIcon();

// The same icon drawn at once, at every size; and how many times it has been drawn so.
QIcon renderApplicationIcon();
int applicationIconRenderings();

// Installs the translation of the program's texts for locale, and Qt's own translation where
// the system has it, in place of any installed by an earlier call. Returns true when the
// program has a translation for the locale; without one its texts stay English.
bool installTranslations(const QLocale &locale);

// The window. With --simulate it runs on the built-in emulated controller, plugged in before
// the window starts, whose steps take their seconds in real time; otherwise the device layer
// uses the real USB controller. A program file on the command line is opened as Open does, once
// the event loop runs.
std::unique_ptr<MainForm> startWindow(const CommandLine &commandLine);

} // namespace kx
