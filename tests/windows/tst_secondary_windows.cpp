// The secondary windows on bare units (no link): exact texts and sizes, close hides while the
// program runs and closes when it quits, the Window menu, the menu commands the windows serve,
// and the console's bodies for each input, read off the unit's send queue.
#include "core/PrefManager.h"
#include "core/VorloCore.h"
#include "core/gui/WindowMenu.h"
#include "core/gui/WindowMenuItem.h"
#include "device/Glintar.h"
#include "device/files/MenuCacheFolder.h"
#include "platform/picturebutton/PictureButton.h"
#include "support/CountingDisplaySelector.h"
#include "support/RecordingCompanionLink.h"
#include "support/TestUnitContext.h"
#include "support/UnitSetup.h"
#include "widgets/blocks/ValueTextField.h"
#include "windows/AboutWindow.h"
#include "windows/ConsoleWindow.h"
#include "windows/InfoWindow.h"
#include "windows/PreferenceToolbar.h"
#include "windows/PreferenceWindow.h"
#include "windows/RenameWindow.h"
#include "windows/SecondaryWindows.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Prints lower-case byte pairs with a blank between them, so the bytes 0x62 0x00 become "62 00".
// The expected strings in the data tables must be written the same way.
QString hex(const QByteArray &b)
{
    return QString::fromLatin1(b.toHex(' '));
}

// Copies the send queue in its order, one string a message. Comparing the whole list also catches
// a message too many, which a look at the first one would miss.
QStringList queue(const Glintar &unit)
{
    QStringList out;
    for (const QByteArray &m : unit.link().messageQueue())
        out << hex(m);
    return out;
}

// Each identity field gets a different value, so a window that shows one in another's place fails.
// Each call makes a new unit, and the tests count on its queue being empty at the start.
std::shared_ptr<Glintar> bareUnit()
{
    auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
    GlintarTest::setUp(*unit, [&](GlintarIdentity &identity) {
        identity.name = QStringLiteral("Studio A");
        identity.modelNumber = QStringLiteral("GL 40");
        identity.modelName = QStringLiteral("Scaler");
        identity.serialNumber = QStringLiteral("S123");
        identity.swVersion = QStringLiteral("2.4");
        identity.hwVersion = QStringLiteral("3");
    });
    return unit;
}

} // namespace

// Each test builds its own unit and window, acts through the window's public widgets and handlers,
// and compares texts, sizes or the unit's queue. What the tests share is the quitting flag, the
// root menu, the configuration folder and the static state of VorloCore and PrefManager, so a test
// that changes one of these must not count on the next one finding it as before.
class TestSecondaryWindows : public QObject {
    Q_OBJECT

    bool mQuitting = false;
    // Reads the flag at each call, so a test can set mQuitting after the window is built and the
    // window sees the change at its next close.
    std::function<bool()> mIsQuitting = [this] { return mQuitting; };
    // The preferences window's environment: this test's quitting flag and the companion, nothing else.
    [[nodiscard]] WindowsEnvironment prefsEnv(std::shared_ptr<CompanionLinkHost> companion) const
    {
        // Fields not set here keep their defaults. A test that needs another callback, such as
        // updateGLList or cacheFolder, sets it on the returned copy before building the window.
        WindowsEnvironment env;
        env.isQuitting = mIsQuitting;
        env.companion = std::move(companion);
        return env;
    }
    QMenu mWindowMenu;
    // Removed with the test object, and the configuration written below it goes too.
    QTemporaryDir mConfig;

private slots:
    void initTestCase()
    {
        VorloCore::setDebugLogSink([](const QString &) {});
        VorloCore::programName = QStringLiteral("Glintar Control");
        // Must come before the first InitPrefs. On Linux Qt takes the user's configuration folder
        // from this variable, and the tests store preferences.
        qputenv("XDG_CONFIG_HOME", mConfig.path().toUtf8());
        WindowMenu::SetRootMenu(&mWindowMenu);
    }
    // Qt Test calls this before each test and each data row. Some tests leave the flag true, and a
    // later window would then really close where hiding is expected.
    void init() { mQuitting = false; }
    void cleanupTestCase() { VorloCore::setDebugLogSink({}); }

    // --- information window ---------------------------------------------------------------------

    void infoWindowFillsFromTheUnit_data()
    {
        QTest::addColumn<bool>("simulated");
        QTest::addColumn<bool>("module");
        QTest::addColumn<QString>("moduleSerial");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("height");
        // The full height of 428 belongs to the one row with a module serial. The other rows give
        // 272, also the one that has a module but no serial yet, so the height follows the serial
        // and the note follows the module.
        QTest::newRow("simulated") << true << false << QString()
                                   << "Note: This is a simulated Glintar, for demonstration only." << 272;
        QTest::newRow("module, header arrived")
            << false << true << "W0001"
            << "Note: This Glintar can be updated by this software." << 428;
        QTest::newRow("module, no header yet")
            << false << true << QString() << "Note: This Glintar can be updated by this software." << 272;
        QTest::newRow("plain") << false << false << QString()
                               << "Note: This Glintar CANNOT be updated by this software." << 272;
    }
    void infoWindowFillsFromTheUnit()
    {
        QFETCH(bool, simulated);
        QFETCH(bool, module);
        QFETCH(QString, moduleSerial);
        QFETCH(QString, note);
        QFETCH(int, height);
        auto unit = bareUnit();
        GlintarTest::setUp(*unit, [&](GlintarVariant &variant) {
            variant.simulated = simulated;
            variant.hasWrenlet = module;
        });
        // The module's versions are set in every row, even with an empty serial, so the box has to
        // be hidden by the serial alone.
        GlintarTest::setUp(*unit, [&](GlintarIdentity &identity) {
            identity.wrenletSerialNumber = moduleSerial;
            identity.wrenletSWVersion = QStringLiteral("2.1");
            identity.wrenletHWVersion = QStringLiteral("1");
        });
        InfoWindow w(mIsQuitting);
        // A new window has its full height; the short form is looked for only after an owner is
        // set and the window activated.
        QCOMPARE(w.size(), QSize(360, 428));
        QCOMPARE(w.windowTitle(), QStringLiteral("Info"));
        w.setOwner(unit);
        w.Event_Activate();
        QCOMPARE(w.windowTitle(), QStringLiteral("Studio A Info"));
        QCOMPARE(w.NameField->text(), QStringLiteral("Studio A"));
        QCOMPARE(w.ModelField->text(), QStringLiteral("GL 40"));
        QCOMPARE(w.DescriptionField->text(), QStringLiteral("Scaler"));
        QCOMPARE(w.SerialNumberField->text(), QStringLiteral("S123"));
        QCOMPARE(w.SWVersionField->text(), QStringLiteral("2.4"));
        QCOMPARE(w.HWVersionField->text(), QStringLiteral("3"));
        QCOMPARE(w.USBPIDField->text(), QStringLiteral("N/A")); // simulated, or no HID link here
        QCOMPARE(w.SoftwareUpdateNoteStatic->text(), note);
        QCOMPARE(w.height(), height);
        // The minimum has to come down with the height: Qt does not let a widget be resized below
        // its minimum, so a minimum left at 428 would keep the window tall.
        QCOMPARE(w.minimumHeight(), height);
        // The window is never shown here, so isVisible() would be false for the box in every row.
        // isHidden() tells whether the box itself was hidden.
        QCOMPARE(w.remInfoBox->isHidden(), moduleSerial.isEmpty());
        if (!moduleSerial.isEmpty()) {
            QCOMPARE(w.remSerialNumberField->text(), moduleSerial);
            QCOMPARE(w.remSWVersionField->text(), QStringLiteral("2.1"));
            QCOMPARE(w.remHWVersionField->text(), QStringLiteral("1"));
        }
        QVERIFY(w.NameField->isReadOnly());
    }

    void infoWindowStaysShortAndRefillsOnActivation()
    {
        auto unit = bareUnit();
        // A module without a serial, the state in which the first activation chooses the short
        // window.
        GlintarTest::setUp(*unit, [&](GlintarVariant &variant) { variant.hasWrenlet = true; });
        InfoWindow w(mIsQuitting);
        w.setOwner(unit);
        w.Event_Activate();
        QCOMPARE(w.height(), 272);
        // The module header and a rename arrive later: shown only at the next activation, the
        // box stays hidden for this window.
        GlintarTest::setUp(*unit, [&](GlintarIdentity &identity) {
            identity.wrenletSerialNumber = QStringLiteral("W9");
            identity.name = QStringLiteral("Renamed");
        });
        // The fields hold what the last activation copied, so changing the identity alone leaves
        // the old name in place.
        QCOMPARE(w.NameField->text(), QStringLiteral("Studio A"));
        w.Event_Activate();
        QCOMPARE(w.NameField->text(), QStringLiteral("Renamed"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Renamed Info"));
        QVERIFY(w.remInfoBox->isHidden());
        // With a serial present at the first activation the height would be 428, as the table
        // above has it. A later activation refills the texts but does not choose the height again.
        QCOMPARE(w.height(), 272);
    }

    void infoWindowCloseHidesAndQuitCloses()
    {
        auto unit = bareUnit();
        InfoWindow w(mIsQuitting);
        w.setOwner(unit);
        w.show();
        w.Event_Activate();
        QVERIFY(WindowMenu::ContainsWindow(&w));
        // Starts false because this window answers true; a handler that never wrote the result
        // would fail. The return value is separate: it tells whether the window serves the command
        // at all.
        bool result = false;
        QVERIFY(w.handleMenuCommand(QStringLiteral("CloseWindow"), Qt::NoModifier, result));
        QVERIFY(result);
        QVERIFY(w.isHidden());
        // Hiding has to take the window out of the menu as well, or the menu would go on listing a
        // window that was closed.
        QVERIFY(!WindowMenu::ContainsWindow(&w));
        // False means the command is not this window's. The console does serve it.
        QVERIFY(!w.handleMenuCommand(QStringLiteral("MinimizeWindow"), Qt::NoModifier, result));
        w.show();
        mQuitting = true;
        // close() returns true only if the close event was accepted, while the hiding path refuses
        // it. The window is a local variable, so it must not delete itself on closing.
        QVERIFY(w.close()); // the close goes through when the application quits
    }

    // --- console --------------------------------------------------------------------------------

    void consoleLineQueuesBody_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QString>("lineAfter");
        // An empty line sends the 62 alone, without the zero byte that ends every other text line.
        QTest::newRow("empty") << "" << QStringList{u"62"_s} << "";
        QTest::newRow("help") << "help" << QStringList{u"62 68 65 6c 70 00"_s} << "";
        QTest::newRow("clear in capitals") << "CLEAR" << QStringList{} << "";
        // Only the bare word clears, in capitals or not. With a blank behind it the line is text
        // for the unit: 62, the six characters, 00.
        QTest::newRow("clear and a blank") << "clear " << QStringList{u"62 63 6c 65 61 72 20 00"_s} << "";
        QTest::newRow("blanks kept") << " a " << QStringList{u"62 20 61 20 00"_s} << "";
        // The input is one character of two UTF-8 bytes and goes out as a single 3f, so the
        // conversion works by character, not by byte.
        QTest::newRow("non-ascii") << QString::fromUtf8("\xc3\xa9") << QStringList{u"62 3f 00"_s} << "";
        // A line starting with 0x sends one bare byte, with neither the leading 62 nor the closing
        // 00, and stays in the field, whereas a text line is emptied.
        QTest::newRow("raw byte") << "0x41" << QStringList{u"41"_s} << "0x41";
        QTest::newRow("raw capital X") << "0X41" << QStringList{u"41"_s} << "0X41";
        // Only the low byte is kept: 0x1FF is 511, and 511 modulo 256 is 255, or ff.
        QTest::newRow("raw low byte") << "0x1FF" << QStringList{u"ff"_s} << "0x1FF";
        QTest::newRow("raw none") << "0x" << QStringList{u"00"_s} << "0x";
        QTest::newRow("raw letters") << "0xzz" << QStringList{u"00"_s} << "0xzz";
        // Digits are read up to the first character that is not hexadecimal, so 4 counts and g1 is
        // dropped. With no digit at all, as in the two rows above, the byte is 00.
        QTest::newRow("raw stops at non-digit") << "0x4g1" << QStringList{u"04"_s} << "0x4g1";
        // 19 hex digits are 76 bits. A conversion that gives 0 on overflow, as Qt's toULongLong
        // does, would send 00; the expected byte is that of the last two digits, 23.
        QTest::newRow("raw past 64 bits")
            << "0x123456789abcdef0123" << QStringList{u"23"_s} << "0x123456789abcdef0123";
    }
    void consoleLineQueuesBody()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, queued);
        QFETCH(QString, lineAfter);
        auto unit = bareUnit();
        ConsoleWindow w(mIsQuitting);
        w.setOwner(unit);
        // Puts some output in the window first, so that an emptied view can be told from one that
        // never held anything.
        w.ReceiveData(QByteArray::fromHex("0762 6f6b 0d0a 00"));
        w.CommandText->setText(line);
        QTest::keyClick(w.CommandText, Qt::Key_Return);
        QCOMPARE(queue(*unit), queued);
        QCOMPARE(w.CommandText->text(), lineAfter);
        // The view must be empty for "clear" in any case and full for every other line. "clear "
        // differs by its blank, so its output has to stay.
        QCOMPARE(w.ConsoleText->toPlainText().isEmpty(),
                 line.compare(QStringLiteral("clear"), Qt::CaseInsensitive) == 0);
    }

    void consoleCommandIsCutAt49Characters()
    {
        auto unit = bareUnit();
        ConsoleWindow w(mIsQuitting);
        w.setOwner(unit);
        w.CommandText->setText(QString(60, u'x'));
        // Called without a key event, which lets the test check the handler's own return value.
        QVERIFY(w.CommandText_KeyDown());
        QCOMPARE(unit->link().messageQueue().size(), 1);
        QCOMPARE(unit->link().messageQueue().front().size(), 51); // 0x62, 49 characters, 0x00
    }

    void consoleEnterIsNotReturn()
    {
        auto unit = bareUnit();
        ConsoleWindow w(mIsQuitting);
        w.setOwner(unit);
        w.CommandText->setText(QStringLiteral("help"));
        // Key_Enter is the keypad's key, Key_Return the main one. The same line sent with Return
        // queues a message, so the empty queue comes from the key alone.
        QTest::keyClick(w.CommandText, Qt::Key_Enter);
        QVERIFY(unit->link().messageQueue().isEmpty());
    }

    void consoleButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("module");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("removal");
        QTest::newRow("to kboot") << "BootloaderButton" << true << "80 f0" << false;
        QTest::newRow("module reset") << "BootloaderButton1" << true << "80 f2" << true;
        QTest::newRow("reset") << "ResetButton" << false << "58" << false;
        // The one button whose body depends on the unit: with a module it sends 80 10 and asks for
        // the unit's removal, without one it sends 56 and does not.
        QTest::newRow("kernel, module") << "GoKernelButton" << true << "80 10" << true;
        QTest::newRow("kernel, no module") << "GoKernelButton" << false << "56" << false;
    }
    void consoleButtons()
    {
        QFETCH(QString, button);
        QFETCH(bool, module);
        QFETCH(QString, body);
        QFETCH(bool, removal);
        auto unit = bareUnit();
        GlintarTest::setUp(*unit, [&](GlintarVariant &variant) { variant.hasWrenlet = module; });
        ConsoleWindow w(mIsQuitting);
        w.setOwner(unit);
        // A name that matches none of the first three falls through to GoKernelButton, so a
        // misspelt name in the table would click that button.
        QPushButton *b = button == QStringLiteral("BootloaderButton")    ? w.BootloaderButton
                         : button == QStringLiteral("BootloaderButton1") ? w.BootloaderButton1
                         : button == QStringLiteral("ResetButton")       ? w.ResetButton
                                                                         : w.GoKernelButton;
        // click() works on a window that was never shown but does nothing on a disabled button, so
        // the queued body also shows that the button is enabled.
        b->click();
        QCOMPARE(queue(*unit), QStringList{body});
        QCOMPARE(unit->link().removalRequested(), removal);
    }

    void consoleReceiveData_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QString>("received");
        // The first byte is the length and counts itself, the 62 and one closing byte, so the text
        // is length minus 3 bytes from the third byte on. Here 7 - 3 = 4 bytes: o, k, CR, LF.
        QTest::newRow("ok crlf") << QByteArray::fromHex("07626f6b0d0a00") << "ok\r\n";
        QTest::newRow("length 3") << QByteArray::fromHex("036200") << "";
        QTest::newRow("length below 3") << QByteArray::fromHex("0262") << "";
        // 0x40 promises 64 bytes where 4 came. Nothing is taken, not even the two text bytes that
        // are there.
        QTest::newRow("length past the packet") << QByteArray::fromHex("40626f6b") << "";
        QTest::newRow("empty") << QByteArray() << "";
        // Length 6 gives three text bytes, 61 00 62. A zero inside the text does not end it, and
        // the closing byte is left out whatever its value, here ff.
        QTest::newRow("zero byte") << QByteArray::fromHex("0662610062ff")
                                   << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    }
    void consoleReceiveData()
    {
        QFETCH(QByteArray, packet);
        QFETCH(QString, received);
        // No owner is set: received data needs no unit.
        ConsoleWindow w(mIsQuitting);
        w.ReceiveData(packet);
        QCOMPARE(w.receivedText(), received);
    }

    void consoleTitleCloseAndMinimize()
    {
        auto unit = bareUnit();
        ConsoleWindow w(mIsQuitting);
        QCOMPARE(w.size(), QSize(600, 424));
        QCOMPARE(w.minimumSize(), QSize(600, 424));
        QCOMPARE(w.windowTitle(), QStringLiteral("Console"));
        w.setOwner(unit);
        w.show();
        w.ReceiveData(QByteArray::fromHex("0762 6f6b 0d0a 00"));
        w.Event_Activate();
        QCOMPARE(w.windowTitle(), QStringLiteral("Studio A (S123) - GL 40 - Console"));
        // Starts true because the console answers false where the information window answers true,
        // so the handler must be seen to write it.
        bool result = true;
        QVERIFY(w.handleMenuCommand(QStringLiteral("CloseWindow"), Qt::NoModifier, result));
        QVERIFY(!result);
        QVERIFY(w.isHidden());
        w.show();
        // The view shows CR LF as one line break, while receivedText() keeps both characters, as
        // the test above has it.
        QCOMPARE(w.ConsoleText->toPlainText(), QStringLiteral("ok\n")); // output kept
        result = true;
        QVERIFY(w.handleMenuCommand(QStringLiteral("MinimizeWindow"), Qt::NoModifier, result));
        QVERIFY(!result);
        mQuitting = true;
        QVERIFY(w.close());
    }

    // --- rename -------------------------------------------------------------------------------

    void renameSendsTheNameAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("plain") << "Desk"
                               << "09 44 65 73 6b 00";
        // An empty name is still sent, as the command byte and the closing zero. Blanks at either
        // end are kept too, so nothing is trimmed.
        QTest::newRow("empty") << ""
                               << "09 00";
        QTest::newRow("blanks") << " a "
                                << "09 20 61 20 00";
    }
    void renameSendsTheNameAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        auto unit = bareUnit();
        // On the heap because the dialog deletes itself after closing. The QPointer turns null at
        // that moment, which is what the last check reads.
        QPointer<RenameWindow> w = new RenameWindow;
        w->setOwner(unit);
        QCOMPARE(w->size(), QSize(279, 86));
        QCOMPARE(w->windowTitle(), QStringLiteral("Rename Glintar"));
        QCOMPARE(w->windowModality(), Qt::WindowModal);
        w->show();
        w->NameField->setText(typed);
        QTest::keyClick(w->NameField, Qt::Key_Return); // the default button
        QCOMPARE(queue(*unit), QStringList{sent});
        // The pointer is tested first, since the dialog may already be gone and must not be
        // touched then.
        QVERIFY(!w || w->isHidden());
        // deleteLater() only posts an event. No event loop runs here, so the test has to deliver
        // that event itself.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w); // closed dialogs are deleted
    }

    void renameTypingStopsAt19AndEscCancels()
    {
        auto unit = bareUnit();
        // The values go in by position, so a member added to or moved within WindowsEnvironment
        // shifts the ones after it.
        SecondaryWindows windows({mIsQuitting, nullptr, {}, {}, {}, {}, 0, 3});
        // The handle's field belongs to the window, so it must not be used once the window has
        // been deleted below.
        RenameWindowHandle handle = windows.makeRenameWindow(*unit);
        QPointer<QWidget> w = handle.window;
        w->show();
        QApplication::setActiveWindow(w);
        // The limit holds for what the user enters, not for setText(). QLineEdit's own maxLength
        // would cut this text as well.
        handle.NameField->setText(QStringLiteral("A name far longer than nineteen"));
        QCOMPARE(handle.NameField->text().size(), 31); // the unit's text is never cut
        handle.NameField->clear();
        // 26 keys are pressed and the first 19 letters, a to s, stay.
        QTest::keyClicks(handle.NameField, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
        QCOMPARE(handle.NameField->text(), QStringLiteral("abcdefghijklmnopqrs"));
        QTest::keyClick(handle.NameField, Qt::Key_Escape);
        QVERIFY(unit->link().messageQueue().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }

    // --- about --------------------------------------------------------------------------------

    void aboutVersionText_data()
    {
        QTest::addColumn<QString>("shortVersion");
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("text");
        // Stage 3 shows the bare version. The two other stages tried, 2 and 0, both add "Beta",
        // without a number.
        QTest::newRow("final") << "3.2.2" << 3 << "Version 3.2.2 (v873)";
        QTest::newRow("beta 2") << "3.2.2" << 2 << "Version 3.2.2 (v873) Beta";
        QTest::newRow("beta 0") << "3.2.2" << 0 << "Version 3.2.2 (v873) Beta";
        // The two characters √ü, which are the UTF-8 bytes of ß read as Mac Roman, are turned back
        // into ß. Only the first pair is replaced; the second one stays as it came.
        QTest::newRow("first mangled only")
            << QString::fromUtf8("a\xe2\x88\x9a\xc3\xbc b\xe2\x88\x9a\xc3\xbc") << 3
            << QString::fromUtf8("Version a\xc3\x9f b\xe2\x88\x9a\xc3\xbc (v873)");
    }
    void aboutVersionText()
    {
        QFETCH(QString, shortVersion);
        QFETCH(int, stage);
        QFETCH(QString, text);
        AboutWindow w(shortVersion, 873, stage, QString());
        QCOMPARE(w.VersionString->text(), text);
        QCOMPARE(w.size(), QSize(300, 262));
        QCOMPARE(w.windowTitle(), QString());
        QCOMPARE(w.AppNameStatic->text(), QStringLiteral("Glintar\u2122 Control"));
        // Centred across the window: 86 + 128 + 86 = 300.
        QCOMPARE(w.GLIcon->geometry(), QRect(86, 21, 128, 128));
    }

    void aboutCloseDeletesSoTheNextIsNew()
    {
        SecondaryWindows windows({mIsQuitting, nullptr, {}, {}, {}, QStringLiteral("3.2.2"), 873, 3});
        QPointer<QWidget> first = windows.makeAboutWindow();
        first->show();
        bool result = false;
        // The factory hands out a plain QWidget, so the command interface has to be reached by a
        // cast. The program is not quitting here, yet this window is deleted on closing, where the
        // information window and the console only hide.
        QVERIFY(dynamic_cast<MenuCommandTarget *>(first.data())
                    ->handleMenuCommand(QStringLiteral("CloseWindow"), Qt::NoModifier, result));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
    }

    // --- preferences ----------------------------------------------------------------------------

    void preferencesPagesAndButtons()
    {
        // Each test that stores or reads back preferences names its own set, so values left by one
        // do not reach another.
        PrefManager::InitPrefs(QStringLiteral("Glintar Control Prefs Pages"));
        auto companion = std::make_shared<GlintarTest::SelectorCompanionLink>();
        PreferenceWindow w(prefsEnv(companion));
        QCOMPARE(w.windowTitle(), QStringLiteral("Glintar Control Settings"));
        QCOMPARE(w.PrefPagePanel->size(), QSize(520, 417));
        QCOMPARE(w.PrefPagePanel->currentIndex(), 0);
        // Collects every pressed button, so comparing with a list of one also proves that the
        // others are up.
        auto pressed = [&w] {
            QStringList on;
            for (QAction *a : w.myPreferenceToolbar->actions())
                if (a->isChecked())
                    on << a->objectName();
            return on;
        };
        QCOMPARE(pressed(), QStringList{u"GeneralPrefsTB"_s});
        // The name is matched without regard to case: the button is called ScreenSelectionPrefsTB.
        w.ShowPrefSection(QStringLiteral("screenselectionprefstb"));
        QCOMPARE(w.PrefPagePanel->currentIndex(), 1);
        QCOMPARE(pressed(), QStringList{u"ScreenSelectionPrefsTB"_s});
        // Triggering a checkable action normally flips it. The button of the page shown must stay
        // pressed, or no button would match the page.
        w.myPreferenceToolbar->ScreenSelectionPrefsTB->trigger(); // the pressed one again
        QCOMPARE(w.PrefPagePanel->currentIndex(), 1);
        QCOMPARE(pressed(), QStringList{u"ScreenSelectionPrefsTB"_s});
        w.myPreferenceToolbar->GeneralPrefsTB->trigger();
        QCOMPARE(pressed(), QStringList{u"GeneralPrefsTB"_s});
        w.ShowPrefSection(1); // the companion's 0xF5
        QCOMPARE(pressed(), QStringList{u"ScreenSelectionPrefsTB"_s});
        QVERIFY(companion->selector);
        // 20 + 480 + 20 fills the panel's width of 520.
        QCOMPARE(companion->selector->geometry(), QRect(20, 43, 480, 320));
        QCOMPARE(w.ChangeColorButton->geometry(), QRect(20, 369, 24, 24));
    }

    void preferencesStoreEachKeyAndANewWindowReadsIt()
    {
        PrefManager::InitPrefs(QStringLiteral("Glintar Control Prefs Keys"));
        int listUpdates = 0;
        auto companion = std::make_shared<GlintarTest::SelectorCompanionLink>();
        {
            // The callback holds a reference to the local counter, which outlives this window.
            WindowsEnvironment env = prefsEnv(companion);
            env.updateGLList = [&] { ++listUpdates; };
            PreferenceWindow w(env);
            QVERIFY(!w.SimOnOpen->isChecked());
            QCOMPARE(w.GLListSortSelect->currentIndex(), 0);
            w.SimOnOpen->click();
            w.GLListSortSelect->setCurrentIndex(1);
            // The handler is called by hand after the index is set. The count of 1 below shows
            // that setting the index does not run it too.
            w.GLListSortSelect_Change();
        }
        QCOMPARE(listUpdates, 1);
        QCOMPARE(PrefManager::GetPref(QStringLiteral("LoadSimulatedOnOpen")), QStringLiteral("true"));
        QCOMPARE(PrefManager::GetPref(QStringLiteral("GLListSortOrder")), QStringLiteral("1"));
        // The name must be the same as at the top, or the new window would read another set.
        PrefManager::InitPrefs(QStringLiteral("Glintar Control Prefs Keys")); // read afresh
        PreferenceWindow again(prefsEnv(companion));
        QVERIFY(again.SimOnOpen->isChecked());
        QCOMPARE(again.GLListSortSelect->currentIndex(), 1);
    }

    void frameColourIsSentOnlyWhileConnected_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("sent");
        QTest::newRow("connected") << 0 << 1;
        QTest::newRow("not running") << 3 << 0;
        QTest::newRow("starting") << 2 << 0;
        QTest::newRow("busy") << 4 << 0;
    }
    void frameColourIsSentOnlyWhileConnected()
    {
        QFETCH(int, status);
        QFETCH(int, sent);
        PrefManager::InitPrefs(QStringLiteral("Glintar Control Prefs Colour"));
        auto companion = std::make_shared<GlintarTest::SelectorCompanionLink>();
        companion->currentStatus = status;
        companion->color = 0x102030;
        PreferenceWindow w(prefsEnv(companion));
        // The companion's colour is read as red, green, blue from the high byte down: 0x102030
        // gives 10, 20, 30.
        QCOMPARE(w.colorIndicatorFill(), QColor(0x10, 0x20, 0x30));
        w.ColorPicker1_ColorSelected(QColor(0xAB, 0xCD, 0xEF, 0xFF));
        // Holds in every row: the companion's colour, the indicator and the preference change
        // whatever the status, and only the sending waits for status 0.
        QCOMPARE(companion->color, 0xABCDEFu);
        QCOMPARE(w.colorIndicatorFill(), QColor(0xAB, 0xCD, 0xEF));
        // Stored as &h and eight capital hex digits. The first two are 00 although the colour came
        // with alpha FF, so the alpha is not kept.
        QCOMPARE(PrefManager::GetPref(QStringLiteral("frameColor")), QStringLiteral("&h00ABCDEF"));
        QCOMPARE(companion->settingsSent, sent);
    }

    void colourPickerOpensWithoutAlphaAndASecondClickCloses()
    {
        auto companion = std::make_shared<GlintarTest::SelectorCompanionLink>();
        PreferenceWindow w(prefsEnv(companion));
        w.show();
        w.ChangeColorButton_Action();
        // The pointer is checked before it is used, so a picker that was never made fails the test
        // and does not crash it.
        QVERIFY(w.ColorPicker1 && w.ColorPicker1->isVisible());
        QVERIFY(!w.ColorPicker1->testOption(QColorDialog::ShowAlphaChannel));
        w.ChangeColorButton_Action();
        QVERIFY(!w.ColorPicker1->isVisible());
        w.ChangeColorButton_Action();
        // close() returns false because the window refuses the close event and hides itself.
        QVERIFY(!w.close()); // the program runs: the window only hides, and the picker closes
        QVERIFY(w.isHidden());
        QVERIFY(!w.ColorPicker1->isVisible());
    }

    void selectorTimerActsOnlyWhileVisible()
    {
        auto companion = std::make_shared<GlintarTest::SelectorCompanionLink>();
        PreferenceWindow w(prefsEnv(companion));
        QCOMPARE(w.DisplaySelectionUpdateTimer->interval(), 500);
        // The timer already runs while the window is hidden, so its handler has to look at the
        // visibility itself.
        QVERIFY(w.DisplaySelectionUpdateTimer->isActive());
        // Called directly, which saves waiting for the 500 ms interval.
        w.DisplaySelectionUpdateTimer_Action();
        QCOMPARE(companion->selector->updates, 0);
        w.show();
        w.DisplaySelectionUpdateTimer_Action();
        QCOMPARE(companion->selector->updates, 1);
    }

    void clearMenuCacheRemovesLinksNotTheirTargets()
    {
        QTemporaryDir cache;
        QTemporaryDir outside;
        QFile keep(outside.filePath(QStringLiteral("keep.txt")));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.close();
        QFile cached(cache.filePath(QStringLiteral("GL40_2.4_3.cached.json")));
        QVERIFY(cached.open(QIODevice::WriteOnly));
        cached.close();
        // The first argument is the target, the second the link's name. A recursive delete that
        // followed this link would take keep.txt with it.
        QVERIFY(QFile::link(outside.path(), cache.filePath(QStringLiteral("link"))));
        // No companion is given: the window must also work without one.
        WindowsEnvironment env = prefsEnv(nullptr);
        env.cacheFolder = [&] { return cache.path(); };
        PreferenceWindow w(env);
        w.ClearMenuCache->click();
        // QDir lists a broken link only with the System flag. Without it, a link left behind with
        // its target gone would pass as an empty folder.
        QVERIFY(QDir(cache.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System));
        QVERIFY(QFile::exists(outside.filePath(QStringLiteral("keep.txt"))));
        // Only the contents go; the folder itself stays.
        QVERIFY(QDir(cache.path()).exists());
    }

    void clearMenuCacheRefusesRootHomeAndEmpty_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("root") << "/";
        // Another spelling of the same folder, so comparing the text with "/" is not enough: the
        // path has to be resolved first.
        QTest::newRow("root, other spelling") << "/./";
        QTest::newRow("home") << QDir::homePath();
        QTest::newRow("empty") << "";
    }
    void clearMenuCacheRefusesRootHomeAndEmpty()
    {
        QFETCH(QString, folder);
        // This runs the real function on the real root and home folder, so the refusal must come
        // before anything is deleted.
        QVERIFY(!MenuCacheFolder::ClearMenuCache(folder));
    }

    // With GLINTAR_SCREENSHOT_DIR set (scripts/screenshot, under Xvfb): each window as a PNG.
    void saveScreenshots()
    {
        const QString dir = qEnvironmentVariable("GLINTAR_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("no screenshot folder");
        const QString resources = QStringLiteral(GLINTAR_RESOURCES_SOURCE);
        const QString suffix = qEnvironmentVariable("GLINTAR_SCREENSHOT_SUFFIX");
        // A failed QVERIFY in here leaves only the lambda, so the test is marked as failed but the
        // remaining pictures are still taken.
        auto save = [&](QWidget &w, const char *name) {
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // Exposed does not mean fully painted; the short wait lets pending paint events run
            // before the grab.
            QTest::qWait(50);
            QVERIFY(w.grab().save(
                QDir(dir).filePath(QString::fromLatin1(name) + suffix + QStringLiteral(".png"))));
        };
        auto unit = bareUnit();
        GlintarTest::setUp(*unit, [&](GlintarVariant &variant) { variant.hasWrenlet = true; });
        GlintarTest::setUp(*unit, [&](GlintarIdentity &identity) {
            // Set before the first activation, since that is when the information window chooses
            // its full height.
            identity.wrenletSerialNumber = QStringLiteral("W0001");
            identity.wrenletSWVersion = QStringLiteral("2.1");
            identity.wrenletHWVersion = QStringLiteral("1");
        });
        InfoWindow info(mIsQuitting);
        info.setOwner(unit);
        info.Event_Activate();
        save(info, "window-info-module");
        auto plain = bareUnit();
        InfoWindow shortInfo(mIsQuitting);
        shortInfo.setOwner(plain);
        shortInfo.Event_Activate();
        save(shortInfo, "window-info-plain");

        ConsoleWindow console(mIsQuitting);
        console.setOwner(unit);
        console.Event_Activate();
        console.ReceiveData(QByteArray::fromHex("1962") + QByteArray("Glintar console ready\r\n") +
                            QByteArray(1, 0));
        console.CommandText->setText(QStringLiteral("help"));
        save(console, "window-console");

        RenameWindow rename;
        // This window has no owner, so the name has to be filled in by hand.
        rename.NameField->setText(unit->identity().name);
        rename.NameField->selectAll();
        save(rename, "window-rename");

        AboutWindow about(QStringLiteral("3.2.2"), 873, 3, resources);
        save(about, "window-about");

        auto companion = std::make_shared<GlintarTest::SelectorCompanionLink>();
        WindowsEnvironment env = prefsEnv(companion);
        env.resourcesFolder = resources;
        PreferenceWindow prefs(env);
        save(prefs, "window-preferences-general");
        prefs.ShowPrefSection(1);
        save(prefs, "window-preferences-selection");
    }
};

// Creates the QApplication that widgets need. The moc include after it is required because the
// class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestSecondaryWindows)
#include "tst_secondary_windows.moc"
