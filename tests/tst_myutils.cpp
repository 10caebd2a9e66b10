/*
 * Pins down the byte, text and path helpers beneath the trace files, together with a line edit
 * check that needs real widgets. Numbers are little endian, and readers accept any offset: bytes
 * outside the array count as zero instead of being read. The string readers move a position
 * forward through the array, so successive calls continue where the last one stopped. Writers are
 * checked against literal bytes and by reading their output back, which keeps the two directions
 * in step.
 */
#include <QtTest>

#include "document/myutils.h"
#include "windows/WidgetFillers.h"

#include <QComboBox>
#include <QLineEdit>

class TestMyutils : public QObject
{
    Q_OBJECT

private slots:
    void fileType_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("type");
        QTest::newRow("sor") << "a.sor" << 1;
        QTest::newRow("mixed case") << "A.SoR" << 1;
        QTest::newRow("tzk") << "x.tzk" << 2;
        // A bare extension has no name in front of it and gets 0, the result for an unknown type.
        // The match ignores case but must reach the end of the path.
        QTest::newRow("four characters") << ".sor" << 0;
        QTest::newRow("longer extension") << "file.sorx" << 0;
        QTest::newRow("no extension") << "file" << 0;
        QTest::newRow("other") << "file.txt" << 0;
    }
    void fileType()
    {
        QFETCH(QString, path);
        QFETCH(int, type);
        QCOMPARE(myutils::fileType(path), type);
    }

    void pathSplitting()
    {
        // Both slash styles separate, even mixed in one path, and the last one of either kind
        // decides where the name starts.
        QCOMPARE(myutils::fileName("C:\\dir/sub\\f.sor"), QString("f.sor"));
        QCOMPARE(myutils::dirName("C:\\dir/sub\\f.sor"), QString("C:\\dir/sub"));
        QCOMPARE(myutils::fileName("f.sor"), QString("f.sor"));
        // Without a separator dirName() returns its whole input, not an empty string or a dot.
        // Callers have to allow for a file name coming back as the directory.
        QCOMPARE(myutils::dirName("f.sor"), QString("f.sor"));
    }

    void readersFillOutsideTheArrayWithZero()
    {
        const QByteArray bytes = QByteArray::fromHex("0102a1b2");
        QCOMPARE(myutils::readUInt16(bytes, 0), quint16(0x0201));
        // The bytes a1 b2 form 0xb2a1, or 45729, which becomes -19807 as a signed 16-bit number.
        QCOMPARE(myutils::readInt16(bytes, 2), qint16(quint16(0xb2a1)));
        QCOMPARE(myutils::readUInt32(bytes, 0), quint32(0xb2a10201));
        // Cut off by the end: the present low bytes, 0 above.
        QCOMPARE(myutils::readUInt32(bytes, 2), quint32(0x0000b2a1));
        QCOMPARE(myutils::readUInt16(bytes, 3), quint16(0x00b2));
        QCOMPARE(myutils::readUInt32(bytes, 4), quint32(0));
        QCOMPARE(myutils::readUInt32(bytes, 1000), quint32(0));
        // Before the start: the missing low bytes are 0, the present ones keep their place.
        QCOMPARE(myutils::readUInt32(bytes, -2), quint32(0x02010000));
        QCOMPARE(myutils::readInt32(bytes, -100), 0);
        QCOMPARE(myutils::readUInt8(bytes, -1), quint8(0));
        // Adding the width of the value to this offset would overflow a 64-bit integer, so a
        // bounds check written as offset plus size would fail here.
        QCOMPARE(myutils::readInt32(bytes, std::numeric_limits<qint64>::max() - 1), 0);
        QCOMPARE(myutils::readInt32(QByteArray(), 0), 0);
    }

    void writersRoundTrip()
    {
        QCOMPARE(myutils::uint16Bytes(0xbeef), QByteArray::fromHex("efbe"));
        QCOMPARE(myutils::int16Bytes(-2), QByteArray::fromHex("feff"));
        QCOMPARE(myutils::int32Bytes(-2), QByteArray::fromHex("feffffff"));
        QCOMPARE(myutils::uint32Bytes(0x01020304), QByteArray::fromHex("04030201"));
        QCOMPARE(myutils::readInt32(myutils::int32Bytes(-123456789), 0), -123456789);
        QCOMPARE(myutils::readFloat(myutils::floatBytes(1.5f), 0), 1.5f);
        QCOMPARE(myutils::readInt16(myutils::int16Bytes(-32768), 0), qint16(-32768));
    }

    void cp1251RoundTrip()
    {
        const QString text = QString::fromUtf8("Кабель №5 ёЁ");
        const QByteArray bytes = myutils::toCp1251(text, true);
        // Windows-1251 uses one byte per character, so 12 characters give 12 bytes plus the
        // terminating zero asked for by the second argument.
        QCOMPARE(bytes.size(), text.size() + 1);
        QCOMPARE(bytes.at(bytes.size() - 1), '\0');
        QCOMPARE(quint8(bytes.at(0)), quint8(0xca)); // К in Windows-1251
        QCOMPARE(myutils::fromCp1251(bytes, 0, bytes.size() - 1), text);
        QCOMPARE(myutils::toCp1251(text, false).size(), text.size());
        // A length past the end or a negative start never reads outside.
        QCOMPARE(myutils::fromCp1251(bytes, 7, 1000).size(), bytes.size() - 7);
        // Offsets -5 to 0 are requested and just the last of these exists, so the first letter
        // alone comes back. The part before the start is cut off and not shifted into the array.
        QCOMPARE(myutils::fromCp1251(bytes, -5, 6), QString::fromUtf8("К"));
        // Start plus length overflows for these values. The range has to be limited before the two
        // are added.
        const qint64 huge = std::numeric_limits<qint64>::max();
        QVERIFY(myutils::fromCp1251(bytes, huge - 1, huge).isEmpty());
        QCOMPARE(myutils::fromCp1251(bytes, -huge, huge), QString());
        QCOMPARE(myutils::fromCp1251(bytes, 0, -huge), QString());
    }

    void findZero()
    {
        // The length is given explicitly because the literal contains a zero, at which the
        // constructor would otherwise stop.
        const QByteArray bytes("ab\0c", 4);
        QCOMPARE(myutils::findZero(bytes, 0), qint64(2));
        QCOMPARE(myutils::findZero(bytes, 3), qint64(-1));
        QCOMPARE(myutils::findZero(bytes, 4), qint64(-1));
        QCOMPARE(myutils::findZero(bytes, 40), qint64(-1));
    }

    void readCString()
    {
        const QByteArray bytes("ab\0cd", 5);
        qint64 pos = 0;
        QCOMPARE(myutils::readCString(bytes, pos), QString("ab"));
        // The position moves past the terminator, ready for the next string.
        QCOMPARE(pos, qint64(3));
        QCOMPARE(myutils::readCString(bytes, pos), QString("cd")); // runs to the end without its NUL
        // The array has 5 bytes, yet the position becomes 6, as if a terminator had been there. A
        // position may thus lie beyond the end, and the next read must cope with it by returning
        // an empty string.
        QCOMPARE(pos, qint64(6));
        QCOMPARE(myutils::readCString(bytes, pos), QString());
    }

    void readStringList()
    {
        // One count byte, then the strings with a zero after each. The literal is split because a
        // hex escape takes in all hex digits that follow, and would swallow the a and b.
        const QByteArray bytes("\x02"
                               "ab\0c\0",
                               6);
        qint64 pos = 0;
        qint16 count = -1;
        QCOMPARE(myutils::readStringList(bytes, pos, count), (QStringList{"ab", "c"}));
        QCOMPARE(count, qint16(2));
        QCOMPARE(pos, qint64(6));

        const QByteArray cut("\x02"
                             "ab\0c",
                             5);
        pos = 0;
        count = -1;
        // The count promises two strings, but the second has no terminator and is dropped, with
        // the position left at its start. This is stricter than readCString(), which accepts an
        // unterminated end.
        QCOMPARE(myutils::readStringList(cut, pos, count), QStringList{"ab"});
        QCOMPARE(pos, qint64(4)); // at the c

        // The count byte is signed: 0x80 reads as -128. The list is then empty and the negative
        // count is passed back, so a caller can tell this from a real count of 0.
        QByteArray negative("\x80"
                            "ab\0",
                            4);
        pos = 0;
        count = -1;
        QVERIFY(myutils::readStringList(negative, pos, count).isEmpty());
        QVERIFY(count < 0);

        // The -1 is a marker to prove that the count is written even when there is no byte to
        // read.
        pos = 0;
        count = -1;
        QVERIFY(myutils::readStringList(QByteArray(), pos, count).isEmpty());
        QCOMPARE(count, qint16(0));
    }

    void writeStringListNeverOverstatesItsCount()
    {
        QCOMPARE(myutils::writeStringList({"ab", "c"}, 2, true), QByteArray("\x02"
                                                                            "ab\0c\0",
                                                                            6));
        // Five strings are announced but two exist, so the count byte is lowered to 2. Otherwise a
        // reader would run on into whatever follows.
        QCOMPARE(myutils::writeStringList({"ab", "c"}, 5, true), QByteArray("\x02"
                                                                            "ab\0c\0",
                                                                            6));
        // The last argument turns off the terminating zeros, leaving the count byte and the two
        // letters, 3 bytes in all.
        QCOMPARE(myutils::writeStringList({"ab", "c"}, 1, false), QByteArray("\x01"
                                                                             "ab",
                                                                             3));

        QStringList many;
        for (int i = 0; i < 200; ++i)
            many << QString::number(i);
        // The signed count byte holds at most 127. Written as it stands, 200 would read back as
        // -56, so the list is cut to its first 127 strings and the count agrees with them.
        const QByteArray bytes = myutils::writeStringList(many, 200, true);
        qint64 pos = 0;
        qint16 count = -1;
        const QStringList back = myutils::readStringList(bytes, pos, count);
        QCOMPARE(count, qint16(127));
        QCOMPARE(back, many.mid(0, 127));
    }

    void fixedPointText_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // The value is padded with zeros to the given number of digits before the point goes in:
        // 200 becomes 00200 and then 00.200. Longer values are not cut.
        QTest::newRow("padded") << 200 << 5 << 3 << "00.200";
        QTest::newRow("one decimal") << 800 << 3 << 1 << "80.0";
        QTest::newRow("full") << 40000 << 5 << 3 << "40.000";
        // The point is written even when no decimals follow it.
        QTest::newRow("no decimals") << 5 << 1 << 0 << "5.";
        // The sign does not count as a digit and stands before the padding.
        QTest::newRow("negative") << -200 << 5 << 3 << "-00.200";
        QTest::newRow("negative long") << -123456 << 5 << 3 << "-123.456";
        // The magnitude 2147483648 does not fit an int, so negating the value in that type would
        // overflow.
        QTest::newRow("smallest int") << std::numeric_limits<int>::min() << 5 << 3 << "-2147483.648";
    }
    void fixedPointText()
    {
        QFETCH(int, value);
        QFETCH(int, digits);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(myutils::fixedPointText(value, digits, decimals), text);
    }

    void sanitizeFileName()
    {
        // The asterisk is kept, while the eight characters tested in the next line each become one
        // underscore, leaving the length unchanged.
        QCOMPARE(myutils::sanitizeFileName("a:b*c?"), QString("a_b*c_"));
        QCOMPARE(myutils::sanitizeFileName("\\\"/:<>?|ok"), QString("________ok"));
    }

    void eventIcon_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("loss");
        QTest::addColumn<QString>("path");
        // The second character is looked at before the first: 1E has the leading 1 of a reflective
        // event but still gets the end icon, and the loss plays no part.
        QTest::newRow("end found") << "1E9999" << 0 << ":/images/ev04.png";
        QTest::newRow("end by user") << "0D9999" << -5 << ":/images/ev04.png";
        QTest::newRow("reflective") << "1F9999" << 100 << ":/images/ev03.png";
        QTest::newRow("gain") << "0F9999" << -1 << ":/images/ev02.png";
        QTest::newRow("loss") << "0F9999" << 0 << ":/images/ev01.png";
        // The lowest 16-bit value marks a missing measurement. It has to be singled out before the
        // test for a negative loss, or it would appear as a gain.
        QTest::newRow("no loss could be measured") << "0F9999" << -32768 << ":/images/ev01.png";
        // The code may be shorter than two characters, so its length must be checked before either
        // character is read.
        QTest::newRow("short code") << "1" << 0 << ":/images/ev03.png";
        QTest::newRow("empty code") << "" << 0 << ":/images/ev01.png";
    }
    void eventIcon()
    {
        QFETCH(QString, code);
        QFETCH(int, loss);
        QFETCH(QString, path);
        QCOMPARE(myutils::eventIconPath(code, qint16(loss)), path);
    }

    void validateLineEdit()
    {
        QLineEdit edit;
        // Passed by reference as the memory between calls: accepted text replaces it, and refused
        // text is overwritten from it. The 2.25 stored here is what every bad entry below falls
        // back to.
        QString lastGood = "1.5";
        edit.setText("2.25");
        WidgetFillers::validateLineEdit(&edit, 0, 10, lastGood);
        QCOMPARE(lastGood, QString("2.25"));
        // Covers empty, unfinished, out of range and non-numeric input, and a decimal comma, which
        // is refused whatever the user might expect.
        for (const char *bad : {"", "-", "11", "abc", "2,5"}) {
            edit.setText(bad);
            WidgetFillers::validateLineEdit(&edit, 0, 10, lastGood);
            QCOMPARE(edit.text(), QString("2.25"));
        }
    }

    void isNotBlank()
    {
        // Blank means empty or exactly one space, the filler a new measurement writes into unused
        // text fields. Two spaces already count as content, so trimming the text first would
        // change the result.
        QVERIFY(!myutils::isNotBlank(" "));
        QVERIFY(!myutils::isNotBlank(""));
        QVERIFY(!myutils::isNotBlank(QString()));
        QVERIFY(myutils::isNotBlank("  "));
        QVERIFY(myutils::isNotBlank("x"));
    }
};

// The full application object is needed because validateLineEdit() creates a QLineEdit, and
// widgets cannot exist without a QApplication.
QTEST_MAIN(TestMyutils)
#include "tst_myutils.moc"
