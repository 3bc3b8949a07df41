/*
 * Supplies the bug reporter's texts and the program's own section of a report. Each text function
 * is generated by one macro from a name and an English default, and goes through text() to
 * lookup(), which asks the installed Qt translators and falls back to the default. GetCustomData()
 * is separate from these: it joins the run time, the connected units and the recent log into one
 * string divided by carriage returns.
 */
#include "bugreport/BugReporterConfiguration.h"

#include "app/App.h"
#include "core/VorloCore.h"

#include <QCoreApplication>

namespace BugReporterConfiguration {

QString lookup(const QString &key, const QString &defaultText, const QString &language)
{
    Q_UNUSED(language); // translators are chosen by the application, not per call
    // translate() hands back the key itself when no translator knows it.
    const QByteArray keyBytes = key.toUtf8();
    // keyBytes is a named variable so that the pointer passed here stays valid during the call.
    const QString found = QCoreApplication::translate("BugReporterConfiguration", keyBytes.constData());
    // Getting the key back is the only sign of a missing translation, so a translation spelled
    // exactly like its key also gives the default.
    return found == key ? defaultText : found;
}

namespace {
// Builds the full key: "kCancel" is looked up as "BugReporterConfiguration.kCancel".
QString text(const char *name, const QString &defaultText, const QString &language)
{
    return lookup(QStringLiteral("BugReporterConfiguration.") + QLatin1String(name), defaultText, language);
}
} // namespace

// The function's name is turned into the key by #name, so renaming a function also changes the key
// its translations are stored under. The default must be a string literal, as QStringLiteral
// requires; adjacent literals are joined, which the longer texts use. The empty default for
// language is in the header and must not be repeated here.
#define GLINTAR_BUGREPORTER_TEXT(name, defaultText)                                                          \
    QString name(const QString &language)                                                                    \
    {                                                                                                        \
        return text(#name, QStringLiteral(defaultText), language);                                           \
    }

GLINTAR_BUGREPORTER_TEXT(kBugReporterTitle, "Glintar Control Bug Reporter")
GLINTAR_BUGREPORTER_TEXT(kTabPanelDescription, "Description")
GLINTAR_BUGREPORTER_TEXT(kTabPanelYourDetails, "Your details")
GLINTAR_BUGREPORTER_TEXT(kNameLabel, "Name")
GLINTAR_BUGREPORTER_TEXT(kEmailLabel, "E-Mail Address")
GLINTAR_BUGREPORTER_TEXT(kCompanyLabel, "Your Company:")
GLINTAR_BUGREPORTER_TEXT(kComputer, "Your Computer:")
GLINTAR_BUGREPORTER_TEXT(kProduct, "Product:")
GLINTAR_BUGREPORTER_TEXT(kClassification, "Classification:")
GLINTAR_BUGREPORTER_TEXT(kCommentLabel, "Comments:")
GLINTAR_BUGREPORTER_TEXT(kReproduce, "Steps to reproduce:")
GLINTAR_BUGREPORTER_TEXT(kCancel, "Cancel")
GLINTAR_BUGREPORTER_TEXT(kSend, "Send")
GLINTAR_BUGREPORTER_TEXT(kSave, "Save...")
GLINTAR_BUGREPORTER_TEXT(kClassificationNotSet, "Not set")
GLINTAR_BUGREPORTER_TEXT(kClassificationCrash, "Crash")
GLINTAR_BUGREPORTER_TEXT(kClassificationApplicationFreezed, "Application freezed")
GLINTAR_BUGREPORTER_TEXT(kClassificationDataLoss, "Data loss")
GLINTAR_BUGREPORTER_TEXT(kClassificationSecurityProblem, "Security problem")
GLINTAR_BUGREPORTER_TEXT(kClassificationPerformance, "Performance")
GLINTAR_BUGREPORTER_TEXT(kClassificationUserInterface, "User interface")
GLINTAR_BUGREPORTER_TEXT(kClassificationUsability, "Usability")
GLINTAR_BUGREPORTER_TEXT(kClassificationBug, "Bug")
GLINTAR_BUGREPORTER_TEXT(kClassificationImportantBug, "Important bug")
GLINTAR_BUGREPORTER_TEXT(kReasonException, "")
GLINTAR_BUGREPORTER_TEXT(kInternetTrouble,
                         "There is a problem with the internet connection. You can now save the "
                         "report and send it manually by email.")
GLINTAR_BUGREPORTER_TEXT(kFailedToCreateTextFile, "Failed to create text file.")
GLINTAR_BUGREPORTER_TEXT(kFileSaved, "The file was saved. Please email it to %. Thank you.")

#undef GLINTAR_BUGREPORTER_TEXT

QString GetCustomData(const App *app)
{
    const QChar cr(13);
    // A null app is allowed and gives a run time of 0 and an empty unit list.
    const double runTime = app ? app->GetApplicationRunTime() : 0.0;
    const QString units = app ? app->glListString() : QString();
    // The recent log as GetRecentLog joins it, each entry made one line: the CRs of the custom
    // data are then its own joins alone, and the report's debug-log copy can show it a line each.
    QString recent;
    // as_const keeps the loop from detaching, and so copying, the shared log list.
    for (const QString &entry : std::as_const(VorloCore::recentLog))
        recent += cr + VorloCore::asOneLine(entry);
    // With a run time of 12.5, no units and the log entries "a" and "b", the parts between
    // carriage returns are "Run Time: 12.5", " Connected Glintars:", an empty one, "Recent Log:",
    // "a" and "b". Each entry brings its own leading CR, so none follows "Recent Log:" here.
    return QStringLiteral("Run Time: ") + QString::number(runTime) + cr +
           QStringLiteral(" Connected Glintars:") + cr + units + cr + QStringLiteral("Recent Log:") + recent;
}

} // namespace BugReporterConfiguration
