#include <QtTest>

#include <QTextCodec>

#include "platform/StartupMessage.h"

class TestStartupMessage : public QObject
{
    Q_OBJECT

private slots:
    void messageIsEveryArgumentFollowedByAQuote_data()
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("program only") << QByteArrayList{"/usr/bin/ovix"} << QString();
        QTest::newRow("two files") << QByteArrayList{"/usr/bin/ovix", "a.sor", "b.sor"}
                                   << QStringLiteral("a.sor\"b.sor\"");
        QTest::newRow("spaces and an empty argument")
            << QByteArrayList{"ovix", "/data/route 1/a.sor", "", "-x"}
            << QStringLiteral("/data/route 1/a.sor\"\"-x\"");
        // The UTF-8 bytes of a Cyrillic path, as a Linux shell passes them.
        QTest::newRow("cyrillic path")
            << QByteArrayList{"ovix", "/home/\xd0\xbf\xd0\xbe\xd0\xbb\xd1\x8c\xd0\xb7/\xd1\x82\xd1\x80"
                                      "\xd0\xb0\xd1\x81\xd1\x81\xd0\xb0.sor"}
            << QStringLiteral("/home/польз/трасса.sor\"");
    }

    void messageIsEveryArgumentFollowedByAQuote()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(QString, message);
        // The file-name encoding of a Debian system with its usual UTF-8 locale.
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
        std::vector<const char *> argv;
        for (const QByteArray &argument : arguments)
            argv.push_back(argument.constData());
        argv.push_back(nullptr);
        QCOMPARE(StartupMessage::fromArguments(int(arguments.size()), argv.data()), message);
    }

    void noArgumentVectorGivesEmptyMessage()
    {
        QCOMPARE(StartupMessage::fromArguments(0, nullptr), QString());
    }
};

QTEST_GUILESS_MAIN(TestStartupMessage)
#include "tst_startupmessage.moc"
