// The private socket folder (owner-only, checked) and its stale-socket rule, and the peer check
// on a real socket pair with the user and process played by a stand-in source.

#include "ipc/PeerCheck.h"
#include "ipc/SocketFolder.h"
#include "support/PeerDoubles.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {
// Points the socket folder at a test directory for the object's lifetime. The destructor unsets
// the variable and does not put an earlier value back, so two of these must not overlap: the end
// of one would clear the other's folder.
struct ScopedEnv {
    explicit ScopedEnv(const QByteArray &value) { qputenv(SocketFolder::kOverrideVariable, value); }
    ~ScopedEnv() { qunsetenv(SocketFolder::kOverrideVariable); }
};
} // namespace

class TestSocketFolder : public QObject {
    Q_OBJECT

private slots:
    void override_folder_is_made_private()
    {
        QTemporaryDir dir;
        // The subfolder does not exist yet when locate() runs, unlike the ready-made folder of the
        // next test.
        const QString folder = dir.path() + QStringLiteral("/ipc");
        ScopedEnv env(folder.toLocal8Bit());
        const auto where = SocketFolder::locate();
        QVERIFY2(where.ok(), qPrintable(where.error));
        QCOMPARE(where.folder, folder);
        QCOMPARE(SocketFolder::listenerPath(where.folder), folder + QStringLiteral("/glintar"));
        QCOMPARE(SocketFolder::talkerPath(where.folder), folder + QStringLiteral("/glintaroculet"));
    }

    void open_folder_is_refused()
    {
        QTemporaryDir dir;
        // Mode 0750: the group may list and enter the folder, which is enough for a refusal
        // although others get nothing.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadGroup | QFile::ExeGroup);
        ScopedEnv env(dir.path().toLocal8Bit());
        const auto where = SocketFolder::locate();
        QVERIFY(!where.ok());
        QVERIFY(where.folder.isEmpty());
        QVERIFY(where.error.contains(QStringLiteral("open to other users")));

        const QString file = dir.path() + QStringLiteral("/plain");
        // The temporary QFile creates the file and closes it at the end of the statement.
        // checkPrivate() answers with a reason, so a non-empty text is the refusal.
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        QVERIFY(!SocketFolder::checkPrivate(file).isEmpty());
    }

    void stale_socket_removed_only_if_ours()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/glintar");
        QVERIFY(SocketFolder::removeStaleSocket(path)); // nothing there
        // A socket file of ours stands for the one a crashed run leaves behind.
        {
            QLocalServer server;
            QVERIFY(server.listen(path));
            QVERIFY(Peer::isOwnSocketFile(path));
            // The server is still listening here, so removal does not depend on the path being
            // unanswered.
            QVERIFY(SocketFolder::removeStaleSocket(path));
            QVERIFY(!QFile::exists(path));
        }
        // A plain file in the socket's place is left alone.
        QFile plain(path);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QString why;
        QVERIFY(!SocketFolder::removeStaleSocket(path, &why));
        QVERIFY(QFile::exists(path));
        QVERIFY(why.contains(QStringLiteral("left alone")));
    }

    void peer_check_on_a_real_pair()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/s");
        QLocalServer server;
        QVERIFY(server.listen(path));
        QLocalSocket client;
        client.connectToServer(path);
        // Both ends live in this one thread. The connection completes through the listen backlog,
        // so the client can be waited for before the server takes it in.
        QVERIFY(client.waitForConnected(2000));
        QVERIFY(server.waitForNewConnection(2000));
        // The accepted socket is a child of the server and goes with it.
        QLocalSocket *accepted = server.nextPendingConnection();
        QVERIFY(accepted);
        const qintptr fd = accepted->socketDescriptor();

        Peer::SystemCredentialSource system;
        const PeerCheck check(system);
        // An expected process of 0 stands for no demand on the process, so the matching user
        // suffices. Both ends belong to this process, which makes getpid() + 1 a sure mismatch.
        QCOMPARE(check.check(fd, 0), PeerCheck::Verdict::Accepted);
        QCOMPARE(check.check(fd, ::getpid()), PeerCheck::Verdict::Accepted);
        QCOMPARE(check.check(fd, ::getpid() + 1), PeerCheck::Verdict::OtherProcess);
        QCOMPARE(check.check(-1, 0), PeerCheck::Verdict::UnknownPeer);

        GlintarTest::OtherUserSource other;
        const PeerCheck otherCheck(other);
        // The expected process is our own, yet the user mismatch is what gets reported.
        QCOMPARE(otherCheck.check(fd, ::getpid()), PeerCheck::Verdict::OtherUser);
        QVERIFY(
            otherCheck.describe(fd, PeerCheck::Verdict::OtherUser).contains(QStringLiteral("another user")));
    }
};

QTEST_GUILESS_MAIN(TestSocketFolder)
#include "tst_socket_folder.moc"
