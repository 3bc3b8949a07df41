#pragma once
// A throwaway certificate authority and a server certificate for localhost and 127.0.0.1, made
// by the openssl tool in a temporary folder when a test starts; nothing is committed. A second,
// unrelated authority signs a server certificate that clients trusting the first one refuse.

#include <QString>
#include <QTemporaryDir>

namespace GlintarTest {

class TestCertificates {
public:
    // Makes the files; ok() tells whether the tool was there and did its job (why() says why not).
    TestCertificates();
    [[nodiscard]] bool ok() const { return mMade; }
    [[nodiscard]] QString why() const { return mFailure; }

    [[nodiscard]] QString caFile() const;         // the trusted authority (PEM)
    [[nodiscard]] QString serverCertFile() const; // signed by it
    [[nodiscard]] QString serverKeyFile() const;
    [[nodiscard]] QString strangerCertFile() const; // signed by the other authority
    [[nodiscard]] QString strangerKeyFile() const;

private:
    bool run(const QStringList &arguments);
    QTemporaryDir mDir;
    bool mMade = false;
    QString mFailure;
};

} // namespace GlintarTest
