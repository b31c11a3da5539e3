// Pictures the style reads from Qt's resources as the window is made and first drawn, read
// without Qt's image-format plugins. To read a file, Qt's image reader first offers it to every
// image-format plugin, loading each (GIF, ICO, JPEG and SVG on Debian, with their libraries),
// and only then takes its own PNG reader. As the window starts, the style reads two such
// pictures: the icon of the menu bar's extension button, made with the menu bar and shown only
// when the menus do not fit, and the picture Fusion stretches over a group box's frame.
#pragma once

#include <QIcon>
#include <QProxyStyle>

namespace kx {

// The application's style with one answer deferred: the icon of a tool bar's or menu bar's
// extension button is the style's own, read the first time it is drawn or asked about.
// Everything else is the style's, answered and drawn by it.
class DeferredIconStyle : public QProxyStyle {
public:
    explicit DeferredIconStyle(QStyle *base);
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};

// Wraps the application's style in a DeferredIconStyle where it is Fusion (the style of the
// bare desktops and of GNOME's). Another style is left as it is. A second call changes nothing.
void deferStyleIcons();

// Puts the picture Fusion draws a group box's frame with into Qt's pixmap cache, read with
// Qt's PNG reader alone, under the key QPixmap's own reading gives it: Fusion finds it there
// and reads nothing. Returns whether the cache holds it under that key.
bool cacheFramePicture();

} // namespace kx
