/*
 * Compares the pictures compiled into the program with one table of resource paths and pixel
 * sizes, and then inspects single pixels for the colours and transparency the display relies on.
 * The table serves three tests: each entry must load, the bundle must hold nothing more, and paths
 * written in the sources must be in it. Registration has to come before the first lookup of a
 * resource path. The last test shows the real About box and follows it until it is deleted.
 */
#include <QtTest>

#include "app/About.h"
#include "app/ResourceBundle.h"

#include <QColor>
#include <QDirIterator>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QRegularExpression>

namespace
{

// Every picture of the bundle and its size in pixels.
const QMap<QString, QSize> &bundle()
{
    // Built on the first call and shared from then on. QMap keeps its keys sorted, which
    // bundleHoldsNothingElse() needs when it compares them with a sorted list.
    static const QMap<QString, QSize> table = [] {
        QMap<QString, QSize> t;
        const QSize icon(16, 16);
        // These paths have no file ending, so the image reader has to recognise the format from
        // the content.
        for (const char *name : {"menu_open16",
                                 "menu_addtrace16",
                                 "menu_save16",
                                 "menu_print16",
                                 "menu_printpreview16",
                                 "menu_previousfile16",
                                 "menu_nextflie16",
                                 "menu_deviceconnectedblack16",
                                 "menu_deviceconnectedgreen16",
                                 "menu_startmeasurement16",
                                 "menu_startautomeasurement16",
                                 "menu_stopmeasurement16",
                                 "menu_checkactivefiber16",
                                 "menu_showparameters16",
                                 "menu_zoominx16",
                                 "menu_zoomoutx16",
                                 "menu_zoominy16",
                                 "menu_zoomouty16",
                                 "menu_areazoom16",
                                 "menu_areazoomchecked16",
                                 "menu_cancelzoom16",
                                 "menu_showtable16",
                                 "menu_filtr16",
                                 "menu_tzklog16",
                                 "good_quality",
                                 "bad_quality",
                                 "show_map",
                                 "hide_map",
                                 "close_trace",
                                 "ethernet",
                                 "ethernet_detected",
                                 "refresh",
                                 "info",
                                 "first_page",
                                 "previous_page",
                                 "next_page",
                                 "last_page",
                                 "question"})
            t.insert(QStringLiteral(":/icons/%1").arg(QLatin1String(name)), icon);
        // This is the size of the first image in the icon file, the one a plain read returns.
        // programIconHoldsFourSizes() checks the others.
        t.insert(QStringLiteral(":/icons/app_icon"), QSize(48, 48));
        t.insert(QStringLiteral(":/images/logo.png"), QSize(800, 136));
        t.insert(QStringLiteral(":/images/mxlogo.png"), QSize(117, 20));
        t.insert(QStringLiteral(":/images/add_operator.png"), QSize(16, 12));
        t.insert(QStringLiteral(":/images/edit.png"), QSize(16, 16));
        t.insert(QStringLiteral(":/images/delete.png"), QSize(16, 16));
        for (int i = 1; i <= 4; ++i)
            t.insert(QStringLiteral(":/images/ev0%1.png").arg(i), QSize(24, 24));
        for (const char *name : {"a", "b", "1", "2", "3", "4"})
            t.insert(QStringLiteral(":/images/cursor_%1.png").arg(QLatin1String(name)), QSize(256, 256));
        return t;
    }();
    return table;
}

QString sourceRoot()
{
    // From the build rather than __FILE__, which a compiler cache may make relative to the build folder.
    return QStringLiteral(OVIX_SOURCE_DIR);
}

// Every ":/icons/..." and ":/images/..." that the program's sources and forms name.
QSet<QString> pathsNamedInSources()
{
    // The percent sign belongs to the allowed characters so that a template such as ev0%1.png is
    // found whole. The ending is optional because the icon paths have none. A name with a hyphen
    // would be cut off at the hyphen.
    static const QRegularExpression path(QStringLiteral(":/(icons|images)/[A-Za-z0-9_%]+(\\.[A-Za-z]+)?"));
    QSet<QString> found;
    // Subfolders are scanned too, but a new top-level source folder must be added here, or its
    // paths go unchecked.
    for (const char *folder : {"app", "document", "windows", "instrument", "printing", "platform", "forms"}) {
        QDirIterator it(QDir(sourceRoot()).filePath(QLatin1String(folder)),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // An unreadable file is passed over silently. The caller notices a scan that found
            // nothing by asking for a path that must be there.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            auto matches = path.globalMatch(QString::fromUtf8(file.readAll()));
            while (matches.hasNext())
                found.insert(matches.next().captured(0));
        }
    }
    return found;
}

} // namespace

class TestResourceBundle : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the test functions, so resource paths resolve in all of them.
    void initTestCase() { ResourceBundle::registerAll(); }

    void everyPictureLoadsAtItsSize()
    {
        for (auto it = bundle().cbegin(); it != bundle().cend(); ++it) {
            // A reader is used instead of loading a QImage directly because it can say why a
            // picture failed.
            QImageReader reader(it.key());
            const QImage image = reader.read();
            QVERIFY2(!image.isNull(), qPrintable(it.key() + QStringLiteral(": ") + reader.errorString()));
            QVERIFY2(image.size() == it.value(), qPrintable(it.key()));
        }
    }

    void bundleHoldsNothingElse()
    {
        // Only files lying directly in the two folders are listed; one in a deeper folder would
        // not show up here.
        QStringList stored;
        for (const char *folder : {":/icons", ":/images"}) {
            for (const QString &name : QDir(QLatin1String(folder)).entryList(QDir::Files))
                stored.append(QStringLiteral("%1/%2").arg(QLatin1String(folder), name));
        }
        // Both sides need the same order for the comparison, and sort() compares strings
        // case-sensitively, just as the map does. A picture added to the bundle without a table
        // entry fails here.
        stored.sort();
        QCOMPARE(stored, bundle().keys());
    }

    void pathsInTheSourcesExistAtTheirSizes()
    {
        const QSet<QString> named = pathsNamedInSources();
        // Without this check an empty scan, for instance from a wrong source folder, would let the
        // loop below pass with nothing tested.
        QVERIFY2(named.contains(QStringLiteral(":/icons/app_icon")),
                 "the scan found none of the forms' paths");
        for (const QString &path : named) {
            // A path built from a number ("ev0%1.png") names every picture it can expand to.
            QStringList expanded{path};
            if (path.contains(QLatin1String("%1"))) {
                expanded.clear();
                // For ev0%1.png the digits 1 to 4 are in the table, so four paths are checked and
                // the other six digits are ignored. Only digits are tried: a template
                // cursor_%1.png would expand to 1 to 4 but not to a and b.
                for (int digit = 0; digit <= 9; ++digit) {
                    if (bundle().contains(path.arg(digit)))
                        expanded.append(path.arg(digit));
                }
                QVERIFY2(!expanded.isEmpty(), qPrintable(path + QStringLiteral(" expands to no picture")));
            }
            for (const QString &one : expanded) {
                QVERIFY2(bundle().contains(one), qPrintable(one + QStringLiteral(" is not in the bundle")));
                QCOMPARE(QImage(one).size(), bundle().value(one));
            }
        }
    }

    void programIconHoldsFourSizes()
    {
        QImageReader reader(QStringLiteral(":/icons/app_icon"));
        QList<QSize> sizes;
        // The first image is read before any jump, and the loop ends when there is no further
        // image. The expected list also fixes the order, largest first, on which the 48 by 48
        // entry in the table depends.
        do {
            sizes.append(reader.read().size());
        } while (reader.jumpToNextImage());
        QCOMPARE(sizes, (QList<QSize>{{48, 48}, {32, 32}, {24, 24}, {16, 16}}));

        const QIcon icon(QStringLiteral(":/icons/app_icon"));
        // QIcon scales pictures down but not up, so a 48 pixel result shows that the large image
        // was loaded and not just a small one.
        for (int side : {16, 24, 32, 48})
            QCOMPARE(icon.pixmap(side).size(), QSize(side, side));
    }

    void cursorLabelsAreHalfTransparentGreen()
    {
        for (const char *name : {"a", "b", "1", "2", "3", "4"}) {
            // This format is not premultiplied: green stays 255 at alpha 128, where a
            // premultiplied one would store about 128 and fail the exact comparison.
            const QImage label = QImage(QStringLiteral(":/images/cursor_%1.png").arg(QLatin1String(name)))
                                     .convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(label.pixel(30, 128), qRgba(0, 255, 0, 128)); // ground left of the sign
            QCOMPARE(qAlpha(label.pixel(1, 1)), 0);                // outside the rounded corner
            // The square searched is 128 by 128, or 16384 pixels, so the limit of 2000 asks for
            // roughly an eighth of it. Smoothed edge pixels do not count, since the match is
            // exact.
            int black = 0; // the sign, in opaque black, fills a good part of the middle
            for (int y = 64; y < 192; ++y)
                for (int x = 64; x < 192; ++x)
                    black += label.pixel(x, y) == qRgba(0, 0, 0, 255) ? 1 : 0;
            QVERIFY(black > 2000);
        }
    }

    void eventIconsAreBlackOnTransparent()
    {
        for (int i = 1; i <= 4; ++i) {
            const QImage icon =
                QImage(QStringLiteral(":/images/ev0%1.png").arg(i)).convertToFormat(QImage::Format_ARGB32);
            int opaque = 0;
            for (int y = 0; y < icon.height(); ++y) {
                for (int x = 0; x < icon.width(); ++x) {
                    const QRgb p = icon.pixel(x, y);
                    // The mask removes alpha, so even transparent pixels must have black as their
                    // colour. Smoothed edges may differ in alpha alone.
                    QCOMPARE(p & 0xffffff, QRgb(0));
                    opaque += qAlpha(p) == 255 ? 1 : 0;
                }
            }
            QVERIFY(opaque > 20);
            QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        }
    }

    // The tool-bar icons are drawn in colour, so that Qt's grey rendering of a disabled button
    // is plainly different from the enabled one.
    void toolBarIconsLoseTheirColourWhenDisabled_data()
    {
        // The picture name serves as the row name, so a failure tells which icon it was. A
        // tool-bar picture not listed here gets no colour check, even if the bundle table has it.
        QTest::addColumn<QString>("icon");
        for (const char *name : {"menu_deviceconnectedblack16",
                                 "menu_showparameters16",
                                 "menu_startmeasurement16",
                                 "menu_startautomeasurement16",
                                 "menu_checkactivefiber16",
                                 "menu_open16",
                                 "menu_addtrace16",
                                 "menu_save16",
                                 "menu_previousfile16",
                                 "menu_nextflie16",
                                 "menu_showtable16",
                                 "menu_filtr16",
                                 "menu_tzklog16",
                                 "menu_zoominx16",
                                 "menu_zoomoutx16",
                                 "menu_zoominy16",
                                 "menu_zoomouty16",
                                 "menu_areazoom16",
                                 "menu_areazoomchecked16",
                                 "menu_cancelzoom16",
                                 "menu_stopmeasurement16"})
            QTest::newRow(name) << QStringLiteral(":/icons/%1").arg(QLatin1String(name));
    }
    void toolBarIconsLoseTheirColourWhenDisabled()
    {
        QFETCH(QString, icon);
        // Share of the opaque pixels in a clear colour (saturated and not dark).
        const auto colouredShare = [](const QPixmap &pixmap) {
            const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
            int opaque = 0, coloured = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = QColor::fromRgba(image.pixel(x, y));
                    // Pixels less than half opaque are left out of both counts, so faint edges do
                    // not shift the share.
                    if (c.alpha() < 128)
                        continue;
                    ++opaque;
                    // Pure red has saturation 1 and value 1 and counts. Mid grey has saturation 0
                    // and does not, nor does a dark blue of (0, 0, 80), whose value is about 0.31.
                    coloured += c.hsvSaturationF() > 0.4 && c.valueF() > 0.35 ? 1 : 0;
                }
            }
            // A picture without opaque pixels gives 0 instead of a division by zero, and so fails
            // the check for the enabled state.
            return opaque ? double(coloured) / opaque : 0.0;
        };
        const QIcon shown(icon);
        const double enabled = colouredShare(shown.pixmap(16, QIcon::Normal));
        const double disabled = colouredShare(shown.pixmap(16, QIcon::Disabled));
        // Of 100 opaque pixels at least 25 must be coloured when enabled, and at most 1 when
        // disabled.
        QVERIFY2(enabled >= 0.25, qPrintable(QString::number(enabled)));
        QVERIFY2(disabled < 0.02, qPrintable(QString::number(disabled)));
    }

    void aboutBoxShowsTheLogoAndIsDeletedOnClose()
    {
        // The box is created on the heap without a parent because it deletes itself on closing.
        // QPointer turns null at that moment, which the last check reads.
        QPointer<About> about = new About;
        QCOMPARE(about->windowTitle(), QStringLiteral("About"));
        QCOMPARE(about->windowModality(), Qt::ApplicationModal);
        QVERIFY(!about->windowIcon().isNull());
        // The lookup goes by the object name of the label, so renaming the label makes it return
        // null.
        auto *logo = about->findChild<QLabel *>(QStringLiteral("label_3"));
        QVERIFY(logo);
        QCOMPARE(logo->pixmap(Qt::ReturnByValue).size(), QSize(800, 136));
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about));

        const QImage shot = about->grab().toImage();
        // Setting the variable keeps a picture of the box for viewing. The result of saving is not
        // checked, so a bad folder does not fail the test.
        const QString snapshots = qEnvironmentVariable("OVIX_SNAPSHOT_DIR");
        if (!snapshots.isEmpty())
            shot.save(QDir(snapshots).filePath(QStringLiteral("about.png")));
        // The logo's dark type is drawn inside the logo label.
        const QRect logoArea(logo->mapTo(about, QPoint(0, 0)), logo->size());
        bool dark = false;
        // Only the middle row of the label is scanned, up to the first dark pixel. The size check
        // above shows that the label holds the picture; this one shows that it is painted.
        for (int x = logoArea.left(); x <= logoArea.right() && !dark; ++x)
            dark = qGray(shot.pixel(x, logoArea.center().y())) < 100;
        QVERIFY(dark);

        about->close();
        // Deletion on close is deferred to the event loop, and none is running here. The pending
        // delete is therefore delivered by hand; without it the pointer would still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(about.isNull());
    }
};

// Pixmaps and widgets need a full QApplication, so the variant without a GUI will not do here.
QTEST_MAIN(TestResourceBundle)
#include "tst_resourcebundle.moc"
