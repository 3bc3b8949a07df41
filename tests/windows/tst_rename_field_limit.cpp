// The rename field's 19 characters (code points, an emoji one) hold whatever way the text comes
// in: typing, Ctrl+V, a middle-click paste of the X selection, a drop and an input method's
// commit. Runs on its own X server (the selection paste needs a platform with a selection
// clipboard).

#include "device/Glintar.h"
#include "support/TestUnitContext.h"
#include "widgets/blocks/ValueTextField.h"
#include "windows/RenameWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPointer>
#include <QTest>

namespace {
// 16 characters: three more fit, four do not.
const QString kName = QStringLiteral("Studio A Control");

void putIn(ValueTextField &field, const QString &how, const QString &text)
{
    const QPoint end(field.width() - 3, field.height() / 2);
    if (how == QLatin1String("typing")) {
        // One key event a character, as a keyboard sends them: an emoji is one event of two
        // UTF-16 units.
        for (const char32_t c : text.toUcs4()) {
            const QString key = QString::fromUcs4(&c, 1);
            QTest::sendKeyEvent(QTest::Press, &field, Qt::Key_unknown, key, Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, &field, Qt::Key_unknown, key, Qt::NoModifier);
        }
    } else if (how == QLatin1String("Ctrl+V")) {
        QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    } else if (how == QLatin1String("middle-click")) {
        QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
        QTest::mouseClick(&field, Qt::MiddleButton, {}, end);
    } else if (how == QLatin1String("drop")) {
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enter(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&field, &enter);
        QDropEvent drop(QPointF(end), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&field, &drop);
    } else if (how == QLatin1String("input method")) {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(&field, &commit);
    } else {
        QFAIL("unknown way in");
    }
}
} // namespace

class TestRenameFieldLimit : public QObject {
    Q_OBJECT

private slots:
    // Characters, not UTF-16 units: an emoji (two units, four bytes in UTF-8) is one. The rename
    // message keeps its own bound of 38 bytes and cuts at a character's start.
    void everyWayInStopsAt19_data()
    {
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        const QByteArray nineEmoji = QByteArray("\xF0\x9F\x98\x80").repeated(9); // 36 of 38 bytes
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("sent");
        // Typing goes one key at a time, so the 19th character is the last one taken; any other
        // way in brings its text at once, and text that does not fit is refused whole.
        QTest::newRow("typing, past 19") << "typing" << kName << "WXYZ" << kName + QStringLiteral("WXY")
                                         << (kName + QStringLiteral("WXY")).toUtf8();
        QTest::newRow("typing 20 emoji") << "typing"
                                         << "" << emoji.repeated(20) << emoji.repeated(19) << nineEmoji;
        for (const char *how : {"Ctrl+V", "middle-click", "drop", "input method"}) {
            QTest::addRow("%s, up to 19", how) << how << kName << "XYZ" << kName + QStringLiteral("XYZ")
                                               << (kName + QStringLiteral("XYZ")).toUtf8();
            QTest::addRow("%s, past 19", how) << how << kName << "WXYZ" << kName << kName.toUtf8();
            QTest::addRow("%s, 19 emoji", how)
                << how << "" << emoji.repeated(19) << emoji.repeated(19) << nineEmoji;
            QTest::addRow("%s, 20 emoji", how) << how << "" << emoji.repeated(20) << "" << QByteArray();
        }
    }
    void everyWayInStopsAt19()
    {
        QFETCH(QString, how);
        QFETCH(QString, before);
        QFETCH(QString, added);
        QFETCH(QString, name);
        QFETCH(QByteArray, sent);
        if (how == QLatin1String("middle-click") && !QGuiApplication::clipboard()->supportsSelection())
            QSKIP("this platform has no selection clipboard");
        const auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
        QPointer<RenameWindow> w = new RenameWindow;
        w->setOwner(unit);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->NameField->setText(before);
        w->NameField->setFocus();
        w->NameField->end(false);
        putIn(*w->NameField, how, added);
        QCOMPARE(w->NameField->text(), name);
        QTest::keyClick(w->NameField, Qt::Key_Return);
        QCOMPARE(unit->link().messageQueue().size(), 1);
        QCOMPARE(unit->link().messageQueue().constFirst().mid(1, sent.size() + 1), sent + '\0');
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }
};

QTEST_MAIN(TestRenameFieldLimit)
#include "tst_rename_field_limit.moc"
