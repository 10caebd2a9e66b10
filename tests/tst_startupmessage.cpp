/*
 * Checks that the process's argument vector is taken over byte for byte without the program name,
 * and that decoding to text is a separate second step. The data function supplies raw vectors with
 * the expected strings, and the test of the same name takes each row through both steps.
 */
#include <QtTest>

#include <QTextCodec>

#include "platform/StartupMessage.h"

class TestStartupMessage : public QObject
{
    Q_OBJECT

private slots:
    void argumentsAreKeptAsTheSystemGaveThem_data()
    {
        QTest::addColumn<QByteArrayList>("argv");
        QTest::addColumn<QStringList>("decoded");
        QTest::newRow("program only") << QByteArrayList{"/usr/bin/ovix"} << QStringList();
        QTest::newRow("two files") << QByteArrayList{"/usr/bin/ovix", "a.sor", "b.sor"}
                                   << QStringList{"a.sor", "b.sor"};
        QTest::newRow("spaces, quotes and an empty argument")
            << QByteArrayList{"ovix", "/data/route \"1\"/a.sor", "", "-x"}
            << QStringList{"/data/route \"1\"/a.sor", "", "-x"};
        // The UTF-8 bytes of a Cyrillic path, as a Linux shell passes them.
        QTest::newRow("cyrillic path")
            << QByteArrayList{"ovix", "/home/\xd0\xbf\xd0\xbe\xd0\xbb\xd1\x8c\xd0\xb7/\xd1\x82\xd1\x80"
                                      "\xd0\xb0\xd1\x81\xd1\x81\xd0\xb0.sor"}
            << QStringList{QStringLiteral("/home/польз/трасса.sor")};
    }

    void argumentsAreKeptAsTheSystemGaveThem()
    {
        QFETCH(QByteArrayList, argv);
        QFETCH(QStringList, decoded);
        // The file-name encoding of a Debian system with its usual UTF-8 locale.
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
        // The pointers refer into the byte arrays held by argv, which must stay alive and
        // unchanged until the call returns.
        std::vector<const char *> pointers;
        for (const QByteArray &argument : argv)
            pointers.push_back(argument.constData());
        pointers.push_back(nullptr);
        const QByteArrayList arguments = StartupMessage::arguments(int(argv.size()), pointers.data());
        // mid(1) drops the program name, so a vector with nothing else must give an empty list,
        // not one empty string.
        QCOMPARE(arguments, argv.mid(1));
        QCOMPARE(StartupMessage::decoded(arguments), decoded);
    }

    void noArgumentVectorGivesNoArguments()
    {
        // With a count of 0 the vector may be null, so the count decides before any element is
        // read.
        QCOMPARE(StartupMessage::arguments(0, nullptr), QByteArrayList());
    }
};

QTEST_GUILESS_MAIN(TestStartupMessage)
#include "tst_startupmessage.moc"
