// Draws the application icon's PNG sizes from its SVG at build time (no picture is kept in the repository).
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fputs("usage: mirelo-render-icon SVG OUTPUT_DIR SIZE...\n", stderr);
        return 2;
    }
    for (int i = 3; i < argc; ++i) {
        const int size = QString::fromLocal8Bit(argv[i]).toInt();
        QImageReader reader(QString::fromLocal8Bit(argv[1]), "svg");
        reader.setScaledSize(QSize(size, size));
        const QImage image = reader.read();
        const QString out = QStringLiteral("%1/mirelo-%2.png").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        if (image.isNull() || !image.save(out, "PNG")) {
            std::fprintf(stderr, "mirelo-render-icon: cannot draw %s at %d: %s\n", argv[1], size,
                         qPrintable(reader.errorString()));
            return 1;
        }
    }
    return 0;
}
