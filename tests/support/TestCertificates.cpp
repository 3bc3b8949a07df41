/*
 * The constructor does the whole job in one pass: it writes a shared extension file, makes two
 * self-signed authorities, then a key and a signed certificate for one server under each. The
 * openssl steps go through run(), which resolves bare file names inside the temporary folder. The
 * first step that fails leaves its message in mFailure and ends the constructor, so mMade turns
 * true only after the last step succeeded. The path getters merely join a name to the folder, so
 * ask ok() before using them.
 */
#include "support/TestCertificates.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace GlintarTest {

TestCertificates::TestCertificates()
{
    if (!mDir.isValid()) {
        mFailure = QStringLiteral("no temporary folder");
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) {
        mFailure = QStringLiteral("the openssl tool is not installed");
        return;
    }
    // Both signing steps below read this file. The x509 command does not carry extensions over
    // from a request by default, so the names and the server usage have to come from here.
    QFile ext(mDir.filePath(QStringLiteral("server.ext")));
    if (!ext.open(QIODevice::WriteOnly) ||
        ext.write("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
                  "extendedKeyUsage=serverAuth\nsubjectAltName=DNS:localhost,IP:127.0.0.1\n") < 0) {
        mFailure = QStringLiteral("could not write the extension file");
        return;
    }
    // Closing flushes the buffered text to disk; without it openssl could find an empty file.
    ext.close();
    // Asks for a fresh P-256 key stored under the given name. With -nodes the key stays
    // unencrypted, so openssl never waits for a passphrase.
    const auto key = [](const QString &name) {
        return QStringList{QStringLiteral("-newkey"),
                           QStringLiteral("ec"),
                           QStringLiteral("-pkeyopt"),
                           QStringLiteral("ec_paramgen_curve:prime256v1"),
                           QStringLiteral("-nodes"),
                           QStringLiteral("-keyout"),
                           name};
    };
    for (const QString &ca : {QStringLiteral("ca"), QStringLiteral("stranger-ca")}) {
        if (!run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} +
                 key(ca + QStringLiteral(".key")) +
                 QStringList{QStringLiteral("-out"), ca + QStringLiteral(".pem"), QStringLiteral("-days"),
                             QStringLiteral("2"), QStringLiteral("-subj"),
                             QStringLiteral("/CN=Glintar test ") + ca, QStringLiteral("-addext"),
                             QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                             QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")}))
            return;
    }
    const QList<std::pair<QString, QString>> servers = {
        {QStringLiteral("server"), QStringLiteral("ca")},
        {QStringLiteral("stranger"), QStringLiteral("stranger-ca")}};
    // Both requests carry the same subject and get the same extensions, so the issuer is what sets
    // the two certificates apart.
    for (const auto &[server, ca] : servers) {
        if (!run(QStringList{QStringLiteral("req")} + key(server + QStringLiteral(".key")) +
                 QStringList{QStringLiteral("-out"), server + QStringLiteral(".csr"), QStringLiteral("-subj"),
                             QStringLiteral("/CN=localhost")}) ||
            !run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                  server + QStringLiteral(".csr"), QStringLiteral("-CA"), ca + QStringLiteral(".pem"),
                  QStringLiteral("-CAkey"), ca + QStringLiteral(".key"), QStringLiteral("-CAcreateserial"),
                  QStringLiteral("-out"), server + QStringLiteral(".pem"), QStringLiteral("-days"),
                  QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")}))
            return;
    }
    mMade = true;
}

bool TestCertificates::run(const QStringList &arguments)
{
    QProcess tool;
    tool.setWorkingDirectory(mDir.path());
    // openssl reports errors on its error channel, while readAll() below reads standard output;
    // merging puts the error text into mFailure.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral("openssl"), arguments);
    // A tool that cannot start or runs past 30 seconds fails the first test. The exit status comes
    // before the exit code because the code means nothing after a crash.
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        mFailure = QStringLiteral("openssl ") + arguments.join(u' ') + QStringLiteral(": ") +
                   QString::fromLocal8Bit(tool.readAll());
        return false;
    }
    return true;
}

QString TestCertificates::caFile() const
{
    return mDir.filePath(QStringLiteral("ca.pem"));
}
QString TestCertificates::serverCertFile() const
{
    return mDir.filePath(QStringLiteral("server.pem"));
}
QString TestCertificates::serverKeyFile() const
{
    return mDir.filePath(QStringLiteral("server.key"));
}
QString TestCertificates::strangerCertFile() const
{
    return mDir.filePath(QStringLiteral("stranger.pem"));
}
QString TestCertificates::strangerKeyFile() const
{
    return mDir.filePath(QStringLiteral("stranger.key"));
}

} // namespace GlintarTest
