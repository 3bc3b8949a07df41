// The rename field's 19 characters hold whatever way the text comes in: typing, Ctrl+V, a
// middle-click paste of the X selection, a drop and an input method's commit. Runs on its own
// X server (the selection paste needs a platform with a selection clipboard).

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
    void everyWayInStopsAt19_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("name");
        // Typing goes one key at a time, so the 19th character is the last one taken; any other
        // way in brings its text at once, and text that does not fit is refused whole.
        QTest::newRow("typing, past 19") << "typing"
                                         << "WXYZ" << kName + QStringLiteral("WXY");
        for (const char *how : {"Ctrl+V", "middle-click", "drop", "input method"}) {
            QTest::addRow("%s, up to 19", how) << how << "XYZ" << kName + QStringLiteral("XYZ");
            QTest::addRow("%s, past 19", how) << how << "WXYZ" << kName;
        }
    }
    void everyWayInStopsAt19()
    {
        QFETCH(QString, how);
        QFETCH(QString, added);
        QFETCH(QString, name);
        if (how == QLatin1String("middle-click") && !QGuiApplication::clipboard()->supportsSelection())
            QSKIP("this platform has no selection clipboard");
        const auto unit = Glintar::create(GlintarTest::plainContext(), nullptr);
        QPointer<RenameWindow> w = new RenameWindow;
        w->setOwner(unit);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->NameField->setText(kName);
        w->NameField->setFocus();
        w->NameField->end(false);
        putIn(*w->NameField, how, added);
        QCOMPARE(w->NameField->text(), name);
        QTest::keyClick(w->NameField, Qt::Key_Return);
        QCOMPARE(unit->link().messageQueue().size(), 1);
        QCOMPARE(unit->link().messageQueue().constFirst().mid(1, name.size()), name.toUtf8());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }

    // The field counts characters, not UTF-16 units: an emoji (two units, four bytes in UTF-8)
    // is one. The rename message keeps its own bound of 38 bytes and cuts at a character's start.
    void emojiAreOneCharacterEach_data()
    {
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        const QByteArray nineInBytes = QByteArray("\xF0\x9F\x98\x80").repeated(9); // 36 of 38 bytes
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("typing 20") << "typing" << emoji.repeated(20) << emoji.repeated(19) << nineInBytes;
        for (const char *how : {"Ctrl+V", "middle-click", "input method"}) {
            QTest::addRow("%s, 19", how) << how << emoji.repeated(19) << emoji.repeated(19) << nineInBytes;
            QTest::addRow("%s, 20 refused whole", how) << how << emoji.repeated(20) << "" << QByteArray();
        }
    }
    void emojiAreOneCharacterEach()
    {
        QFETCH(QString, how);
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
        w->NameField->setFocus();
        putIn(*w->NameField, how, added);
        QCOMPARE(w->NameField->text(), name);
        QTest::keyClick(w->NameField, Qt::Key_Return);
        QCOMPARE(unit->link().messageQueue().size(), 1);
        const QByteArray message = unit->link().messageQueue().constFirst();
        QCOMPARE(message.mid(1, sent.size() + 1), sent + '\0');
    }
};

QTEST_MAIN(TestRenameFieldLimit)
#include "tst_rename_field_limit.moc"
