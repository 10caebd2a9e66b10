// Draws every picture of the resource bundle into the resources folder, writes the
// resource list resources.qrc beside them and a contact sheet for a look at the result.
// Usage: resgen <resources folder> <sheet.png>

#include "IcoWriter.h"
#include "IconPainter.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace
{

// Also the order of the images inside the icon file, largest first.
const QList<int> AppIconSizes = {48, 32, 24, 16};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure leaves
    // an existing file as it was.
    QSaveFile file(path);
    // The order counts: commit is reached only after a full write, and a short write is a failure
    // too.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "resgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool writePng(const QString &path, const QImage &image)
{
    QSaveFile file(path);
    // The format is named because a device, unlike a path, offers no extension to choose it by.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        std::fprintf(stderr, "resgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The alias is the path the code uses: icons without their extension, images with it.
QString alias(const QString &path)
{
    // The extra 1 is the dot: "icons/menu_open16.png" loses four characters and becomes
    // "icons/menu_open16".
    return path.startsWith(QLatin1String("icons/")) ? path.chopped(QFileInfo(path).suffix().size() + 1)
                                                    : path;
}

QByteArray qrcText(const QStringList &paths)
{
    QString text;
    QTextStream out(&text);
    out << "<!-- Written by tools/make-resources.sh; edit the drawings there. -->\n";
    out << "<RCC>\n    <qresource prefix=\"/\">\n";
    for (const QString &path : paths)
        out << "        <file alias=\"" << alias(path) << "\">" << path << "</file>\n";
    out << "    </qresource>\n</RCC>\n";
    // The stream is still alive here, so its output is flushed before the string is read.
    out.flush();
    return text.toUtf8();
}

void drawChecker(QPainter &p, const QRect &r)
{
    const int cell = 4;
    // Cells are counted from the corner of r, so the pattern starts alike wherever r lies; the
    // intersection keeps the last cells from spilling over its edge.
    for (int y = r.top(); y < r.bottom(); y += cell)
        for (int x = r.left(); x < r.right(); x += cell)
            p.fillRect(QRect(x, y, cell, cell).intersected(r),
                       ((x - r.left()) / cell + (y - r.top()) / cell) % 2 ? QColor(0xe4, 0xe4, 0xe4)
                                                                          : Qt::white);
}

// Every picture read back from the written files: small ones at 1x and 3x, large ones scaled down.
QImage contactSheet(const QString &folder, const QStringList &paths)
{
    const int cellW = 190, cellH = 96, columns = 6;
    // Rounds up, so a partly filled last row still gets its space: 54 paths give 9 rows.
    const int rows = (paths.size() + columns - 1) / columns;
    QImage sheet(columns * cellW, rows * cellH, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    p.setFont(QFont(QStringLiteral("Liberation Sans"), 7));
    for (int i = 0; i < paths.size(); ++i) {
        const QPoint origin((i % columns) * cellW, (i / columns) * cellH);
        // An unreadable file gives a null image of size 0 x 0, and its cell then shows just the
        // caption.
        QImage picture(QDir(folder).filePath(paths.at(i)));
        if (picture.width() > 48)
            picture = picture.scaled(120, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Decided after the scaling above. A 24-pixel picture at 3x takes 72 pixels, which leaves
        // room for the caption in a cell of 96.
        const bool small = picture.width() <= 24;
        const QRect big(origin + QPoint(4, 4), small ? picture.size() * 3 : picture.size());
        drawChecker(p, big);
        p.drawImage(big, picture);
        if (small) {
            const QRect actual(big.topRight() + QPoint(6, 0), picture.size());
            drawChecker(p, actual);
            p.drawImage(actual, picture);
        }
        p.setPen(Qt::black);
        p.drawText(origin + QPoint(4, cellH - 6), alias(paths.at(i)));
    }
    return sheet;
}

} // namespace

int main(int argc, char *argv[])
{
    // Must exist before any text is painted, as Qt's fonts depend on it. It also removes Qt's own
    // options from argc, hence the check afterwards.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: resgen <resources folder> <sheet.png>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Creates missing parent folders as well; QSaveFile would not create them.
    folder.mkpath(QStringLiteral("icons"));
    folder.mkpath(QStringLiteral("images"));

    QStringList paths;
    QList<QImage> appIcons;
    for (int size : AppIconSizes)
        appIcons.append(IconPainter::appIcon(size));
    paths.append(QStringLiteral("icons/app_icon.ico"));
    bool ok = writeFile(folder.filePath(paths.last()), IcoWriter::icoBytes(appIcons));

    for (const IconPainter::Picture &picture : IconPainter::pictures()) {
        paths.append(picture.path);
        // The write stands before && ok, so the remaining pictures are still written after a
        // failure, while ok stays false.
        ok = writePng(folder.filePath(picture.path), IconPainter::render(picture)) && ok;
    }
    ok = writeFile(folder.filePath(QStringLiteral("resources.qrc")), qrcText(paths)) && ok;
    // Comes last because the sheet reads the finished files back from the folder.
    ok = writePng(QString::fromLocal8Bit(argv[2]), contactSheet(folder.path(), paths)) && ok;
    return ok ? 0 : 1;
}
