// Draws the program's pictures (logo, backgrounds, loader frames, small icons, placeholders) into a folder.
// Drawn in code so that the repository holds no binary artwork and every picture can be changed here.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

namespace {

// These accent and background colours are shared by the mark, the backgrounds, the loader dots and
// the no-signal slash.
const QColor kOrange(0xff, 0x7a, 0x1a);
const QColor kAmber(0xff, 0xb0, 0x20);
const QColor kInk(0x0e, 0x0e, 0x13);

// The canvas is transparent by default, so icons keep their alpha when saved as PNG; the pictures
// saved as JPEG pass an opaque fill.
QImage canvas(int w, int h, QColor fill = Qt::transparent)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

// The mark: a rounded play triangle inside a ring, orange to amber.
void drawMark(QPainter &p, const QRectF &box, qreal opacity = 1.0)
{
    p.save();
    p.setOpacity(opacity);
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, kOrange);
    g.setColorAt(1, kAmber);
    // The ring is 8% of the box width, and the ellipse is inset by half of it so the stroke stays
    // inside the box: a 110 px box gives an 8.8 px ring inset by 4.4.
    const qreal ring = box.width() * 0.08;
    p.setPen(QPen(QBrush(g), ring));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(box.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    QPainterPath play;
    // The triangle's centre sits 5% of the width right of the box centre; its left edge is at cx -
    // 0.6r and its tip at cx + r, with r = 26.4 for a 110 px box.
    const qreal cx = box.center().x() + box.width() * 0.05, cy = box.center().y(), r = box.width() * 0.24;
    play.moveTo(cx - r * 0.6, cy - r);
    play.lineTo(cx + r, cy);
    play.lineTo(cx - r * 0.6, cy + r);
    play.closeSubpath();
    // Round joins on the stroke round off the triangle's corners, and the fill uses the same
    // gradient as the stroke.
    p.setPen(QPen(QBrush(g), box.width() * 0.05, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QBrush(g));
    p.drawPath(play);
    p.restore();
}

QImage logo()
{
    QImage image = canvas(520, 140);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A 110 px mark placed at y 15 is centred in the 140 px height, and the text starts at x 140,
    // to its right.
    drawMark(p, QRectF(10, 15, 110, 110));
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(84);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(140, 0, 380, 140), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Mirelo"));
    return image;
}

QImage placeholderLogo()
{
    QImage image = canvas(300, 300);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The mark is centred in the 300 px square and drawn at 55% opacity.
    drawMark(p, QRectF(75, 75, 150, 150), 0.55);
    return image;
}

QImage background(bool plainBlack)
{
    QImage image = canvas(1280, 720, kInk);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient base(0, 0, 0, 720);
    base.setColorAt(0, plainBlack ? QColor(0x0b, 0x0b, 0x0d) : QColor(0x1a, 0x17, 0x1f));
    base.setColorAt(1, plainBlack ? QColor(0x03, 0x03, 0x04) : QColor(0x08, 0x08, 0x0c));
    p.fillRect(image.rect(), base);
    if (!plainBlack) {
        // Two soft glows in the accent colours.
        for (const auto &[centre, colour, radius] :
             {std::tuple{QPointF(1120, 80), kOrange, 620.0}, std::tuple{QPointF(120, 700), kAmber, 520.0}}) {
            // Each glow fades from alpha 46 at its centre to 0 at its radius, and is painted over
            // the whole image.
            QRadialGradient glow(centre, radius);
            QColor c = colour;
            c.setAlpha(46);
            glow.setColorAt(0, c);
            c.setAlpha(0);
            glow.setColorAt(1, c);
            p.fillRect(image.rect(), glow);
        }
    }
    return image;
}

QImage loaderFrame(int frame, int frames)
{
    QImage image = canvas(100, 100);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int dots = 8;
    for (int i = 0; i < dots; ++i) {
        const qreal angle = 2 * M_PI * i / dots;
        // The brightest dot walks around the ring.
        const int age = ((frame * dots / frames) - i + dots) % dots;
        QColor c = age == 0 ? kAmber : kOrange;
        // Opacity falls by 0.11 per step of age, from 1.0 at the head to 0.23 at age 7.
        c.setAlphaF(1.0 - age * 0.11);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        const qreal r = age == 0 ? 9 : 7;
        // The dots sit on a ring of radius 34 around (50, 50); the largest reaches 50 + 34 + 9 =
        // 93, inside the 100 px frame.
        p.drawEllipse(QPointF(50 + 34 * std::cos(angle), 50 + 34 * std::sin(angle)), r, r);
    }
    return image;
}

QImage chevron(bool right)
{
    QImage image = canvas(30, 60);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPolygonF line;
    if (right)
        line << QPointF(7, 8) << QPointF(23, 30) << QPointF(7, 52);
    else
        line << QPointF(23, 8) << QPointF(7, 30) << QPointF(23, 52);
    p.drawPolyline(line);
    return image;
}

// Leaves full screen: four corners pointing inwards.
QImage backIcon()
{
    QImage image = canvas(50, 50);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const auto &[x, y, dx, dy] : {std::tuple{18, 18, -1, -1}, std::tuple{32, 18, 1, -1}, std::tuple{18, 32, -1, 1},
                                       std::tuple{32, 32, 1, 1}}) {
        QPolygonF corner;
        // Each tuple is a corner's vertex and the direction its arms go: the first draws (6,18),
        // (18,18), (18,6).
        corner << QPointF(x + dx * 12, y) << QPointF(x, y) << QPointF(x, y + dy * 12);
        p.drawPolyline(corner);
    }
    return image;
}

QImage clockIcon()
{
    QImage image = canvas(40, 40);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3));
    p.drawEllipse(QRectF(3, 3, 34, 34));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 20), QPointF(20, 10));
    p.drawLine(QPointF(20, 20), QPointF(27, 24));
    return image;
}

QImage defaultCover()
{
    QImage image = canvas(300, 400, QColor(0x26, 0x26, 0x2c));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 400);
    g.setColorAt(0, QColor(0x30, 0x2d, 0x33));
    g.setColorAt(1, QColor(0x1a, 0x1a, 0x1f));
    p.fillRect(image.rect(), g);
    // The 100 px mark is placed so its centre is at (150, 200), the middle of the 300 by 400
    // cover.
    drawMark(p, QRectF(100, 150, 100, 100), 0.5);
    return image;
}

QImage noSignal()
{
    QImage image = canvas(1280, 720, QColor(0x10, 0x10, 0x14));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Faint static.
    quint32 seed = 12345;
    for (int y = 0; y < 720; y += 4)
        for (int x = 0; x < 1280; x += 4) {
            // A fixed seed makes this linear congruential sequence, and so the static, the same on
            // every run.
            seed = seed * 1664525u + 1013904223u;
            // The top five bits give 0 to 31, so each 4 px cell is a grey from 16 to 47 with a
            // slightly higher blue.
            const int v = 16 + int(seed >> 27);
            p.fillRect(x, y, 4, 4, QColor(v, v, v + 2));
        }
    // A screen with a slash through it.
    p.setPen(QPen(QColor(0xd8, 0xd8, 0xdc), 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(540, 270, 200, 140), 14, 14);
    // This draws a short stand below the screen outline.
    p.drawLine(QPointF(600, 440), QPointF(680, 440));
    p.setPen(QPen(kOrange, 12, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(520, 250), QPointF(760, 450));
    return image;
}

// A null format lets Qt choose the format from the file suffix; on failure the path is reported
// and false is returned.
bool save(const QImage &image, const QString &path, const char *format = nullptr, int quality = -1)
{
    if (image.save(path, format, quality))
        return true;
    std::fprintf(stderr, "make-images: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // QGuiApplication is needed for fonts and text drawing, and it removes Qt's own options from
    // argc and argv before the count is checked.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: mirelo-make-images IMAGE_DIR LOADER_FRAME_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QDir frames(QString::fromLocal8Bit(argv[2]));
    // Both folders and their parents are created; if creation fails, the later saves fail and
    // report it.
    QDir().mkpath(out.path());
    QDir().mkpath(frames.path());

    // The && chain stops at the first failed save, so the later pictures and all the loader frames
    // are skipped and the exit code is 1.
    bool ok = save(logo(), out.filePath("logo.png")) && save(placeholderLogo(), out.filePath("logo1.png")) &&
              save(background(false), out.filePath("background.png")) &&
              save(background(true), out.filePath("bg_black.jpg"), "JPG", 92) &&
              save(chevron(false), out.filePath("arrow-left.png")) &&
              save(chevron(true), out.filePath("arrow-right.png")) && save(backIcon(), out.filePath("back_icon.png")) &&
              save(clockIcon(), out.filePath("clock.png")) && save(defaultCover(), out.filePath("default_img.png")) &&
              save(noSignal(), out.filePath("no_signal.jpg"), "JPG", 90);
    const int count = 16;
    for (int i = 0; ok && i < count; ++i)
        ok = save(loaderFrame(i, count), frames.filePath(QStringLiteral("frame-%1.png").arg(i, 2, 10, QLatin1Char('0'))));
    return ok ? 0 : 1;
}
