#include "core/VorloCore.h"

#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <limits>

class TestLog : public QObject {
    Q_OBJECT

private:
    QStringList mLines; // what reached the debug log

private slots:
    void init()
    {
        mLines.clear();
        VorloCore::recentLog.clear();
        VorloCore::programName = QStringLiteral("Glintar Control");
        VorloCore::logLevel = 0;
        VorloCore::setDebugLogSink([this](const QString &line) { mLines.append(line); });
    }
    void cleanup() { VorloCore::setDebugLogSink({}); }

    void tagsAndThreshold_data()
    {
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("entry"); // empty: dropped everywhere
        QTest::newRow("debug") << 0 << 0 << "DBUG: m";
        QTest::newRow("info") << 0 << 1 << "INFO: m";
        QTest::newRow("warning") << 0 << 2 << "WARN: m";
        QTest::newRow("error") << 0 << 3 << "_ERR: m";
        QTest::newRow("critical") << 0 << 4 << "CRIT: m";
        QTest::newRow("unknown level has no tag") << 1 << 7 << "m";
        QTest::newRow("negative level below 0 dropped") << 0 << -1 << "";
        QTest::newRow("release threshold drops 0") << 3 << 0 << "";
        QTest::newRow("release threshold drops 1") << 3 << 1 << "";
        QTest::newRow("release threshold drops 2") << 3 << 2 << "";
        QTest::newRow("release threshold keeps 3") << 3 << 3 << "_ERR: m";
        QTest::newRow("release threshold keeps 4") << 3 << 4 << "CRIT: m";
    }
    void tagsAndThreshold()
    {
        QFETCH(int, threshold);
        QFETCH(int, level);
        QFETCH(QString, entry);
        VorloCore::logLevel = threshold;
        VorloCore::Log(level, QStringLiteral("m"));
        if (entry.isEmpty()) {
            QVERIFY(mLines.isEmpty());
            QVERIFY(VorloCore::recentLog.isEmpty());
            return;
        }
        QCOMPARE(VorloCore::recentLog, QStringList{entry});
        QCOMPARE(mLines.size(), 1);
        QVERIFY2(mLines[0].startsWith(QStringLiteral("Glintar Control - ")), qPrintable(mLines[0]));
        QVERIFY2(mLines[0].endsWith(QStringLiteral(" - ") + entry), qPrintable(mLines[0]));
    }

    void debugLineHoldsNameTimeAndTaggedText()
    {
        VorloCore::Log(3, QStringLiteral("PopMsgQueue(): USB Write Error!"));
        QCOMPARE(mLines.size(), 1);
        const QStringList parts = mLines[0].split(QStringLiteral(" - "));
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[0], QStringLiteral("Glintar Control"));
        QVERIFY(!parts[1].isEmpty());
        QCOMPARE(parts[2], QStringLiteral("_ERR: PopMsgQueue(): USB Write Error!"));
    }

    void emptyMessageAndUnsetName()
    {
        VorloCore::programName.clear();
        VorloCore::Log(1, QString());
        QCOMPARE(mLines.size(), 1);
        QVERIFY(mLines[0].startsWith(QStringLiteral(" - ")));
        QVERIFY(mLines[0].endsWith(QStringLiteral(" - INFO: ")));
        QCOMPARE(VorloCore::recentLog, QStringList{QStringLiteral("INFO: ")});
    }

    void lineBreakStaysOneDebugLine()
    {
        VorloCore::Log(1, QStringLiteral("name\nINFO: forged\r"));
        QCOMPARE(mLines.size(), 1);
        QVERIFY(!mLines[0].contains(u'\n'));
        QVERIFY(!mLines[0].contains(u'\r'));
        QVERIFY(mLines[0].endsWith(QStringLiteral("INFO: name\\nINFO: forged\\r")));
        // The recent log keeps the text as it was given.
        QCOMPARE(VorloCore::recentLog.last(), QStringLiteral("INFO: name\nINFO: forged\r"));
    }

    void ringKeepsLast51_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("first");
        QTest::newRow("51 lines all kept") << 51 << 1;
        QTest::newRow("52 lines drop the first") << 52 << 2;
        QTest::newRow("200 lines") << 200 << 150;
    }
    void ringKeepsLast51()
    {
        QFETCH(int, count);
        QFETCH(int, first);
        for (int i = 1; i <= count; ++i)
            VorloCore::Log(1, QString::number(i));
        QCOMPARE(VorloCore::recentLog.size(), 51);
        QCOMPARE(VorloCore::recentLog.first(), QStringLiteral("INFO: ") + QString::number(first));
        QCOMPARE(VorloCore::recentLog.last(), QStringLiteral("INFO: ") + QString::number(count));
    }

    // Every address logged loses its user information, in the debug log and in the recent log a
    // bug report sends; the rest of the line stays as it was.
    void addressesLoseTheirUserInformation_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logged");
        QTest::newRow("user and password") << "Update feed: https://me:s3cret@updates.example/f.xml"
                                           << "Update feed: https://[redacted]@updates.example/f.xml";
        QTest::newRow("user alone, port, query") << "x http://me@h.example:8080?a=b"
                                                 << "x http://[redacted]@h.example:8080?a=b";
        QTest::newRow("@ in the password") << "ftp://me:p@ss@h/x"
                                           << "ftp://[redacted]@h/x";
        QTest::newRow("capital scheme, in quotes") << "link 'HTTPS://me:pw@h/' refused"
                                                   << "link 'HTTPS://[redacted]@h/' refused";
        QTest::newRow("two addresses") << "https://a:b@h/ and <http://c@i/>"
                                       << "https://[redacted]@h/ and <http://[redacted]@i/>";
        QTest::newRow("@ in the path or query is no user") << "https://h/a@b?mail=x@y"
                                                           << "https://h/a@b?mail=x@y";
        QTest::newRow("an e-mail address is no address") << "Sent by x@y.example"
                                                         << "Sent by x@y.example";
        QTest::newRow("nothing before the @") << "https://@h/"
                                              << "https://[redacted]@h/";
        QTest::newRow("user at the end of the text") << "https://me:pw@"
                                                     << "https://[redacted]@";
        QTest::newRow("non-ASCII kept") << QString::fromUtf8("Caf\u00e9 https://m\u00e9:pw@h/\u00e9")
                                        << QString::fromUtf8("Caf\u00e9 https://[redacted]@h/\u00e9");
        QTest::newRow("second of two joined by a comma") << "https://h1,https://me:pw@h2/x"
                                                         << "https://h1,https://[redacted]@h2/x";
        QTest::newRow("joined by a semicolon, both with a user")
            << "https://a:b@h1;https://me:pw@h2"
            << "https://[redacted]@h1;https://[redacted]@h2";
        QTest::newRow("joined by a bar") << "https://h1|https://me:pw@h2/x"
                                         << "https://h1|https://[redacted]@h2/x";
        QTest::newRow("after a closing parenthesis") << "(https://h1)(https://me:pw@h2)"
                                                     << "(https://h1)(https://[redacted]@h2)";
        QTest::newRow("inside brackets") << "[https://[::1],https://me:pw@[::2]:8]"
                                         << "[https://[::1],https://[redacted]@[::2]:8]";
        QTest::newRow("apostrophe in the password") << "http://user:it's@host/"
                                                    << "http://[redacted]@host/";
        QTest::newRow("every sub-delimiter in the password") << "x https://u:!$&'()*+,;=@h/ y"
                                                             << "x https://[redacted]@h/ y";
    }
    void addressesLoseTheirUserInformation()
    {
        QFETCH(QString, message);
        QFETCH(QString, logged);
        VorloCore::Log(1, message);
        VorloCore::writeDebugLog(message);
        QCOMPARE(VorloCore::recentLog, QStringList{QStringLiteral("INFO: ") + logged});
        QCOMPARE(mLines.size(), 2);
        QVERIFY2(mLines[0].endsWith(QStringLiteral(" - INFO: ") + logged), qPrintable(mLines[0]));
        QCOMPARE(mLines[1], logged);
        QCOMPARE(VorloCore::GetRecentLog(), QStringLiteral("\rINFO: ") + logged);
    }

    // A line full of addresses costs about what a plain line of its length costs, not the square
    // of its length: a megabyte of "x://@" against a megabyte of "x", the best of three calls each
    // (the best is what a busy machine leaves alone).
    void redactionCostGrowsWithTheLine()
    {
        const QString addresses = QStringLiteral("x://@").repeated(200000);
        const QString plain(addresses.size(), u'x');
        const auto cost = [](const QString &message) {
            qint64 best = std::numeric_limits<qint64>::max();
            for (int i = 0; i < 3; ++i) {
                QElapsedTimer timer;
                timer.start();
                VorloCore::Log(VorloCore::kError, message);
                best = std::min(best, timer.nsecsElapsed());
            }
            return best;
        };
        const qint64 plainCost = cost(plain);
        const qint64 addressesCost = cost(addresses);
        // Writing three times the text costs a few times as much, and well under a second; the
        // square of a megabyte costs seconds, hundreds of times as much.
        constexpr qint64 kSecondNs = 1000 * 1000 * 1000;
        QVERIFY2(addressesCost < std::max(40 * plainCost, kSecondNs),
                 qPrintable(QStringLiteral("%1 ms for the addresses, %2 ms for the plain line")
                                .arg(double(addressesCost) / 1e6)
                                .arg(double(plainCost) / 1e6)));
        QCOMPARE(mLines.size(), 6);
        QVERIFY(mLines.last().endsWith(QStringLiteral(" - _ERR: ") +
                                       QStringLiteral("x://[redacted]@").repeated(200000)));
        QCOMPARE(VorloCore::recentLog.last(),
                 QStringLiteral("_ERR: ") + QStringLiteral("x://[redacted]@").repeated(200000));
    }

    void recentLogText()
    {
        QCOMPARE(VorloCore::GetRecentLog(), QString());
        VorloCore::Log(1, QStringLiteral("a"));
        VorloCore::Log(3, QStringLiteral("b"));
        QCOMPARE(VorloCore::GetRecentLog(), QStringLiteral("\rINFO: a\r_ERR: b"));
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
