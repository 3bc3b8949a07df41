// The report window's behaviour: composing the report, the connectivity test, sending and
// saving, the replies, the classification list and the small text functions.
#include "bugreport/BugReporter.h"

#include "bugreport/BugReporterConfiguration.h"
#include "core/VorloCore.h"
#include "core/WholeFile.h"
#include "core/gui/PlainText.h"
#include "platform/crash/CaughtException.h"
#include "platform/folders/UserFolders.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <typeinfo>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kReportPath = QStringLiteral("/report/glintar-control.php");

// Every line end (CR LF, a lone CR, a lone LF) becomes one cut; a final line end leaves a last,
// empty piece.
QStringList linesOf(QString text)
{
    // CR LF must go first: replacing lone CRs before it would turn each pair into two line ends.
    // "a\r\nb\rc\n" becomes "a", "b", "c" and an empty piece.
    text.replace(kCrLf, QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}
} // namespace

// Reads the fields as they stand at the call, so edits made after a failed attempt are in the next
// one. The result has no line ends inside its entries from the multi-line fields; DoSend() and
// DoSave() add CR LF themselves.
QStringList BugReporter::MakeReport() const
{
    QStringList lines;
    lines << QStringLiteral("Reason: ") + Reason->text() << QStringLiteral("Name: ") + iName->text()
          << QStringLiteral("Company: ") + iCompany->text() << QStringLiteral("Email: ") + iEmail->text()
          << QStringLiteral("Computer: ") + iComputer->text()
          << QStringLiteral("Product: ") + iProduct->text()
          << QStringLiteral("Classification: ") + iClassification->currentText();
    lines << QString() << QStringLiteral("Description:") << linesOf(iDescription->toPlainText());
    lines << QString() << QStringLiteral("Steps:") << linesOf(iSteps->toPlainText());
    lines << QString() << QStringLiteral("Comment:") << linesOf(iComment->toPlainText());
    lines << QString() << QStringLiteral("Details:") << linesOf(mIDetails);
    // When DoSend() joins the lines, this empty entry gives the text its closing line end.
    lines << QString();
    return lines;
}

// Both crash entry points call this before exec(), and the look-ups run one by one on the calling
// thread, so slow name servers delay the window's appearance.
void BugReporter::CheckSending()
{
    int answers = 0;
    if (!mSvc.resolver)
        VorloCore::Log(VorloCore::kError,
                       QStringLiteral("Bug report: no name look-up; the report can only be saved."));
    // All five are always asked, one after the other.
    for (const QString &host : mSvc.connectivityHosts) {
        // Without a resolver the count stays 0, which leads to the Save caption below.
        if (mSvc.resolver && !mSvc.resolver->LookupIPAddress(host).isEmpty())
            ++answers;
    }
    // Three names must resolve, so with five hosts two may fail and the report can still be sent.
    if (answers >= 3) {
        HaveInternet = true;
        SendButton->setText(PlainText::caption(BugReporterConfiguration::kSend()));
    } else {
        SendButton->setText(PlainText::caption(BugReporterConfiguration::kSave()));
    }
}

void BugReporter::SendButton_Action()
{
    // The key is read again at the click, so the action follows the key's state at that moment
    // even if the caption has not caught up.
    const bool alt = mSvc.keys && mSvc.keys->altHeld();
    if (alt || !HaveInternet)
        DoSave();
    else
        DoSend();
}

void BugReporter::Timer1_Action()
{
    // Repeats the test of SendButton_Action(); the two must stay alike, or the button would name
    // one action and do the other.
    const bool alt = mSvc.keys && mSvc.keys->altHeld();
    SendButton->setText(PlainText::caption(alt || !HaveInternet ? BugReporterConfiguration::kSave()
                                                                : BugReporterConfiguration::kSend()));
}

void BugReporter::DoSend()
{
    const QByteArray text = MakeReport().join(kCrLf).toUtf8();
    // Percent-encoding keeps the report from breaking the form: "a&b" is sent as "a%26b", so an
    // ampersand in the text cannot start a new field, and CR LF travels as %0D%0A.
    const QByteArray body = QByteArrayLiteral("text=") + QUrl::toPercentEncoding(QString::fromUtf8(text)) +
                            QByteArrayLiteral("&reason=") + QUrl::toPercentEncoding(ReasonText);
    if (!sock) {
        VorloCore::Log(VorloCore::kError, QStringLiteral("Bug report: no transport to send with."));
        // Shows "Error: 0" in the status line and leaves the window open, so the report can still
        // be saved with Alt held.
        sock_Error(0);
        return;
    }
    sock->post(QUrl(QStringLiteral("https://") + mSvc.reportHost + kReportPath), body);
}

void BugReporter::sock_Connected()
{
    Status->setText(QStringLiteral("Connected"));
}

void BugReporter::sock_PageReceived(const QString &url, int httpStatus, const QByteArray &headers,
                                    const QByteArray &body)
{
    Q_UNUSED(url);
    Q_UNUSED(headers);
    Status->setText(QStringLiteral("Page Received: ") + QString::number(httpStatus));
    // The service confirms with a body that begins with "OK"; the HTTP status decides nothing.
    if (QString::fromUtf8(body.left(2)).compare(QStringLiteral("OK"), Qt::CaseInsensitive) == 0)
        accept();
}

void BugReporter::sock_Error(int code)
{
    switch (code) {
    case 102:
        return; // the connection was lost: the user may try again
    case 103:
        // Cleared first: from here on SendButton_Action() saves and Timer1_Action() shows the Save
        // caption, even if the user cancels the dialog that DoSave() opens.
        HaveInternet = false;
        if (mSvc.ask)
            mSvc.ask->showMessage(AskUser::Icon::Warning, BugReporterConfiguration::kInternetTrouble());
        DoSave();
        return;
    default:
        Status->setText(QStringLiteral("Error: ") + QString::number(code));
    }
}

// The window closes just when the file was written. A missing dialog, a cancelled choice or a
// failed write returns early and leaves it open, so the text typed so far is not lost.
void BugReporter::DoSave()
{
    if (!mSvc.files) {
        VorloCore::Log(VorloCore::kError,
                       QStringLiteral("Bug report: no save dialog; the report cannot be saved."));
        return;
    }
    const QString fileName = QStringLiteral("Report.txt");
    // Never the working folder: it is wherever the program was started from.
    const QString proposed = mSvc.dialogFolder ? mSvc.dialogFolder->proposedPath(fileName)
                                               : QDir(UserFolders::documentsFolder()).filePath(fileName);
    const QString path = mSvc.files->chooseSaveFile(this, proposed);
    if (path.isEmpty())
        return;
    // Told before the write, so the shared folder object learns of the choice even when writing
    // fails.
    if (mSvc.dialogFolder)
        mSvc.dialogFolder->chosen(path);
    // Every line gets its own CR LF, the empty last one too, so the file ends with one more line
    // end than the text DoSend() joins.
    QByteArray content;
    for (const QString &line : MakeReport())
        content += line.toUtf8() + QByteArrayLiteral("\r\n");
    const WholeFile::Result written = WholeFile::write(path, content);
    if (!written) {
        VorloCore::Log(VorloCore::kError, QStringLiteral("Bug report not saved: ") + written.error);
        if (mSvc.ask)
            mSvc.ask->showMessage(AskUser::Icon::Stop, BugReporterConfiguration::kFailedToCreateTextFile());
        return;
    }
    if (mSvc.ask) {
        QString message = BugReporterConfiguration::kFileSaved();
        // Each percent sign in the message is replaced by the support address, so its wording can
        // hold no literal one.
        message.replace(QLatin1Char('%'), mSvc.supportEmail);
        mSvc.ask->showMessage(AskUser::Icon::Note, message);
    }
    accept();
}

void BugReporter::SetClassificationBugReport()
{
    using namespace BugReporterConfiguration;
    // addItems() appends, so this must run once per window. The empty first entry is the one
    // selected, which leaves the report's classification blank until the user picks one.
    iClassification->addItems({QString(), kClassificationNotSet(), kClassificationCrash(),
                               kClassificationApplicationFreezed(), kClassificationDataLoss(),
                               kClassificationSecurityProblem(), kClassificationPerformance(),
                               kClassificationUserInterface(), kClassificationUsability(),
                               kClassificationBug(), kClassificationImportantBug()});
    iClassification->setCurrentIndex(0);
}

QString BugReporter::DateString(const QDateTime &date)
{
    if (!date.isValid())
        return QStringLiteral("n/a");
    // Case matters in the pattern: MM is the month and mm the minute, and HH counts to 23, so
    // three in the afternoon reads 15:00:00. No time zone is written.
    return date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString BugReporter::GetObjectClassName(const QObject *object)
{
    // typeid on a dereferenced null pointer would throw std::bad_typeid, here in the middle of a
    // crash report.
    if (!object)
        return {};
    // typeid sees the object's dynamic type, so this also names subclasses that lack Q_OBJECT,
    // where the meta-object would give the base class.
    return CaughtException::demangle(typeid(*object).name());
}

// Returns its argument so that SetDetails() can log a line and append it in one expression.
QString BugReporter::log(const QString &text) const
{
    VorloCore::writeDebugLog(text);
    return text;
}
