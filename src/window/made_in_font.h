// Qt's text controls (a QPlainTextEdit's, a QLineEdit's, a rich-text QLabel's) first lay out an
// empty text of their own in the application's font as they are made, before they take their
// widget's font. The window shows nothing in the application's font, which would be loaded for
// that alone: its family resolved (for a desktop alias such as "Sans Serif" fontconfig sorts
// every font) and a font engine made, about 6 million instructions of the window's start.
#pragma once

#include <QFont>
#include <QGuiApplication>

namespace kx {

// Returns what make() makes, made while the application's font is font (the one the control
// will show); the application's font is put back at once. Nothing make() calls may make a
// window: a window made meanwhile would keep font.
template <typename Make> auto madeInFont(const QFont &font, Make make) {
    struct Restore {
        QFont application = QGuiApplication::font();
        ~Restore() { QGuiApplication::setFont(application); }
    } restore;
    QGuiApplication::setFont(font);
    return make();
}

} // namespace kx
