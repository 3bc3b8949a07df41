// The report window: its controls at their places (several outside the view on purpose), the
// report composed from every field, the connectivity rule, the Alt caption flip, the replies
// and socket errors, saving, and Escape through the out-of-view Cancel button.
#include "bugreport/BugReporter.h"
#include "bugreport/BugReporterConfiguration.h"
#include "support/BugReporterFakes.h"

#include <GlintarVersion.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using namespace BugReportTest;

namespace {
// HOME and XDG_CONFIG_HOME point at `home` (the account's user-dirs.dirs is read from there)
// while this lives; afterwards they are as they were, unset included.
class EnvironmentFor {
public:
    // HOME alone is not enough: a user-dirs.dirs is looked up under XDG_CONFIG_HOME when that is
    // set, so a value inherited from the real session would win over `home`. A relative `home`
    // makes both variables relative, which the relative-HOME test relies on.
    explicit EnvironmentFor(const QString &home)
    {
        set("HOME", QFile::encodeName(home));
        set("XDG_CONFIG_HOME", QFile::encodeName(home + u"/.config"_s));
    }
    // Restores in the order of saving, which is right only because the constructor sets two
    // different names. With the same name set twice, the second entry would hold the first
    // replacement and be written last.
    ~EnvironmentFor()
    {
        for (const Saved &saved : mSaved) {
            if (saved.wasSet)
                qputenv(saved.name, saved.value);
            else
                qunsetenv(saved.name);
        }
    }
    // A copy would put the saved values back a second time when it ends, over whatever was set in
    // between.
    EnvironmentFor(const EnvironmentFor &) = delete;
    EnvironmentFor &operator=(const EnvironmentFor &) = delete;

private:
    // `name` is kept as a bare pointer, so it must outlive the guard; both callers pass string
    // literals. `wasSet` is needed because qgetenv gives an empty array for an unset variable as
    // well as for one set to nothing.
    struct Saved {
        const char *name;
        bool wasSet;
        QByteArray value;
    };
    // The old state has to be recorded before qputenv overwrites it, or the destructor would
    // restore the replacement.
    void set(const char *name, const QByteArray &value)
    {
        mSaved.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv(name, value);
    }
    QList<Saved> mSaved;
};
} // namespace

// Each test builds its own Fixture first and the window second, so the window is destroyed while
// the fakes it uses still exist. The fakes stay reachable through `fx` after the window is made,
// so a test changes what they answer in mid-run and calls the window's actions directly instead of
// waiting for its timer.
class TestBugReportWindow : public QObject {
    Q_OBJECT

private slots:
    // Rectangles are in window coordinates against a view of 600 by 420. SendButton ends at
    // 460+120=580 and 380+20=400, so it is in view; Tab starts at x 763, beyond the right edge;
    // Status ends at y -32+20=-12, above the top.
    void controlsAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<bool>("inView");
        QTest::newRow("Status") << "Status" << QRect(796, -32, 346, 20) << false;
        QTest::newRow("SendButton") << "SendButton" << QRect(460, 380, 120, 20) << true;
        QTest::newRow("Tab") << "Tab" << QRect(763, 7, 560, 354) << false;
        QTest::newRow("iCompany") << "iCompany" << QRect(930, 82, 373, 22) << false;
        QTest::newRow("LabelComputer") << "LabelComputer" << QRect(783, 149, 135, 20) << false;
        QTest::newRow("iClassification") << "iClassification" << QRect(930, 214, 373, 20) << false;
        QTest::newRow("iComment") << "iComment" << QRect(930, 247, 373, 97) << false;
        QTest::newRow("CancelButton") << "CancelButton" << QRect(911, 380, 95, 20) << false;
        QTest::newRow("StepLabel") << "StepLabel" << QRect(796, 75, 520, 20) << false;
        QTest::newRow("iSteps") << "iSteps" << QRect(796, 107, 520, 117) << false;
        QTest::newRow("iEmail") << "iEmail" << QRect(139, 339, 245, 22) << true;
        QTest::newRow("LabelEmail") << "LabelEmail" << QRect(20, 341, 107, 20) << true;
        QTest::newRow("LabelName") << "LabelName" << QRect(20, 309, 108, 20) << true;
        QTest::newRow("iName") << "iName" << QRect(139, 307, 245, 22) << true;
        QTest::newRow("Reason") << "Reason" << QRect(20, 20, 520, 35) << true;
        QTest::newRow("iDescription") << "iDescription" << QRect(20, 103, 560, 160) << true;
        QTest::newRow("StaticText4") << "StaticText4" << QRect(20, 67, 560, 24) << true;
        QTest::newRow("ContactInfo") << "ContactInfo" << QRect(20, 275, 567, 20) << true;
        QTest::newRow("THanks") << "THanks" << QRect(20, 381, 370, 18) << true;
    }
    void controlsAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        QFETCH(bool, inView);
        Fixture fx;
        BugReporter window(fx.services());
        QVERIFY(!window.isVisible());
        window.show();
        // Geometry is compared only once the window is on screen, so that the events show() causes
        // have been handled.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(600, 420));
        // The lookup goes by object name, so the names in the table must match those the window
        // gives its controls. The check below ends the row before a null pointer is used.
        auto *control = window.findChild<QWidget *>(name);
        QVERIFY(control);
        QCOMPARE(window.windowRect(control), rect);
        const QRect view(0, 0, 600, 420);
        QCOMPARE(view.contains(window.windowRect(control)), inView);
        // Outside the view means wholly outside. A control cut by an edge would be neither
        // contained nor clear of the view, and would fail here.
        if (!inView)
            QVERIFY(!view.intersects(window.windowRect(control)));
    }

    // The window grows by 300 across and 80 down. Tab takes up both (560+300=860, 354+80=434);
    // iSteps widens to 820 and moves down to 107+80=187 at its old height; SendButton moves by
    // both to 760, 460; iName only moves down, 307+80=387; Status does not move.
    void resizingFollowsTheAnchorsAndKeepsTheMinimum()
    {
        Fixture fx;
        BugReporter window(fx.services());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(900, 500);
        // A window system may apply a resize later, so the size is polled before any control is
        // measured.
        QTRY_COMPARE(window.size(), QSize(900, 500));
        QCOMPARE(window.windowRect(window.Tab), QRect(763, 7, 860, 434));
        QCOMPARE(window.windowRect(window.iSteps), QRect(796, 187, 820, 117));
        QCOMPARE(window.windowRect(window.SendButton), QRect(760, 460, 120, 20));
        // 911+300=1211, still to the right of the new width of 900: the button moves with the
        // right edge, so widening the window cannot uncover it.
        QCOMPARE(window.windowRect(window.CancelButton).left(), 1211); // never comes into view
        QCOMPARE(window.windowRect(window.Status), QRect(796, -32, 346, 20));
        QCOMPARE(window.windowRect(window.iName), QRect(139, 387, 245, 22));
        QCOMPARE(window.minimumSize(), QSize(600, 420));
    }

    void textsAndFieldsFilledAtCreation()
    {
        Fixture fx;
        BugReporter window(fx.services());
        QCOMPARE(window.windowTitle(), QStringLiteral("Glintar Control Bug Reporter"));
        QCOMPARE(window.Tab->tabText(0), QStringLiteral("Description"));
        QCOMPARE(window.Tab->tabText(1), QStringLiteral("Your details"));
        QCOMPARE(window.iComputer->text(), QStringLiteral("bench-pc"));
        QCOMPARE(window.iProduct->text(), QString::fromUtf8(GlintarVersion::kLongVersion));
        QCOMPARE(window.CancelButton->text(), QStringLiteral("Cancel"));
        QVERIFY(window.SendButton->isDefault());
        window.SetClassificationBugReport();
        // Eleven entries make index 10 the last one. Entry 0, the one selected, is what the report
        // test below sees as a "Classification: " line with nothing after it.
        QCOMPARE(window.iClassification->count(), 11);
        QCOMPARE(window.iClassification->currentIndex(), 0);
        QCOMPARE(window.iClassification->itemText(3), QStringLiteral("Application freezed"));
        QCOMPARE(window.iClassification->itemText(10), QStringLiteral("Important bug"));
    }

    // Three and two are the rows on either side of the limit; five and none are the extremes.
    void connectivityNeedsThreeOfFive_data()
    {
        QTest::addColumn<int>("answering");
        QTest::addColumn<bool>("haveInternet");
        QTest::newRow("five") << 5 << true;
        QTest::newRow("three") << 3 << true;
        QTest::newRow("two") << 2 << false;
        QTest::newRow("none") << 0 << false;
    }
    void connectivityNeedsThreeOfFive()
    {
        QFETCH(int, answering);
        QFETCH(bool, haveInternet);
        Fixture fx;
        // The last names answer, so a test that stops asking early fails.
        fx.resolver->answering = connectivityHosts().mid(5 - answering);
        BugReporter window(fx.services());
        window.CheckSending();
        // The whole list must have been asked, in its order and without repeats, even when the
        // result is already settled after a few names.
        QCOMPARE(fx.resolver->asked, connectivityHosts());
        QCOMPARE(window.HaveInternet, haveInternet);
        QCOMPARE(window.SendButton->text(),
                 haveInternet ? QStringLiteral("Send") : QStringLiteral("Save..."));
    }

    // The Alt key is polled, not received as an event: changing the fake key has no effect on the
    // caption until Timer1_Action runs. Calling it directly spares the test the 500 ms wait.
    void altTurnsTheCaptionAndThePressToSaving()
    {
        Fixture fx;
        BugReporter window(fx.services());
        window.CheckSending();
        fx.keys->alt = true;
        window.Timer1_Action();
        QCOMPARE(window.SendButton->text(), QStringLiteral("Save..."));
        // The fake file dialog has no path set and so acts as cancelled: the request is counted,
        // nothing is written and the window can be used further.
        window.SendButton_Action();
        QCOMPARE(fx.files->asked, 1);
        QVERIFY(fx.transport->posts.isEmpty());
        fx.keys->alt = false;
        window.Timer1_Action();
        QCOMPARE(window.SendButton->text(), QStringLiteral("Send"));
        // Without a connection it stays on saving, Alt or not.
        window.HaveInternet = false;
        window.Timer1_Action();
        // Alt is up at this point, so the caption follows from HaveInternet alone.
        QCOMPARE(window.SendButton->text(), QStringLiteral("Save..."));
        QCOMPARE(window.Timer1->interval(), 500);
        // The window was never shown here, so the timer must already be running from its creation.
        QVERIFY(window.Timer1->isActive());
    }

    // Checks the report by position: seven heading lines, a blank one, then the description, the
    // steps and the details. Inserting or dropping a line shifts every index used below.
    void reportFromEveryFieldWithItsLineEnds()
    {
        Fixture fx;
        BugReporter window(fx.services());
        window.SetClassificationBugReport();
        // The label carries a fixed prefix that the report leaves out. Of the two blanks in the
        // expected "Reason:  std::runtime_error", one belongs to the report's heading and one to
        // the text set here.
        window.Reason->setText(BugReporterConfiguration::kReasonException() +
                               QStringLiteral(" std::runtime_error"));
        window.iName->setText(QStringLiteral("Ann"));
        window.iCompany->setText(QStringLiteral("Studio"));
        // Three kinds of line end in one text: CR, LF and CR LF must each count as a single break.
        // The closing CR LF leaves an empty fourth line, which is the last of the 13 items
        // compared first.
        window.iDescription->setPlainText(QStringLiteral("one\rtwo\nthree\r\n"));
        window.iSteps->setPlainText(QStringLiteral("step"));
        window.SetDetails(nullptr);
        const QStringList report = window.MakeReport();
        QCOMPARE(report.mid(0, 13),
                 (QStringList{u"Reason:  std::runtime_error"_s, u"Name: Ann"_s, u"Company: Studio"_s,
                              u"Email: "_s, u"Computer: bench-pc"_s,
                              QStringLiteral("Product: ") + QString::fromUtf8(GlintarVersion::kLongVersion),
                              u"Classification: "_s, u""_s, u"Description:"_s, u"one"_s, u"two"_s, u"three"_s,
                              u""_s}));
        // The blank line at index 13 separates the sections and comes on top of the empty line
        // that ended the description.
        QCOMPARE(report.mid(13, 3), (QStringList{u""_s, u"Steps:"_s, u"step"_s}));
        // If the heading were missing, indexOf would give -1 and at(0) the "Reason:" line, which
        // is not empty, so the check fails in that case too.
        QCOMPARE(report.at(report.indexOf(QStringLiteral("Details:")) + 1), QString()); // empty reason
        QCOMPARE(report.last(), QString());
        // The details' CR-separated custom data becomes lines of their own.
        QVERIFY(report.contains(QStringLiteral(" Connected Glintars:")));
    }

    void sendPostsTheFormWithReservedAndNonAsciiText()
    {
        Fixture fx;
        BugReporter window(fx.services());
        window.ReasonText = QStringLiteral("C++ exception");
        // Each sign here has a meaning in an encoded form: a bare & would end the field, + would
        // turn into a blank and % would start an escape. The last % has nothing after it, and ü
        // and € take two and three bytes in UTF-8.
        window.iDescription->setPlainText(QStringLiteral("a&b=c+d%e ü€ 100%"));
        // Without this check the window counts as having no connection, and the press below would
        // save instead of posting.
        window.CheckSending();
        window.SendButton_Action();
        QCOMPARE(fx.transport->posts.size(), 1);
        QCOMPARE(fx.transport->posts.first().first,
                 QUrl(QStringLiteral("https://127.0.0.1:1/report/glintar-control.php")));
        const auto fields = decodeForm(fx.transport->posts.first().second);
        QCOMPARE(fields.value(QStringLiteral("reason")), QStringLiteral("C++ exception"));
        const QString text = fields.value(QStringLiteral("text"));
        // MakeReport is called again for the comparison; this holds because no field has changed
        // since the press.
        QCOMPARE(text, window.MakeReport().join(QStringLiteral("\r\n")));
        QVERIFY(text.contains(QStringLiteral("\r\na&b=c+d%e ü€ 100%\r\n")));
        // The last report line is empty: the text ends with its line end (the file adds one more).
        QVERIFY(text.endsWith(QStringLiteral("\r\n")));
    }

    // Only the first two bytes decide, in either case, and the HTTP status does not: a 500 with
    // "oK" closes the window, a 200 with "Error" does not. Blanks are not trimmed, and a body
    // shorter than two bytes is no confirmation.
    void replyClosesOnlyOnOk_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("closes");
        QTest::newRow("OK") << 200 << QByteArray("OK") << true;
        QTest::newRow("lower case, more after") << 200 << QByteArray("ok, stored") << true;
        QTest::newRow("mixed case on a 500") << 500 << QByteArray("oK") << true;
        QTest::newRow("empty") << 200 << QByteArray() << false;
        QTest::newRow("one letter") << 200 << QByteArray("O") << false;
        QTest::newRow("other text") << 200 << QByteArray("Error") << false;
        QTest::newRow("leading blank") << 200 << QByteArray(" OK") << false;
    }
    void replyClosesOnlyOnOk()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, closes);
        Fixture fx;
        BugReporter window(fx.services());
        window.show();
        // The signals are emitted on the fake in the test's own thread, so the window has reacted
        // by the time emit returns and no waiting is needed.
        emit fx.transport->connected();
        QCOMPARE(window.Status->text(), QStringLiteral("Connected"));
        emit fx.transport->pageReceived(QString(), status, QByteArray(), body);
        QCOMPARE(window.Status->text(), QStringLiteral("Page Received: ") + QString::number(status));
        QCOMPARE(window.isVisible(), !closes);
    }

    // Three outcomes by code: 102, the remote side closing the connection, is passed over in
    // silence; 106 is shown as a number and leaves sending possible; 103, an unknown host,
    // switches the window to saving. The order matters, since 103 clears HaveInternet for the rest
    // of the test.
    void socketErrors()
    {
        Fixture fx;
        BugReporter window(fx.services());
        window.CheckSending();
        window.show();
        emit fx.transport->error(102);
        QVERIFY(window.isVisible());
        QCOMPARE(window.Status->text(), QString());
        QVERIFY(fx.ask->messages.isEmpty());
        emit fx.transport->error(106);
        QCOMPARE(window.Status->text(), QStringLiteral("Error: 106"));
        QVERIFY(window.HaveInternet);
        // Unknown host: the message, then the save dialog; cancelling it keeps the window, and
        // from then on the button saves.
        emit fx.transport->error(103);
        QCOMPARE(fx.ask->messages, QStringList{BugReporterConfiguration::kInternetTrouble()});
        QCOMPARE(fx.files->asked, 1);
        QVERIFY(window.isVisible());
        QVERIFY(!window.HaveInternet);
        // The second press goes to the file dialog again, which brings the count to 2, and still
        // posts nothing.
        window.SendButton_Action();
        QCOMPARE(fx.files->asked, 2);
        QVERIFY(fx.transport->posts.isEmpty());
    }

    void saveWritesTheReportAndCloses()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Fixture fx;
        // The path set on the fake is what its dialog returns as the user's choice.
        fx.files->path = dir.filePath(QStringLiteral("Report.txt"));
        BugReporter window(fx.services());
        window.show();
        window.iDescription->setPlainText(QStringLiteral("naïve"));
        window.SendButton_Action(); // no connection test made: saving
        // Only the name is compared, because the proposed folder depends on the account running
        // the test; the folder has tests of its own below.
        QCOMPARE(QFileInfo(fx.files->proposed).fileName(), QStringLiteral("Report.txt"));
        QFile file(fx.files->path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        // The file ends each line with CR LF, the last included. As the last report line is empty,
        // the content closes with two line ends, where the posted text has one.
        QCOMPARE(content,
                 (window.MakeReport().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        QVERIFY(content.endsWith("\r\n\r\n"));
        // The two bytes are ï in UTF-8. The escape \xaf stops before the v because v is not a
        // hexadecimal digit.
        QVERIFY(content.contains("na\xc3\xafve"));
        QCOMPARE(fx.ask->messages,
                 QStringList{
                     QStringLiteral("The file was saved. Please email it to help@example.test. Thank you.")});
        QVERIFY(!window.isVisible());
    }

    // The save dialog opens in the user's documents folder, or the home folder when there is
    // none, never in the folder the program was started from; once a file dialog of this run has
    // chosen a file, in that file's folder.
    void saveStartsInTheDocumentsFolder_data()
    {
        QTest::addColumn<QByteArray>("userDirs");  // the user's user-dirs.dirs; empty: none
        QTest::addColumn<QStringList>("folders");  // made under the home folder
        QTest::addColumn<QString>("chosenBefore"); // what an earlier save chose, under the home
        QTest::addColumn<QString>("expected");     // the proposed path, under the home
        // $HOME stands in the file literally, so the reader has to replace it with the HOME that
        // EnvironmentFor sets.
        const QByteArray papers = "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
        // Both folders exist, so the row shows that the one named in the file goes before
        // ~/Documents.
        QTest::newRow("documents folder named in user-dirs.dirs")
            << papers << QStringList{u"Papers"_s, u"Documents"_s} << QString() << u"Papers/Report.txt"_s;
        QTest::newRow("~/Documents, no user-dirs.dirs")
            << QByteArray() << QStringList{u"Documents"_s} << QString() << u"Documents/Report.txt"_s;
        // The file names Papers but the folder was not made: a folder that does not exist must not
        // be proposed.
        QTest::newRow("documents folder missing: home")
            << papers << QStringList{} << QString() << u"Report.txt"_s;
        QTest::newRow("no documents folder at all: home")
            << QByteArray() << QStringList{} << QString() << u"Report.txt"_s;
        // Papers exists and would be chosen otherwise. Only the folder of the earlier choice is
        // kept: "Old report.txt" gives way to the standard name.
        QTest::newRow("a dialog used before: its folder")
            << papers << QStringList{u"Papers"_s, u"drafts"_s} << u"drafts/Old report.txt"_s
            << u"drafts/Report.txt"_s;
    }
    void saveStartsInTheDocumentsFolder()
    {
        QFETCH(QByteArray, userDirs);
        QFETCH(QStringList, folders);
        QFETCH(QString, chosenBefore);
        QFETCH(QString, expected);
        QTemporaryDir home;
        // A directory apart from the home, so that a proposal based on the current directory
        // cannot match the expected path by chance.
        QTemporaryDir startedFrom;
        QVERIFY(home.isValid() && startedFrom.isValid());
        const QDir homeDir(home.path());
        for (const QString &folder : folders)
            QVERIFY(homeDir.mkpath(folder));
        QVERIFY(homeDir.mkpath(u".config"_s));
        if (!userDirs.isEmpty()) {
            QFile dirs(homeDir.filePath(u".config/user-dirs.dirs"_s));
            QVERIFY(dirs.open(QIODevice::WriteOnly) && dirs.write(userDirs) == userDirs.size());
        }
        // Must be in place before the first window is made and stay until the end of the test,
        // since the documents folder is worked out from these variables.
        const EnvironmentFor account(home.path());
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(startedFrom.path()));
        // Declared after the temporary directories and the environment guard, so it runs before
        // them: the process leaves `startedFrom` before that directory is removed.
        const auto back = qScopeGuard([&] { QDir::setCurrent(before); });

        Fixture fx;
        // The earlier window is gone at the end of this block, so the folder it chose has to be
        // remembered outside the window. The file is really written, which is why the row also
        // makes "drafts".
        if (!chosenBefore.isEmpty()) {
            fx.files->path = homeDir.filePath(chosenBefore);
            BugReporter earlier(fx.services());
            earlier.DoSave();
            QVERIFY(QFile::exists(fx.files->path));
        }
        fx.files->path.clear(); // the user cancels
        BugReporter window(fx.services());
        window.DoSave();
        // The fake notes the proposed path even when the dialog is cancelled, so nothing has to be
        // saved to check it.
        QCOMPARE(fx.files->proposed, homeDir.filePath(expected));
    }

    // A relative HOME names no folder: the proposal is the account's own home folder, never a
    // folder under the one the program was started from.
    void saveWithARelativeHomeProposesTheAccountsHome()
    {
        QTemporaryDir startedFrom;
        QVERIFY(startedFrom.isValid());
        // Makes the wrong answer possible: taken relative to the current directory, HOME would
        // lead to an existing Documents folder, and a window that accepted it would propose that
        // one.
        QVERIFY(QDir(startedFrom.path()).mkpath(u"relhome/Documents"_s));
        const EnvironmentFor account(u"relhome"_s);
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(startedFrom.path()));
        const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
        // The expected folder comes from the account database, which does not depend on the HOME
        // replaced above.
        const passwd *user = ::getpwuid(::geteuid());
        QVERIFY(user && user->pw_dir);

        Fixture fx;
        BugReporter window(fx.services());
        window.DoSave();
        QCOMPARE(fx.files->proposed, QDir(QFile::decodeName(user->pw_dir)).filePath(u"Report.txt"_s));
    }

    void saveThatFailsOrIsCancelledKeepsTheWindow()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Fixture fx;
        BugReporter window(fx.services());
        window.show();
        window.DoSave(); // cancelled
        QVERIFY(window.isVisible());
        QVERIFY(fx.ask->messages.isEmpty());
        // The folder "missing" is never made, so creating the file in it fails.
        fx.files->path = dir.filePath(QStringLiteral("missing/Report.txt"));
        window.DoSave();
        // The list holds every message of the test: the cancelled save added none, and the failed
        // one adds this error without the thanks shown after a successful save.
        QCOMPARE(fx.ask->messages, QStringList{QStringLiteral("Failed to create text file.")});
        QVERIFY(window.isVisible());
        QVERIFY(!QFile::exists(fx.files->path));
    }

    void escapeCancelsThroughTheHiddenButton()
    {
        Fixture fx;
        BugReporter window(fx.services());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The button lies outside the view and cannot be clicked, yet it has to answer Escape;
        // hiding or disabling it could take that key away.
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QVERIFY(fx.transport->posts.isEmpty());
        QCOMPARE(fx.files->asked, 0);
    }

    // Under a real display (GLINTAR_SCREENSHOT_DIR set): the window as a user first sees it.
    void screenshot()
    {
        const QString folder = qEnvironmentVariable("GLINTAR_SCREENSHOT_DIR");
        // An ordinary run reports the test as skipped, not failed, and writes no pictures.
        if (folder.isEmpty())
            QSKIP("GLINTAR_SCREENSHOT_DIR not set");
        QDir().mkpath(folder);
        Fixture fx;
        BugReporter window(fx.services());
        window.SetClassificationBugReport();
        window.Reason->setText(QStringLiteral(" std::runtime_error"));
        window.CheckSending();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Runs the event loop so the window is painted before it is grabbed. A timer tick in this
        // time changes nothing, as Alt is still up.
        QTest::qWait(100);
        QVERIFY(window.grab().save(QDir(folder).filePath(QStringLiteral("bug-reporter.png"))));
        fx.keys->alt = true;
        // Flips the caption at once. Alt stays down on the fake during the wait below, so a tick
        // of the real timer gives the same caption.
        window.Timer1_Action();
        QTest::qWait(50);
        QVERIFY(window.grab().save(QDir(folder).filePath(QStringLiteral("bug-reporter-alt.png"))));
    }
};

// Supplies main with the QApplication that widgets need, and runs the test slots in the order they
// are declared, each with the _data slot of the same name.
QTEST_MAIN(TestBugReportWindow)
#include "tst_bugreport_window.moc"
