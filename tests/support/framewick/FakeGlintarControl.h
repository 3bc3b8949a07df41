#pragma once
// Glintar Control's end of the link as a test plays it: listens on "glintar" in the socket
// folder, records every byte Framewick's talker writes (cut into frames), and connects back to
// Framewick's "glintaroculet" to send frames. Works in-process and against the real program;
// everything runs on the test's thread.

#include "ipc/ControlBlock.h"
#include "ipc/SocketFolder.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTest>
#include <linux/sockios.h>
#include <sys/ioctl.h>

namespace FramewickTest {

class FakeGlintarControl {
public:
    explicit FakeGlintarControl(const QString &folder) : mFolder(folder)
    {
        mServer.setSocketOptions(QLocalServer::UserAccessOption);
        QLocalServer::removeServer(SocketFolder::listenerPath(folder));
        mListening = mServer.listen(SocketFolder::listenerPath(folder));
        QObject::connect(&mServer, &QLocalServer::newConnection, [this] {
            while (QLocalSocket *s = mServer.nextPendingConnection()) {
                if (mFromFramewick) {
                    s->abort();
                    continue;
                }
                mFromFramewick = s;
                QObject::connect(s, &QLocalSocket::readyRead, [this, s] { received += s->readAll(); });
            }
        });
    }

    [[nodiscard]] bool listening() const { return mListening; }
    // Waits for Framewick's talker to connect to us.
    [[nodiscard]] bool waitForFramewick(int ms = 5000)
    {
        return QTest::qWaitFor([this] { return mFromFramewick != nullptr; }, ms);
    }
    // Connects our talker to Framewick's listener.
    [[nodiscard]] bool connectToFramewick(int ms = 5000)
    {
        mToFramewick.connectToServer(SocketFolder::talkerPath(mFolder));
        return mToFramewick.waitForConnected(ms);
    }
    // Writes bytes at once, as Glintar Control writes its frames: back to back, so that writes
    // that follow each other may reach Framewick as one read.
    void send(const QByteArray &bytes)
    {
        mToFramewick.write(bytes);
        mToFramewick.flush();
    }
    // Waits until Framewick has read every byte sent so far: our socket holds none and the
    // kernel's queue to Framewick is empty (a reader takes a read whole and acts on it before
    // it reads again, so what is sent next is a read of its own).
    [[nodiscard]] bool waitUntilRead(int ms = 5000)
    {
        return QTest::qWaitFor(
            [this] {
                int unread = -1;
                return mToFramewick.bytesToWrite() == 0 &&
                       ::ioctl(static_cast<int>(mToFramewick.socketDescriptor()), SIOCOUTQ, &unread) == 0 &&
                       unread == 0;
            },
            ms);
    }
    // Sends bytes as one read of their own on Framewick's side: what was sent before has been
    // read, and these are read before this returns true.
    [[nodiscard]] bool sendAsOneRead(const QByteArray &bytes)
    {
        if (!waitUntilRead())
            return false;
        send(bytes);
        return waitUntilRead();
    }
    void closeTalker() { mToFramewick.disconnectFromServer(); }
    [[nodiscard]] QLocalSocket &talker() { return mToFramewick; }

    // The frames received so far, cut by their length bytes.
    [[nodiscard]] QList<QByteArray> frames() const
    {
        QList<QByteArray> out;
        for (int i = 0; i < received.size();) {
            const int n = static_cast<quint8>(received.at(i));
            if (n == 0)
                break;
            out.append(received.mid(i, n));
            i += n;
        }
        return out;
    }
    [[nodiscard]] bool waitForFrames(int count, int ms = 3000)
    {
        return QTest::qWaitFor([&] { return frames().size() >= count; }, ms);
    }

    QByteArray received;

private:
    QString mFolder;
    QLocalServer mServer;
    bool mListening = false;
    QPointer<QLocalSocket> mFromFramewick;
    QLocalSocket mToFramewick;
};

// A report frame: edges, aspect, video size, lit registers.
inline QByteArray reportFrame(qint16 left, qint16 right, qint16 top, qint16 bottom, quint8 aspect,
                              qint16 width = 1920, qint16 height = 1080, quint8 lit = 0)
{
    QByteArray a;
    for (qint16 v : {left, right, top, bottom}) {
        a.append(static_cast<char>((v >> 8) & 0xFF));
        a.append(static_cast<char>(v & 0xFF));
    }
    a.append(static_cast<char>(aspect));
    for (qint16 v : {width, height}) {
        a.append(static_cast<char>((v >> 8) & 0xFF));
        a.append(static_cast<char>(v & 0xFF));
    }
    a.append('\0');
    a.append(static_cast<char>(lit));
    return ControlBlock::build(ControlBlock::kSelectionReport, a);
}

} // namespace FramewickTest
