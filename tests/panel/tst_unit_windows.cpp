// The unit's windows opened from the user's side: one information and one console window per
// unit, shown again on every request; a new rename window preset with the unit's name; the
// support page.

#include "device/Glintar.h"
#include "panel/UnitWindowService.h"
#include "support/UnitSetup.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// Checks window handling by counting: the fake factory tallies the windows it makes, and each fake
// window tallies its show() calls. Units reach the factory through the UnitWindowService set on
// their UnitContext, so the tests wire up service and context before creating a unit. Rename
// windows are real widgets instead, because their text, selection and focus are checked.
class FakeWindow : public UnitConsole, public UnitWindowShow {
public:
    int shows = 0;
    void close() override {}
    void ReceiveData(const QByteArray &) override {}
    void show() override { ++shows; }
};

class FakeFactory : public UnitWindowFactory {
public:
    int infoMade = 0;
    int consolesMade = 0;
    std::shared_ptr<UnitWindow> makeInfoWindow(Glintar &) override
    {
        ++infoMade;
        return std::make_shared<FakeWindow>();
    }
    std::shared_ptr<UnitConsole> makeConsoleWindow(Glintar &) override
    {
        ++consolesMade;
        return std::make_shared<FakeWindow>();
    }
    RenameWindowHandle makeRenameWindow(Glintar &) override
    {
        auto *window = new QWidget;
        // Closing the window also deletes it, and the field goes with it as its child.
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto *field = new QLineEdit(window);
        return {window, field};
    }
};

int shows(const std::shared_ptr<UnitWindow> &w)
{
    // The unchecked cast holds only for windows made by FakeFactory, and a null pointer would be
    // dereferenced, so request the window first.
    return static_cast<FakeWindow *>(w.get())->shows;
}

} // namespace

class TestUnitWindows : public QObject {
    Q_OBJECT

private slots:
    void infoAndConsoleMadeOncePerUnit()
    {
        FakeFactory factory;
        UnitWindowService service(QUrl(QStringLiteral("https://example.invalid/support")));
        service.setFactory(&factory);
        UnitContext units;
        units.setWindows(&service);
        auto a = Glintar::create(units, nullptr);
        auto b = Glintar::create(units, nullptr);

        a->GetInfo();
        a->GetInfo();
        QCOMPARE(factory.infoMade, 1);
        // The first request makes and shows the window, the second shows the same one: one made,
        // two shows.
        QCOMPARE(shows(a->GetInfoWindow()), 2);
        b->GetInfo();
        QCOMPARE(factory.infoMade, 2);
        QVERIFY(a->GetInfoWindow() != b->GetInfoWindow());

        a->OpenConsole();
        a->OpenConsole();
        QCOMPARE(factory.consolesMade, 1);
        QCOMPARE(shows(a->myConsoleWindow()), 2);

        // Without a window layer nothing opens and nothing fails.
        service.setFactory(nullptr);
        // A new unit is needed here, since a and b already hold windows from the factory.
        auto c = Glintar::create(units, nullptr);
        c->GetInfo();
        c->OpenRenameWindow();
        QVERIFY(!c->GetInfoWindow());
    }

    void renameWindowPresetWithName()
    {
        FakeFactory factory;
        UnitWindowService service(QUrl(QStringLiteral("https://example.invalid/support")));
        service.setFactory(&factory);
        UnitContext units;
        units.setWindows(&service);
        auto unit = Glintar::create(units, nullptr);
        // The markup characters make the text comparison fail if the name is escaped or stripped
        // on its way to the field.
        GlintarTest::setUp(
            *unit, [&](GlintarIdentity &identity) { identity.name = QStringLiteral("Studio <b>A</b> & B"); });

        unit->OpenRenameWindow();
        // Taken as a copy, so it still refers to the first window after the second request.
        const RenameWindowHandle first = service.renameWin();
        QVERIFY(first.window && first.window->isVisible());
        QCOMPARE(first.NameField->text(), unit->identity().name);
        QCOMPARE(first.NameField->selectedText(), unit->identity().name);
        QCOMPARE(first.window->focusWidget(), first.NameField.data());

        unit->OpenRenameWindow();
        QVERIFY(service.renameWin().window != first.window);
        first.window->close();
        service.renameWin().window->close();
    }

    void updatesOpenSupportPage()
    {
        QList<QUrl> opened;
        const QUrl page(QStringLiteral("https://example.invalid/support"));
        // The callback records the address in place of a browser; no factory is set, as this path
        // needs none.
        UnitWindowService service(page, [&](const QUrl &u) { opened << u; });
        UnitContext units;
        units.setWindows(&service);
        Glintar::create(units, nullptr)->GetUpdates();
        QCOMPARE(opened, QList<QUrl>{page});
    }
};

QTEST_MAIN(TestUnitWindows)
#include "tst_unit_windows.moc"
