#include "window/style_pictures.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace kx {

namespace {

// An icon made the first time it is asked for a picture, its sizes or whether it is there;
// every answer is then the made icon's.
class MadeOnFirstUse : public QIconEngine {
public:
    explicit MadeOnFirstUse(std::function<QIcon()> make) : m_make(std::move(make)) {}

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return made().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // QIcon asks for the size in device pixels; the made icon is asked as QIcon was.
        return made().pixmap(size / scale, scale, mode, state);
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
               QIcon::State state) override {
        const QPaintDevice *device = painter->device();
        const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return made().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return made().availableSizes(mode, state);
    }
    bool isNull() override { return made().isNull(); }
    QString key() const override { return QStringLiteral("kxcontrol-made-on-first-use"); }
    QIconEngine *clone() const override { return new MadeOnFirstUse(*this); }

private:
    const QIcon &made() {
        if (!m_made)
            m_made = m_make();
        return *m_made;
    }

    std::function<QIcon()> m_make;
    std::optional<QIcon> m_made;
};

// What QPixmap's reading of a file writes for a number in its cache key: each byte from the
// lowest, its low hex digit first.
template <typename T> QString keyDigits(T value) {
    static constexpr char Digits[] = "0123456789abcdef";
    QString text;
    const auto *bytes = reinterpret_cast<const unsigned char *>(&value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        text += QLatin1Char(Digits[bytes[i] & 0xf]);
        text += QLatin1Char(Digits[bytes[i] >> 4]);
    }
    return text;
}

} // namespace

DeferredIconStyle::DeferredIconStyle(QStyle *base) : QProxyStyle(base) {}

QIcon DeferredIconStyle::standardIcon(StandardPixmap icon, const QStyleOption *option,
                                      const QWidget *widget) const {
    if ((icon != SP_ToolBarHorizontalExtensionButton &&
         icon != SP_ToolBarVerticalExtensionButton) ||
        option)
        return QProxyStyle::standardIcon(icon, option, widget);
    // The style reads the widget's direction (or the application's) when the icon is made.
    const QPointer<QWidget> asking(const_cast<QWidget *>(widget));
    const QPointer<QStyle> base(baseStyle());
    return QIcon(new MadeOnFirstUse([icon, asking, base] {
        return base ? base->standardIcon(icon, nullptr, asking.data()) : QIcon();
    }));
}

void deferStyleIcons() {
    QStyle *style = QApplication::style();
    if (!style || dynamic_cast<DeferredIconStyle *>(style) ||
        style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        return;
    QApplication::setStyle(new DeferredIconStyle(style));
}

bool cacheFramePicture() {
    const QString path =
        QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    // The key QPixmap::load gives a file: its path, time and size, and the kind of pixmap.
    constexpr unsigned PixmapType = 0;
    const QString key = QLatin1String("qt_pixmap") + info.absoluteFilePath() +
                        keyDigits(static_cast<uint>(info.lastModified().toSecsSinceEpoch())) +
                        keyDigits(static_cast<quint64>(info.size())) + keyDigits(PixmapType);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return true;
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    return !image.isNull() && QPixmapCache::insert(key, QPixmap::fromImage(image));
}

} // namespace kx
