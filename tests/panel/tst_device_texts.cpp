// Texts from a unit are shown as they are, in every widget the panel builder makes: markup never
// renders (an <img> in a label would load a local file) and "&" never turns into an access key
// ("Bass & Treble" would lose its "&" and make T an Alt key). One row per presentation code of
// the builder's table, so a widget that replaces a placeholder is held to the same rule.

#include "core/gui/PlainText.h"
#include "support/PanelFixture.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QTextDocument>

namespace {

const QString kName = QStringLiteral("A & B <b>x</b>");
const QString kUnitName = QStringLiteral("<b>dB</b> & y");
const QString kText = QStringLiteral("<img src=\"/etc/passwd\"> & z");

// A caption with every "&&" taken out has no "&" left that could mark an access key.
bool noAccessKey(const QString &caption)
{
    QString rest = caption;
    return !rest.remove(QStringLiteral("&&")).contains(QLatin1Char('&'));
}

} // namespace

class TestDeviceTexts : public QObject {
    Q_OBJECT

private slots:
    void shownAsPlainText_data()
    {
        QTest::addColumn<int>("pui");
        QTest::addColumn<bool>("title");      // the control's name is the box's title
        QTest::addColumn<bool>("unitLabel");  // the unit text stands in a label
        QTest::addColumn<bool>("unitButton"); // the unit text is a button's caption
        QTest::newRow("slider") << 0 << true << true << false;
        QTest::newRow("text box") << 1 << true << false << false;
        QTest::newRow("check box") << 2 << true << false << true;
        QTest::newRow("pull-down") << 3 << true << false << false;
        QTest::newRow("number display") << 4 << true << true << false;
        QTest::newRow("medium number field") << 6 << true << true << false;
        QTest::newRow("do-it") << 9 << false << false << false;
        QTest::newRow("edit text") << 10 << true << false << false;
        QTest::newRow("audio level") << 14 << false << false << false;
        QTest::newRow("colour lamp") << 17 << false << false << false;
        QTest::newRow("text indicator") << 19 << false << false << false;
        QTest::newRow("audio level 8") << 21 << false << false << false;
        QTest::newRow("action pad") << 22 << false << false << false;
        QTest::newRow("screen-selection indicator") << 23 << false << false << false;
        QTest::newRow("small number field") << 24 << true << true << false;
        QTest::newRow("medium do-it") << 25 << false << false << false;
        QTest::newRow("audio level 2") << 27 << false << false << false;
    }
    void shownAsPlainText()
    {
        QFETCH(int, pui);
        QFETCH(bool, title);
        QFETCH(bool, unitLabel);
        QFETCH(bool, unitButton);
        PanelFixture f;
        auto unit = f.makeUnit(true);
        const GLControlPtr c = PanelFixture::addControl(*unit, 7, pui, kName);
        c->controlUnitName = kUnitName;
        c->controlString = kText;
        c->controlValueList = {kText, kName};
        c->controlValueListCount = 2;
        c->controlValueMax = 10;
        c->controlType = (pui == 10 || pui == 19) ? 1 : 0;
        PanelFixture::addMenu(*unit, QStringLiteral("Menu"), {7});
        unit->BuildInterface();
        QCOMPARE(c->controlInstances.size(), 1);
        QWidget *w = PanelFixture::widget(c->controlInstances.first());
        QVERIFY(w);

        bool titleSeen = false, labelSeen = false, buttonSeen = false;
        for (const QLabel *label : w->findChildren<QLabel *>()) {
            if (Qt::mightBeRichText(label->text()))
                QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text()));
            labelSeen |= label->text() == kUnitName;
        }
        for (const QGroupBox *box : w->findChildren<QGroupBox *>()) {
            QVERIFY2(noAccessKey(box->title()), qPrintable(box->title()));
            titleSeen |= box->title() == PlainText::caption(kName);
        }
        for (const QAbstractButton *button : w->findChildren<QAbstractButton *>()) {
            QVERIFY2(noAccessKey(button->text()), qPrintable(button->text()));
            buttonSeen |= button->text() == PlainText::caption(kUnitName);
        }
        // Where the widget is known to show the text, it must show it literally.
        QVERIFY(titleSeen || !title);
        QVERIFY(labelSeen || !unitLabel);
        QVERIFY(buttonSeen || !unitButton);
    }
};

QTEST_MAIN(TestDeviceTexts)
#include "tst_device_texts.moc"
