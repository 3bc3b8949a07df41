// The output screen's numbering, shared by both programs: two processes that list the same
// monitors in different orders, with different primary screens, number them alike, for clean,
// overlapping and mirrored layouts.

#include "core/OutputScreens.h"

#include <QTest>

namespace {
ScreenInfo named(const char *name, int x, int y, int w, int h, bool primary = false)
{
    const QRect r(x, y, w, h);
    return ScreenInfo{r, r, 1.0, QString::fromLatin1(name), primary};
}
QStringList names(const QList<ScreenInfo> &screens)
{
    QStringList out;
    for (const ScreenInfo &s : screens)
        out << s.name;
    return out;
}
} // namespace

class TestOutputScreens : public QObject {
    Q_OBJECT

private slots:
    void bothProgramsNumberAlike_data()
    {
        QTest::addColumn<QList<ScreenInfo>>("running");
        QTest::addColumn<QList<ScreenInfo>>("fresh");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("two monitors side by side")
            << QList<ScreenInfo>{named("HDMI-1", 0, 0, 1920, 1080, true), named("DP-1", 1920, 0, 1280, 1024)}
            << QList<ScreenInfo>{named("DP-1", 1920, 0, 1280, 1024), named("HDMI-1", 0, 0, 1920, 1080, true)}
            << QStringList{u"DP-1"_qs, u"HDMI-1"_qs};
        // Monitors L and R added over the halves of one output while its own monitor remains:
        // a program running from before keeps the whole screen first and primary, one started
        // after lists L first and takes it as primary.
        QTest::newRow("two halves over the whole screen")
            << QList<ScreenInfo>{named("screen", 0, 0, 1920, 1080, true), named("L", 0, 0, 960, 1080),
                                 named("R", 960, 0, 960, 1080)}
            << QList<ScreenInfo>{named("L", 0, 0, 960, 1080, true), named("R", 960, 0, 960, 1080),
                                 named("screen", 0, 0, 1920, 1080)}
            << QStringList{u"L"_qs, u"R"_qs, u"screen"_qs};
        QTest::newRow("two mirrored monitors and a third")
            << QList<ScreenInfo>{named("HDMI-1", 0, 0, 1920, 1080, true), named("DP-1", 0, 0, 1920, 1080),
                                 named("DP-2", 1920, 0, 1280, 1024)}
            << QList<ScreenInfo>{named("DP-2", 1920, 0, 1280, 1024), named("DP-1", 0, 0, 1920, 1080, true),
                                 named("HDMI-1", 0, 0, 1920, 1080)}
            << QStringList{u"DP-1"_qs, u"DP-2"_qs, u"HDMI-1"_qs};
    }
    void bothProgramsNumberAlike()
    {
        QFETCH(QList<ScreenInfo>, running);
        QFETCH(QList<ScreenInfo>, fresh);
        QFETCH(QStringList, order);
        const QList<ScreenInfo> a = OutputScreens::arrange(running);
        const QList<ScreenInfo> b = OutputScreens::arrange(fresh);
        QCOMPARE(names(a), order);
        QCOMPARE(names(b), order);
        for (qsizetype i = 0; i < a.size(); ++i)
            QCOMPARE(a.at(i).bounds, b.at(i).bounds);
    }

    // Screens the platform names alike (or not at all) keep its order among themselves.
    void equalNamesKeepThePlatformsOrder()
    {
        const QList<ScreenInfo> unnamed{named("", 0, 0, 1920, 1080, true), named("", -1280, 0, 1280, 1024)};
        QCOMPARE(OutputScreens::arrange(unnamed).at(1).bounds.left(), -1280);
        const QList<ScreenInfo> mixed{named("B", 5, 0, 1, 1), named("A", 0, 0, 1, 1), named("B", 1, 0, 1, 1)};
        const QList<ScreenInfo> out = OutputScreens::arrange(mixed);
        QCOMPARE(names(out), (QStringList{u"A"_qs, u"B"_qs, u"B"_qs}));
        QCOMPARE(out.at(1).bounds.left(), 5);
        QCOMPARE(out.at(2).bounds.left(), 1);
    }
};

QTEST_APPLESS_MAIN(TestOutputScreens)
#include "tst_output_screens.moc"
