#pragma once
// One connection of the HTTP control server: cuts every complete request out of what has
// arrived, lets the server route it, and writes the answer back on the same connection, which
// stays open for further requests (keep-alive, pipelining). A connection is closed when its
// request breaks a limit (answered 431, 413 or 400 first), when a header block is still not
// complete some time after its first byte (unanswered), and after a spell of silence.

#include "framewick/http/HTTPRequestParser.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class HTTPServerSocket;
class QTcpSocket;
class QTimer;

class HTTPClientHandler : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int headerDeadlineMs = 10'000;
        int idleMs = 30'000;
    };

    // Takes over the connected socket (reparented to the handler).
    HTTPClientHandler(QTcpSocket *socket, HTTPServerSocket &parent, Timing timing,
                      HTTPRequestParser::Limits limits);
    ~HTTPClientHandler() override;

    [[nodiscard]] qint64 Identifier() const { return mUid; }
    // Milliseconds since the connection last received or sent anything.
    [[nodiscard]] qint64 idleFor() const { return mLastActivity.elapsed(); }
    // Closes the connection at once; the handler deletes itself.
    void closeNow();

    void Event_DataAvailable();

signals:
    void finished(HTTPClientHandler *handler);

private:
    void write(const QByteArray &bytes);
    void serve(HTTPRequestParser::Result &request);
    void reject(int status);
    void touch();
    void finish();

    qint64 mUid = 0;
    HTTPServerSocket &mParent;
    QPointer<QTcpSocket> mSocket;
    HTTPRequestParser mParser;
    Timing mTiming;
    QTimer *mHeaderDeadline = nullptr;
    QTimer *mIdle = nullptr;
    QElapsedTimer mLastActivity;
    bool mClosing = false;
    bool mFinished = false;
};
