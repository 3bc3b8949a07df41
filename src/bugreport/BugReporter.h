#pragma once
// The bug-report window and the crash handling around it.
//
// The window states why it opened, asks what the user was doing and how to reach them, and
// sends the report to the report service as an HTTPS form post or saves it as a text file. Its
// controls sit at fixed places in a 600 x 420 window; several lie outside that area on purpose
// (the tab panel with the company, computer, product, classification and comment fields, the
// steps, the Cancel button and the status line) and still feed the report.
//
// The class-level operations are the crash entry points: init() reserves 1 MiB and installs the
// native-exception and fatal-signal hooks; UnhandledException() and ShowExceptionReporter()
// build one report window, show it modally and, for an unhandled or a native exception, end the
// process with exit code 1. Only the GUI thread builds a window: a report from another thread
// is handed over first. One report runs at a time: a failure while a report is under way logs
// and ends the process with code 1.

#include "bugreport/BugReporterEnvironment.h"
#include "platform/crash/CaughtException.h"

#include <QDialog>
#include <QHash>
#include <QRect>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;

class BugReporter final : public QDialog {
    Q_OBJECT

public:
    // Builds the window hidden, with all its controls. The services must outlive the window.
    explicit BugReporter(BugReporterEnvironment services, QWidget *parent = nullptr);
    ~BugReporter() override;

    // --- class-level crash handling ---------------------------------------------------------------

    // The environment every report window of the crash paths uses (set before init()).
    static void setEnvironment(BugReporterEnvironment services);
    [[nodiscard]] static const BugReporterEnvironment &environment();
    // Allocates the 1 MiB reserve (touched, so releasing it frees memory) and installs the hooks:
    // the fatal-signal hook on the first call only, the native-exception hook anew each call.
    static void init();
    // An exception no handler caught. On the GUI thread: the report, then exit code 1 (false
    // only if the exit returned). Off it: kept (the latest wins) and handed to the GUI thread;
    // true at once.
    static bool UnhandledException(const CaughtException &exception);
    // A report for a native failure: reason as given, the details carrying a fresh exception
    // with the stack of this call. Returns when the window has closed; ends nothing.
    static void ShowExceptionReporter(const QString &reason, const QStringList &backTraceLines);
    // The size of the reserve now held (0 once a report has released it).
    [[nodiscard]] static qsizetype reserveSize();

    // --- text functions -------------------------------------------------------------------------

    // Bytes as "N Bytes", "N KB" or "N MB": the unit chosen at 1500 before rounding.
    [[nodiscard]] static QString FormatMemory(double bytes);
    // "yyyy-MM-dd HH:mm:ss", or "n/a" for no (an invalid) date.
    [[nodiscard]] static QString DateString(const QDateTime &date);
    [[nodiscard]] static QString GetExceptionName(const CaughtException &exception) { return exception.type; }
    // The full class name of the object as the run-time type information gives it.
    [[nodiscard]] static QString GetObjectClassName(const QObject *object);

    // --- the report ------------------------------------------------------------------------------

    // The report lines from the fields as they stand (each line without its line end).
    [[nodiscard]] QStringList MakeReport() const;
    // The five look-ups: three answers or more offer sending.
    void CheckSending();
    void SetClassificationBugReport();
    // Builds the diagnostics from the exception (nullptr: none); every line goes to the debug log.
    void SetDetails(const CaughtException *exception);
    void DoSend();
    void DoSave();

    bool HaveInternet = false;
    QString ReasonText;
    QStringList BackTraceLines;
    [[nodiscard]] const QString &details() const { return mIDetails; }

    // Controls, by their names.
    QLabel *Status = nullptr;
    QPushButton *SendButton = nullptr;
    QTimer *Timer1 = nullptr;
    ReportTransport *sock = nullptr;
    QTabWidget *Tab = nullptr;
    QLineEdit *iCompany = nullptr;
    QLabel *LabelCompany = nullptr;
    QLineEdit *iComputer = nullptr;
    QLabel *LabelComputer = nullptr;
    QLineEdit *iProduct = nullptr;
    QLabel *LabelProduct = nullptr;
    QComboBox *iClassification = nullptr;
    QLabel *LabelClassification = nullptr;
    QLabel *LabelComment = nullptr;
    QPlainTextEdit *iComment = nullptr;
    QPushButton *CancelButton = nullptr;
    QLabel *StepLabel = nullptr;
    QPlainTextEdit *iSteps = nullptr;
    QLineEdit *iEmail = nullptr;
    QLabel *LabelEmail = nullptr;
    QLabel *LabelName = nullptr;
    QLineEdit *iName = nullptr;
    QLabel *Reason = nullptr;
    QPlainTextEdit *iDescription = nullptr;
    QLabel *StaticText4 = nullptr;
    QLabel *ContactInfo = nullptr;
    QLabel *THanks = nullptr;

    // Where a control lies in the window's content area now (also for those on the tab panel).
    [[nodiscard]] QRect windowRect(const QWidget *control) const;

    // The event handlers.
    void SendButton_Action();
    void Timer1_Action();
    void sock_Connected();
    void sock_Error(int code);
    void sock_PageReceived(const QString &url, int httpStatus, const QByteArray &headers,
                           const QByteArray &body);
    void Tab_Open();
    void iComputer_Open();
    void iProduct_Open();
    void CancelButton_Action();

    // Escape and the close box go through the Cancel button.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // On the GUI thread: the report for the exception an UnhandledException() off it kept, if no
    // earlier hand-over took it already.
    static void reportDelayedException();
    enum Anchor { L = 1, T = 2, R = 4, B = 8 };
    struct Placement {
        QRect rect; // in window coordinates at 600 x 420
        int anchors = 0;
    };
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void place(QWidget *control, int left, int top, int width, int height, int anchors);
    void applyPlacements();
    QString log(const QString &text) const;

    BugReporterEnvironment mSvc;
    QString mIDetails;
    QHash<QWidget *, Placement> mPlacements;
};
