#include "application.h"

#include "app/command_line.h"
#include "device/emulated_transport.h"
#include "device/hidlink.h"
#include "window/mainform.h"
#include "window/style_pictures.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QTranslator>

#include <cstdint>
#include <cstring>
#include <optional>

namespace kx {

namespace {

// The simulated controller takes a step's seconds as they are.
constexpr double RealTime = 1.0;

// Translators installed by the last installTranslations, owned by the application.
QTranslator *programTranslator = nullptr;
QTranslator *qtTranslator = nullptr;

#ifdef KX_ICON_PNG
// The sizes the icon was drawn at, each from the SVG (CMakeLists.txt, KX_ICON_SIZES).
constexpr int IconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
#endif
int iconRenderings = 0;

// The icon as renderApplicationIcon draws it, drawn the first time it is asked for a picture,
// its sizes or whether it is there: a platform without window icons (offscreen, Wayland) never
// asks, and X asks as the first window is made. Every answer is the drawn icon's.
class DeferredIconEngine : public QIconEngine {
public:
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        // At a ratio of 1 QIcon hands the request to its engine as it is.
        return drawn().pixmap(size, 1.0, mode, state);
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
               QIcon::State state) override {
        const QPaintDevice *device = painter->device();
        const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        // The drawn icon hands out its best size scaled down to fit: the same size.
        return pixmap(size, mode, state).size();
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return drawn().availableSizes(mode, state);
    }
    QString key() const override { return QStringLiteral("kxcontrol-deferred"); }
    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }
    void virtual_hook(int id, void *data) override {
        if (id == QIconEngine::IsNullHook)
            *static_cast<bool *>(data) = drawn().isNull();
        else
            QIconEngine::virtual_hook(id, data);
    }

private:
    const QIcon &drawn() {
        if (!m_drawn)
            m_drawn = renderApplicationIcon();
        return *m_drawn;
    }

    std::optional<QIcon> m_drawn;
};

void drop(QTranslator *&translator) {
    if (!translator)
        return;
    QCoreApplication::removeTranslator(translator);
    delete translator;
    translator = nullptr;
}

} // namespace

bool prepareDisplaySetUp() {
#ifdef Q_OS_WIN
    return false; // no X display there
#else
    if (qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        return false;
    return qputenv("QT_XCB_NO_MITSHM", "1");
#endif
}

void finishDisplaySetUp(bool madeHere) {
    if (madeHere)
        qunsetenv("QT_XCB_NO_MITSHM");
}

void setUpApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("kxcontrol"));
    QCoreApplication::setOrganizationName(QStringLiteral("kxcontrol"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KX_VERSION));
    // The style's pictures that the window does not show at start are read when first drawn.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        deferStyleIcons();
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Lets desktops match the window to its menu entry and icon.
        QGuiApplication::setDesktopFileName(QStringLiteral("org.kxcontrol.kxcontrol"));
        // Set on the application, every window of the program carries it (_NET_WM_ICON on X11).
        QGuiApplication::setWindowIcon(applicationIcon());
    }
}

QIcon renderApplicationIcon() {
#ifdef KX_ICON_PNG
    // Built without Qt SVG (Windows): the same sizes, drawn from the SVG when the program was
    // built.
    QIcon icon;
    ++iconRenderings;
    for (int size : IconSizes) {
        const QPixmap pixmap(QStringLiteral(":/kxcontrol/kxcontrol-%1.png").arg(size));
        if (!pixmap.isNull())
            icon.addPixmap(pixmap);
    }
    return icon;
#else
    // Drawn from the SVG by Qt SVG when the program was built (tools/icon-pictures), once at
    // each size, so that no size is a scaled copy of another; the program itself does not load
    // Qt SVG.
    QFile file(QStringLiteral(":/kxcontrol/kxcontrol-icon.argb32"));
    QIcon icon;
    if (!file.open(QIODevice::ReadOnly))
        return icon;
    const QByteArray pictures = file.readAll();
    QList<QImage> images;
    for (qsizetype at = 0; at < pictures.size();) {
        std::uint32_t side = 0;
        if (pictures.size() - at < qsizetype(sizeof side))
            return icon;
        std::memcpy(&side, pictures.constData() + at, sizeof side);
        at += sizeof side;
        const qsizetype bytes = qsizetype(side) * side * 4;
        if (side == 0 || side > 1024 || pictures.size() - at < bytes)
            return icon;
        const int width = static_cast<int>(side);
        QImage image(width, width, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < width; ++y)
            std::memcpy(image.scanLine(y), pictures.constData() + at + qsizetype(y) * side * 4,
                        std::size_t(side) * 4);
        at += bytes;
        images << image;
    }
    ++iconRenderings;
    for (const QImage &image : images)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
#endif
}

int applicationIconRenderings() {
    return iconRenderings;
}

QIcon applicationIcon() {
    return QIcon(new DeferredIconEngine);
}

bool installTranslations(const QLocale &locale) {
    drop(programTranslator);
    drop(qtTranslator);
    auto *program = new QTranslator(QCoreApplication::instance());
    const bool found = program->load(locale, QStringLiteral("kxcontrol"), QStringLiteral("_"),
                                     QStringLiteral(":/i18n"));
    if (found && QCoreApplication::installTranslator(program))
        programTranslator = program;
    else
        delete program;
    // Qt's own texts (the file dialog's buttons, for one) come from Qt's translations, which
    // Debian ships in qt6-translations-l10n; without them they stay English.
    auto *qt = new QTranslator(QCoreApplication::instance());
    if (found &&
        qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(qt))
        qtTranslator = qt;
    else
        delete qt;
    return programTranslator != nullptr;
}

std::unique_ptr<MainForm> startWindow(const CommandLine &commandLine) {
    if (commandLine.simulate) {
        auto transport = std::make_unique<EmulatedTransport>(RealTime);
        transport->plug(static_cast<quint16>(HidLink::DeviceVendorID),
                        static_cast<quint16>(HidLink::DeviceProductID));
        HidLink::installTransport(std::move(transport));
    }
    auto window = std::make_unique<MainForm>();
    if (commandLine.simulate)
        window->setSimulated(true);
    // The file of the command line is opened once the event loop runs: the window is on the
    // screen by then, and a message about the file stands over it. No controller is needed.
    if (!commandLine.file.isEmpty()) {
        MainForm *w = window.get();
        QMetaObject::invokeMethod(
            w, [w, file = commandLine.file] { w->openProgramFile(file); }, Qt::QueuedConnection);
    }
    return window;
}

} // namespace kx
