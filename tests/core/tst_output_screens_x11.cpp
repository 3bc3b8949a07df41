// The output screen's numbering on a real X server: monitors L and R are added over the halves
// of the screen while its own monitor remains. This process, running from before, lists its
// screens in another order (and with another primary screen) than a process started after, as
// Glintar Control and the Framewick it starts then do; the output-screen order of both is the
// same. Runs on an X server of its own; cannot run without xrandr.

#include "core/gui/VorloCoreGUI.h"
#include "support/CannotRun.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>

namespace {
constexpr const char *kPrintOption = "--print-output-screens";

QStringList described(const QList<ScreenInfo> &screens)
{
    QStringList out;
    for (const ScreenInfo &s : screens)
        out << QStringLiteral("%1 %2,%3 %4x%5")
                   .arg(s.name)
                   .arg(s.bounds.x())
                   .arg(s.bounds.y())
                   .arg(s.bounds.width())
                   .arg(s.bounds.height());
    return out;
}

bool xrandr(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("xrandr"), arguments);
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
} // namespace

class TestOutputScreensX11 : public QObject {
    Q_OBJECT

private slots:
    void runningAndFreshProgramsNumberAlike()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GLINTAR_CANNOT_RUN("an X server of its own (tests/support/with-own-xvfb)");
        if (QStandardPaths::findExecutable(QStringLiteral("xrandr")).isEmpty())
            GLINTAR_CANNOT_RUN("xrandr (x11-xserver-utils, scripts/install-deps --test)");
        QCOMPARE(QGuiApplication::screens().size(), 1);
        QVERIFY(xrandr({u"--setmonitor"_qs, u"L"_qs, u"960/254x1080/286+0+0"_qs, u"none"_qs}));
        QVERIFY(xrandr({u"--setmonitor"_qs, u"R"_qs, u"960/254x1080/286+960+0"_qs, u"none"_qs}));
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::screens().size(), 3, 20000);
        const QStringList running = described(VorloCoreGUI::outputScreens());
        QCOMPARE(running.size(), 3);

        QProcess fresh;
        fresh.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kPrintOption)});
        QVERIFY(fresh.waitForFinished(60000));
        QCOMPARE(fresh.exitCode(), 0);
        const QStringList started =
            QString::fromUtf8(fresh.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(started, running);
        QCOMPARE(running.at(1), u"R 960,0 960x1080"_qs);
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], kPrintOption) == 0) {
        for (const QString &line : described(VorloCoreGUI::outputScreens()))
            std::printf("%s\n", qPrintable(line));
        return 0;
    }
    TestOutputScreensX11 test;
    return GlintarTest::exitCode(QTest::qExec(&test, argc, argv));
}

#include "tst_output_screens_x11.moc"
