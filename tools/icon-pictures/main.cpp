// Draws the program's icon from its SVG with Qt SVG at each of the sizes given, as the build's
// step before the program is linked, and writes the pictures to one file: for each size, its
// side as a 32-bit number and then its pixels, premultiplied ARGB32 rows as QImage holds them.
// The program builds its icon from that file and so does not load Qt SVG.
//
// usage: kx-icon-pictures SVG OUTPUT SIZE...
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdint>
#include <cstdio>

int main(int argc, char *argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s SVG OUTPUT SIZE...\n", argv[0]);
        return 2;
    }
    // Nothing is shown: the offscreen platform, whatever the build's environment has.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QSvgRenderer svg(arguments.at(1));
    if (!svg.isValid()) {
        std::fprintf(stderr, "%s: cannot read the SVG %s\n", argv[0], argv[1]);
        return 1;
    }
    QByteArray out;
    for (qsizetype i = 3; i < arguments.size(); ++i) {
        bool ok = false;
        const int size = arguments.at(i).toInt(&ok);
        if (!ok || size <= 0 || size > 1024) {
            std::fprintf(stderr, "%s: not a size: %s\n", argv[0], argv[i]);
            return 2;
        }
        // Drawn as the program drew it from the SVG before: the whole picture at this size.
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter);
        painter.end();
        const auto side = static_cast<std::uint32_t>(size);
        out.append(reinterpret_cast<const char *>(&side), sizeof side);
        for (int y = 0; y < size; ++y)
            out.append(reinterpret_cast<const char *>(image.constScanLine(y)), qsizetype(size) * 4);
    }
    QFile file(arguments.at(2));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out) != out.size() ||
        !file.flush()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
