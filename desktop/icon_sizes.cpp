// Draws the program's 32 x 32 icon in the sizes a desktop asks for: larger
// pictures made by enlarging its pixels, and a scalable picture that draws
// each pixel as a square, so every size shows the same design.
//
//   rowsmith_icon_sizes ICON.xpm OUTDIR SIZE...
//
// writes OUTDIR/<SIZE>x<SIZE>/apps/rowsmith.png for each SIZE and
// OUTDIR/scalable/apps/rowsmith.svg.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTextStream>

#include <cstdio>
#include <span>
#include <string_view>

namespace {

constexpr std::string_view kName = "rowsmith";

bool Fail(const QString& message) {
    std::fprintf(stderr, "rowsmith_icon_sizes: %s\n", message.toLocal8Bit().constData());
    return false;
}

// Whole multiples keep every pixel a square of one colour; other sizes are
// scaled smoothly from the next whole multiple above them.
QImage Enlarged(const QImage& icon, int size) {
    const int factor = (size + icon.width() - 1) / icon.width();
    const QImage blocks = icon.scaled(icon.width() * factor, icon.height() * factor,
                                      Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (blocks.width() == size)
        return blocks;
    return blocks.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// One rectangle for each run of like pixels in a row; transparent ones are
// left out.
QString Scalable(const QImage& icon) {
    QString svg;
    QTextStream out(&svg);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << icon.width() << "\" height=\""
        << icon.height() << "\" viewBox=\"0 0 " << icon.width() << ' ' << icon.height()
        << "\" shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < icon.height(); ++y) {
        int x = 0;
        while (x < icon.width()) {
            const QRgb colour = icon.pixel(x, y);
            int end = x + 1;
            while (end < icon.width() && icon.pixel(end, y) == colour)
                ++end;
            if (qAlpha(colour) != 0) {
                out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x
                    << "\" height=\"1\" fill=\"" << QColor(colour).name() << "\"/>\n";
            }
            x = end;
        }
    }
    out << "</svg>\n";
    return svg;
}

bool Write(const QString& folder, const QString& file, auto&& save) {
    if (!QDir().mkpath(folder))
        return Fail("cannot make " + folder);
    if (!save(folder + '/' + file))
        return Fail("cannot write " + folder + '/' + file);
    return true;
}

bool Run(std::span<char*> args) {
    if (args.size() < 3)
        return Fail("usage: rowsmith_icon_sizes ICON.xpm OUTDIR SIZE...");
    QImage icon;
    if (!icon.load(QString::fromLocal8Bit(args[0])))
        return Fail(QString("cannot read ") + args[0]);
    icon = icon.convertToFormat(QImage::Format_ARGB32);
    const QString outDir = QString::fromLocal8Bit(args[1]);
    const QString png = QString::fromLatin1(kName.data(), kName.size()) + ".png";
    const QString svg = QString::fromLatin1(kName.data(), kName.size()) + ".svg";

    for (const char* arg : args.subspan(2)) {
        const int size = QString::fromLatin1(arg).toInt();
        if (size < icon.width())
            return Fail(QString("not a size at least as large as the icon: ") + arg);
        const QString folder = QString("%1/%2x%2/apps").arg(outDir).arg(size);
        if (!Write(folder, png,
                   [&](const QString& path) { return Enlarged(icon, size).save(path, "PNG"); }))
            return false;
    }
    return Write(outDir + "/scalable/apps", svg, [&](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(Scalable(icon).toUtf8()) >= 0 && file.flush();
    });
}

} // namespace

int main(int argc, char** argv) {
    return Run(std::span<char*>(argv + 1, argv + argc)) ? 0 : 1;
}
