// The text box widget on a real (link-less) unit: the value-list text of the current value,
// the error line for a value outside the list, the enabled state and the caption.

#include "core/VorloCore.h"
#include "support/ValueWidgetRig.h"
#include "widgets/value/ControlTextBox.h"

#include <QGroupBox>
#include <QLineEdit>

// Each test builds its own bare unit, adds one control, places the widget on it and then plays the
// unit's part by calling report with a control number, a value and optionally an enabled flag. The
// checks read the widget's inner field and group box directly, so they cover what a report changes
// and what stays as it was when the widget was placed.
class tst_ControlTextBox : public QObject {
    Q_OBJECT
private slots:
    void showsTheListEntry_data();
    void showsTheListEntry();
    void enabledStateAndCaption();
};

void tst_ControlTextBox::showsTheListEntry_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logged");
    QTest::newRow("second entry") << 1 << "SDI"
                                  << "";
    QTest::newRow("first entry") << 0 << "HDMI"
                                 << "";
    // The list has two entries, so 0 and 1 are its valid indexes. 2 and -1 sit just outside either
    // end, and both must empty the field instead of leaving the old text standing.
    QTest::newRow("one past the end") << 2 << ""
                                      << "_ERR: Invalid Value: 2 in Control Number: 9";
    QTest::newRow("negative") << -1 << ""
                              << "_ERR: Invalid Value: -1 in Control Number: 9";
}

void tst_ControlTextBox::showsTheListEntry()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QFETCH(QString, logged);
    QStringList log;
    VorloCore::setDebugLogSink([&](const QString &line) { log << line; });
    ValueRig::BareUnit u;
    GLControl &c = u.addControl(9, 1);
    c.controlName = QStringLiteral("Input");
    c.controlValueList = {QStringLiteral("HDMI"), QStringLiteral("SDI")};
    // The unit starts on entry 0, so the "second entry" row sees the text change while the "first
    // entry" row repeats the value already shown.
    c.controlValueCurrent = 0;
    auto *w = u.place<ControlTextBox>(9);
    QCOMPARE(w->ValueField()->text(), QStringLiteral("HDMI"));
    // Lines logged while the widget was placed are dropped here, so the counts below cover the one
    // report that follows.
    log.clear();
    u.report(9, value);
    QCOMPARE(w->ValueField()->text(), text);
    if (logged.isEmpty())
        QVERIFY2(log.isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
    else
        QVERIFY2(log.size() == 1 && log.first().endsWith(logged), qPrintable(log.join(QLatin1Char('\n'))));
    // It never asks the unit for anything, and nothing can be typed into it.
    QVERIFY(u.unit->link().userSetControlQueue().isEmpty());
    QVERIFY(w->ValueField()->isReadOnly());
    VorloCore::setDebugLogSink({});
}

void tst_ControlTextBox::enabledStateAndCaption()
{
    ValueRig::BareUnit u;
    GLControl &c = u.addControl(4, 1);
    c.controlName = QStringLiteral("Mode");
    c.controlValueList = {QStringLiteral("A"), QStringLiteral("B")};
    auto *w = new ControlTextBox(&u.window);
    // A text box with no control yet shows its built-in caption and already has its fixed size.
    QCOMPARE(w->ControlBox()->title(), QStringLiteral("TextBox"));
    QCOMPARE(w->size(), QSize(164, 70));
    delete w;
    w = u.place<ControlTextBox>(4);
    QCOMPARE(w->ControlBox()->title(), QStringLiteral("Mode"));
    // The third argument disables the control. The value sent with it must still reach the field,
    // so a disabled box shows "B" and not the earlier text.
    u.report(4, 1, false);
    QVERIFY(!w->ControlBox()->isEnabled());
    QVERIFY(!w->ValueField()->isEnabled());
    QCOMPARE(w->ValueField()->text(), QStringLiteral("B"));
    // The caption is taken when the widget is placed. A later report brings in the value and the
    // enabled state but does not read the name again, so the title stays "Mode".
    c.controlName = QStringLiteral("Renamed");
    u.report(4, 0, true);
    QVERIFY(w->ControlBox()->isEnabled());
    QCOMPARE(w->ControlBox()->title(), QStringLiteral("Mode"));
}

QTEST_MAIN(tst_ControlTextBox)
#include "tst_ControlTextBox.moc"
