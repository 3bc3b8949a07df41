// A stand-in for the companion program, started by the companion-link tests through the real
// launch path. It speaks Framewick's side of the sockets: listens on "glintaroculet", connects
// to "glintar" (both in the private folder of SocketFolder), records every frame it receives,
// and ends on the quit frame or when Glintar Control's socket closes.
//
// Scripted by the variable FAKE_FRAMEWICK_SCRIPT, directives separated by ";":
//   exit-early       end at once with code 3, before any socket
//   never-connect    listen, never connect (until stopped)
//   ignore-quit      stay on the quit frame
//   ignore-term      ignore SIGTERM as well (only kill ends it)
//   send:<hex>       after the settings frame: write these bytes, one write per directive
//   await:<path>     between sends: wait (up to 10 s) until the file exists
//   quit-after-send  end after the sends (the user closing Framewick's window)
// FAKE_FRAMEWICK_RECORD names the file that receives one line per frame (hex, lower case),
// rewritten whole after each frame.

#include "core/WholeFile.h"
#include "ipc/ControlBlock.h"
#include "ipc/IpcFrameBuffer.h"
#include "ipc/SocketFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <cstdio>

#include <csignal>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList script =
        qEnvironmentVariable("FAKE_FRAMEWICK_SCRIPT").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QString recordPath = qEnvironmentVariable("FAKE_FRAMEWICK_RECORD");
    const auto has = [&script](const char *d) { return script.contains(QLatin1String(d)); };
    if (has("exit-early"))
        return 3;
    if (has("ignore-term"))
        std::signal(SIGTERM, SIG_IGN);

    const SocketFolder::Location where = SocketFolder::locate();
    if (!where.ok()) {
        std::fprintf(stderr, "fake framewick: %s\n", qPrintable(where.error));
        return 2;
    }
    const QString listenPath = SocketFolder::talkerPath(where.folder);
    if (!SocketFolder::removeStaleSocket(listenPath))
        return 2;
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(listenPath))
        return 2;

    QStringList recorded;
    IpcFrameBuffer frames;
    QLocalSocket toGlintar;
    bool sent = false;

    const auto sendScripted = [&] {
        if (sent)
            return;
        sent = true;
        for (const QString &d : script) {
            if (d.startsWith(QLatin1String("send:"))) {
                toGlintar.write(QByteArray::fromHex(d.mid(5).toLatin1()));
                toGlintar.flush();
                toGlintar.waitForBytesWritten(1000);
            }
            if (d.startsWith(QLatin1String("await:"))) {
                QDeadlineTimer deadline(10000);
                while (!QFileInfo::exists(d.mid(6)) && !deadline.hasExpired())
                    QThread::msleep(2);
            }
        }
        if (has("quit-after-send"))
            QTimer::singleShot(100, &app, [] { QCoreApplication::exit(0); });
    };

    QObject::connect(&server, &QLocalServer::newConnection, &app, [&] {
        while (QLocalSocket *s = server.nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::readyRead, &app, [&, s] {
                const auto result = frames.append(s->readAll());
                for (const QByteArray &f : result.frames) {
                    recorded << QString::fromLatin1(f.toHex());
                    if (!recordPath.isEmpty())
                        (void)WholeFile::write(recordPath,
                                               recorded.join(QLatin1Char('\n')).toLatin1() + '\n');
                    const quint8 command = ControlBlock::byteAt(f, ControlBlock::kCommandAt);
                    if (command == ControlBlock::kSettings)
                        sendScripted();
                    if (command == ControlBlock::kQuit && !has("ignore-quit"))
                        QCoreApplication::exit(0);
                }
            });
        }
    });

    if (!has("never-connect")) {
        QObject::connect(&toGlintar, &QLocalSocket::disconnected, &app, [&] {
            if (!has("ignore-quit"))
                QCoreApplication::exit(0);
        });
        toGlintar.connectToServer(SocketFolder::listenerPath(where.folder));
        if (!toGlintar.waitForConnected(3000))
            return 4;
    }
    return app.exec();
}
