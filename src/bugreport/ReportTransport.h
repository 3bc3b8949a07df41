#pragma once
// The report window's secure HTTP client: one form post at a time, in the background, with the
// outcome as signals on the GUI thread. Error codes are the window's: 102 the connection was
// lost or closed by the other side, 103 the host name could not be resolved, any other code
// another failure (see HttpsReportTransport for the full mapping).

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class ReportTransport : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~ReportTransport() override = default;
    // Starts a POST of the form body (application/x-www-form-urlencoded) to url, dropping any
    // request still running. Returns at once.
    virtual void post(const QUrl &url, const QByteArray &formBody) = 0;

signals:
    // The secure connection to the service stands.
    void connected();
    // The request failed before a reply arrived.
    void error(int code);
    // A reply arrived, whatever its status: the address, the HTTP status, the raw headers
    // ("Name: value" lines) and the body.
    void pageReceived(const QString &url, int httpStatus, const QByteArray &headers, const QByteArray &body);
};
