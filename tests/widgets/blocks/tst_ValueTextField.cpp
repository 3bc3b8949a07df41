// The one focus/commit policy of the value fields: which focus losses commit, and the focus
// drop after a commit that must not commit again.

#include "widgets/blocks/ValueTextField.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Drives a ValueTextField inside a shown, active window with key, clipboard, input method and
// focus events, then checks the text it holds and how often LostFocus is emitted. The typing cases
// share one body that appends the same kind of text by three routes under a limit of 19. The focus
// cases attach their signal counter or spy before causing the loss, so a second emission would
// show up as a wrong count. Slots ending in _data fill rows that the slot of the same name fetches
// by column name, so names and types must match on both sides.
class tst_ValueTextField : public QObject {
    Q_OBJECT
private slots:
    void focusLoss_data();
    void focusLoss();
    void returnCommitsOnceAndDropsFocus();
    void keysReachTheHandlerAsCharacters();
    void disabledWhileFocusedDoesNotCommit();
    void typingLimitCountsCharacters_data();
    void typingLimitCountsCharacters();
};

namespace {
// Nineteen of these fill the limit of 19 while taking 38 UTF-16 units, so a limit that counted
// units would fail the emoji rows.
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, two UTF-16 units
const QString kAcute = QString::fromUtf8("e\xCC\x81");        // e and a combining acute accent

QString times(int n, const QString &text)
{
    return text.repeated(n);
}
} // namespace

void tst_ValueTextField::typingLimitCountsCharacters_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("after");
    // Typing brings one character a key, so the 19th is the last one taken; a paste or an input
    // method's commit brings its text at once, and a text that does not fit is refused whole.
    QTest::newRow("typing 20 emoji keeps 19") << "typing"
                                              << "" << times(20, kEmoji) << times(19, kEmoji);
    QTest::newRow("typing an emoji after 18 letters")
        << "typing" << QString(18, u'a') << times(2, kEmoji) << QString(18, u'a') + kEmoji;
    // Ten pairs are 20 code points. The last accent is the 20th and is dropped, which leaves nine
    // pairs and a bare e: 9 * 2 + 1 = 19.
    QTest::newRow("typing combining forms: each mark is a character")
        << "typing"
        << "" << times(10, kAcute) << times(9, kAcute) + QStringLiteral("e");
    for (const char *how : {"Ctrl+V", "input method"}) {
        QTest::addRow("%s of 19 emoji fits", how) << how << "" << times(19, kEmoji) << times(19, kEmoji);
        QTest::addRow("%s of 20 emoji is refused whole", how) << how << "" << times(20, kEmoji) << "";
        // "Studio " is seven characters with its space, so 7 + 12 emoji is exactly 19.
        QTest::addRow("%s of emoji up to 19 after letters", how)
            << how << QStringLiteral("Studio ") << times(12, kEmoji)
            << QStringLiteral("Studio ") + times(12, kEmoji);
        QTest::addRow("%s of 9 combining forms and a letter fits", how)
            << how << "" << times(9, kAcute) + QStringLiteral("x") << times(9, kAcute) + QStringLiteral("x");
        // Ten pairs are 20 code points, one over the limit, so the field stays empty instead of
        // keeping the first 19 as typing does.
        QTest::addRow("%s of 10 combining forms is refused whole", how)
            << how << "" << times(10, kAcute) << "";
        // U+00E9 is one code point and one UTF-16 unit but two bytes in UTF-8. The row fails if
        // the limit is ever measured in encoded bytes.
        QTest::addRow("%s of 19 precomposed letters fits (38 bytes)", how)
            << how << "" << QString(19, QChar(0xE9)) << QString(19, QChar(0xE9));
    }
}

void tst_ValueTextField::typingLimitCountsCharacters()
{
    QFETCH(QString, how);
    QFETCH(QString, before);
    QFETCH(QString, added);
    QFETCH(QString, after);
    QWidget window;
    auto *field = new ValueTextField(&window);
    field->typingLimit = 19;
    window.show();
    // A widget has focus only while its window is active, so activation is requested and awaited
    // before setFocus.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setText(before);
    field->setFocus(Qt::MouseFocusReason);
    // Puts the cursor behind the existing text without selecting it, so the new text is appended
    // and does not replace "before".
    field->end(false);
    if (how == QLatin1String("typing")) {
        // One key a character, as a keyboard sends them: an emoji is one key event of two units.
        for (const char32_t c : added.toUcs4()) {
            const QString key = QString::fromUcs4(&c, 1);
            // The key code is unknown on purpose: the character travels in the event's text, which
            // is where the field has to read it.
            QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, key, Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, key, Qt::NoModifier);
        }
    } else if (how == QLatin1String("Ctrl+V")) {
        QGuiApplication::clipboard()->setText(added, QClipboard::Clipboard);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    } else {
        // The event carries a commit string and no preedit text, so the whole addition reaches the
        // field in one step, as a paste does.
        QInputMethodEvent commit;
        commit.setCommitString(added);
        QApplication::sendEvent(field, &commit);
    }
    QCOMPARE(field->text(), after);
    // toUcs4 yields one element per code point, so 19 emoji must count as 19 although
    // text().size() is 38.
    QCOMPARE(ValueTextField::characterCount(field->text()), qsizetype(after.toUcs4().size()));
}

// Disabling the parent box disables the field with it, and Qt takes the focus from a disabled
// widget. That loss is not the user leaving the field, so LostFocus must stay silent.
void tst_ValueTextField::disabledWhileFocusedDoesNotCommit()
{
    QWidget window;
    QWidget *box = new QWidget(&window);
    auto *field = new ValueTextField(box);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus(Qt::MouseFocusReason);
    QSignalSpy lost(field, &ValueTextField::LostFocus);
    box->setEnabled(false);
    QVERIFY(!field->hasFocus());
    QCOMPARE(lost.count(), 0);
}

void tst_ValueTextField::focusLoss_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("commits");
    QTest::newRow("tab to the next control") << int(Qt::TabFocusReason) << true;
    QTest::newRow("click elsewhere") << int(Qt::MouseFocusReason) << true;
    QTest::newRow("other") << int(Qt::OtherFocusReason) << true;
    QTest::newRow("own context menu") << int(Qt::PopupFocusReason) << false;
    QTest::newRow("window switch") << int(Qt::ActiveWindowFocusReason) << false;
}

// The FocusOut event is sent by hand so that the reason can be chosen freely. The emitted signal
// and the static focusLossCommits must give the same answer for it.
void tst_ValueTextField::focusLoss()
{
    QFETCH(int, reason);
    QFETCH(bool, commits);
    QWidget window;
    auto *field = new ValueTextField(&window);
    auto *other = new ValueTextField(&window);
    other->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus(Qt::MouseFocusReason);
    QVERIFY(field->hasFocus());
    QSignalSpy lost(field, &ValueTextField::LostFocus);
    QFocusEvent out(QEvent::FocusOut, Qt::FocusReason(reason));
    QApplication::sendEvent(field, &out);
    QCOMPARE(lost.count(), commits ? 1 : 0);
    QCOMPARE(ValueTextField::focusLossCommits(Qt::FocusReason(reason)), commits);
}

// The counter goes up both in the Return handler and on LostFocus. One commit after Return
// therefore shows that the focus drop made inside the handler emitted nothing.
void tst_ValueTextField::returnCommitsOnceAndDropsFocus()
{
    QWidget window;
    auto *field = new ValueTextField(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    int commits = 0;
    connect(field, &ValueTextField::LostFocus, this, [&] { ++commits; });
    field->KeyDownHandler = [&](const QString &key) {
        // Return arrives as character 13. Returning false leaves other keys to the field, which is
        // how "12" gets into the text.
        if (key != QString(QChar(13)))
            return false;
        ++commits;
        ValueTextField::DropWindowFocus(field);
        return true;
    };
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(field, QStringLiteral("12"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(commits, 1);
    QVERIFY(!field->hasFocus());
    // The focus is dropped altogether and not handed to another widget of the window.
    QVERIFY(!window.focusWidget());
    QCOMPARE(field->text(), QStringLiteral("12"));
    // The next real focus loss commits again.
    field->setFocus(Qt::MouseFocusReason);
    field->clearFocus();
    QCOMPARE(commits, 2);
}

// Return reports 13, Enter on the keypad 3, Up 30 and the A key 97, a lower-case a. An empty key
// string would be recorded as -1 and fail the comparison.
void tst_ValueTextField::keysReachTheHandlerAsCharacters()
{
    ValueTextField field;
    QStringList keys;
    field.KeyDownHandler = [&](const QString &key) {
        keys << QString::number(key.isEmpty() ? -1 : key.at(0).unicode());
        return false;
    };
    QTest::keyClick(&field, Qt::Key_Return);
    QTest::keyClick(&field, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(&field, Qt::Key_Up);
    QTest::keyClick(&field, Qt::Key_A);
    QCOMPARE(keys, (QStringList{u"13"_s, u"3"_s, u"30"_s, u"97"_s}));
}

QTEST_MAIN(tst_ValueTextField)
#include "tst_ValueTextField.moc"
