// The program around its window: its names and version, its icon, its translations, and the
// window as the command line asks for it. main() does nothing but call these in turn.
#pragma once

#include <memory>

class MainForm;
class QIcon;
class QLocale;

namespace kx {

struct CommandLine;

// Names and version of the application; with a QGuiApplication also its icon. Needs the
// application object.
void setUpApplication();

// The package's icon, drawn from its SVG at the sizes desktops ask for.
QIcon applicationIcon();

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
