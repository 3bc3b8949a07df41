// A settings load of a 4 MiB file of blank lines and of one of small value lines, on the GUI
// thread, side by side with a reference: the same file decoded and walked in one plain pass that
// parses each line once (what the loader did before it counted and logged its lines by kind).
// The two alternate, run after run; each figure is the median. The loader should stay within
// 1.2 times the reference. Printed only; the program exits 0.

#include "device/Glintar.h"
#include "device/files/GlintarFiles.h"
#include "device/files/SettingsFile.h"
#include "support/ScriptedDialogs.h"
#include "support/TestUnitContext.h"
#include "support/UnitSetup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 11;
constexpr qsizetype kFileSize = 4 * 1024 * 1024 - 1024;

std::shared_ptr<Glintar> readyUnit()
{
    auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
    GlintarTest::setUp(*unit, [&](GlintarIdentity &identity) {
        identity.name = QStringLiteral("Studio A");
        identity.modelNumber = QStringLiteral("GL-100");
        identity.swVersion = QStringLiteral("1.4");
    });
    GlintarTest::setUp(*unit,
                       [&](GlintarStateMachine::Connection &connection) { connection.interfaceStatus = 1; });
    GlintarTest::setUp(*unit, CommState::Refresh);
    auto c = std::make_shared<GLControl>();
    c->controlPUI = 4;
    unit->SetGLControl(0, c);
    return unit;
}

QByteArray settingsFile(const QByteArray &line)
{
    QByteArray out = "Saved by Glintar Control, Version: 3.2.2 (v873)\r\nStudio A\r\nGL-100\r\n1.4\r\n";
    while (out.size() + line.size() + 2 <= kFileSize)
        out += line + "\r\n";
    return out;
}

// The reference: read, decode, and one parse of each line that is not empty.
qsizetype plainPass(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    const SettingsFile::Contents file = SettingsFile::read(in.readAll());
    qsizetype changes = 0;
    for (const QString &line : file.controlLines) {
        if (line.isEmpty())
            continue;
        changes += SettingsFile::parseControlLine(line).kind != SettingsFile::ControlLine::Kind::Skip ? 1 : 0;
    }
    return changes;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void compare(const char *name, const QByteArray &line)
{
    QTemporaryDir dir;
    GlintarTest::ScriptedDialogs dialogs;
    dialogs.openPath = dir.filePath(QStringLiteral("s.glm"));
    QFile out(dialogs.openPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(settingsFile(line)) < 0)
        return;
    out.close();
    std::vector<double> load, reference;
    for (int run = 0; run < kRuns; ++run) {
        auto unit = readyUnit();
        QElapsedTimer t;
        t.start();
        unit->files().SettingsLoad();
        load.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        if (plainPass(dialogs.openPath) < 0)
            return;
        reference.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("  %-22s load %7.1f ms   reference %7.1f ms   ratio %.2f (within 1.2)\n", name, median(load),
                median(reference), median(load) / median(reference));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::printf("settings_load: a 4 MiB settings file, median of %d alternating runs\n", kRuns);
    compare("blank lines", "");
    compare("small value lines", "0,1");
    return 0;
}
