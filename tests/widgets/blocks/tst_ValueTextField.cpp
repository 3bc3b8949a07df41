// The one focus/commit policy of the value fields: which focus losses commit, and the focus
// drop after a commit that must not commit again.

#include "widgets/blocks/ValueTextField.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_ValueTextField : public QObject {
    Q_OBJECT
private slots:
    void focusLoss_data();
    void focusLoss();
    void returnCommitsOnceAndDropsFocus();
    void keysReachTheHandlerAsCharacters();
    void disabledWhileFocusedDoesNotCommit();
};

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
    QVERIFY(!window.focusWidget());
    QCOMPARE(field->text(), QStringLiteral("12"));
    // The next real focus loss commits again.
    field->setFocus(Qt::MouseFocusReason);
    field->clearFocus();
    QCOMPARE(commits, 2);
}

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
