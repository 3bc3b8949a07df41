// The menu record: its JSON form, and how Update / CleanMenu bring a page into view and follow
// the controls' display state.

#include "core/VorloCore.h"
#include "device/model/GLMenu.h"

#include <QTest>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Stands in for the menu's content page on the panel.
class FakePage : public QObject, public GLMenuPage {
public:
    // Starts parked, so a test that ends with the shown position proves that the menu moved the
    // page, and one that ends parked proves that it was left alone.
    int top = GLMenu::kPageTopParked;
    int listRebuilds = 0;
    int pageTop() const override { return top; }
    void setPageTop(int t) override { top = t; }
    void menuListChanged() override { ++listRebuilds; }
};

// Sets only the two fields the tests vary: whether the control still waits for its value, and its
// display state. The rest keeps the defaults of GLControl.
GLControlPtr control(bool dirty, qint64 display)
{
    auto c = std::make_shared<GLControl>();
    c->dirty = dirty;
    c->controlDisplay = display;
    return c;
}

// The sink holds a pointer to this object, so the capture has to stay where it was built until its
// destructor takes the sink out. The tests declare it before the menu, so it outlives everything
// that might log.
struct LogCapture {
    QStringList lines;
    LogCapture()
    {
        VorloCore::logLevel = 0;
        VorloCore::setDebugLogSink([this](const QString &line) { lines << line; });
    }
    ~LogCapture() { VorloCore::setDebugLogSink({}); }
};

} // namespace

class TestGLMenu : public QObject {
    Q_OBJECT

private slots:
    void jsonForm()
    {
        GLMenu m;
        m.menuName = QStringLiteral("Audio");
        m.controlNumbers = {1, 2, 255, 3};
        // nlohmann::json sorts object keys by default, so controlNumber comes before name whatever
        // order they were set in. The 255 among the entries is written like any other number.
        QCOMPARE(m.JSON().dump(), std::string(R"({"controlNumber":[1,2,255,3],"name":"Audio"})"));
        // An empty list has to come out as [] and not null: setJSON refuses a form whose
        // controlNumber is not an array.
        QVERIFY(GLMenu().JSON().at("controlNumber") == json::array());
    }

    void assignAppendsAndCaps()
    {
        LogCapture log;
        GLMenu m;
        // Values other than the defaults, to show that setJSON leaves the menu's number and
        // control count alone.
        m.menuNumber = 4;
        m.controlCount = 2;
        const json form = json::parse(R"({"name":"Video","controlNumber":[1,2,255,300,3,-5]})");
        QCOMPARE(m.setJSON(form), std::size_t(0));
        // Six entries give five: 300 is capped to 255 and -5 is dropped.
        QCOMPARE(m.controlNumbers, (QList<qint64>{1, 2, 255, 255, 3}));
        QCOMPARE(m.menuName, QStringLiteral("Video"));
        QCOMPARE(m.menuNumber, quint8(4));
        QCOMPARE(m.controlCount, quint8(2));
        QCOMPARE(m.menuDisplay, qint64(0));
        QVERIFY(m.dirty);
        // The negative entry is neither a control nor a layout code: logged as an error, left out.
        QCOMPARE(log.lines.size(), 1);
        QVERIFY(log.lines.first().contains(QLatin1String("_ERR: ")));

        // The same form again adds its five usable entries to the five held. The result is 0
        // because it counts entries left unread, and a dropped negative has been read.
        QCOMPARE(m.setJSON(form), std::size_t(0));
        QCOMPARE(m.controlNumbers.size(), 10);
    }

    // A file may list far more than one menu header of a unit carries: the list fills up to that,
    // counting what the menu held before, and the rest is read no further.
    void assignStopsAtWhatAUnitLists()
    {
        LogCapture log;
        GLMenu m;
        json entries = json::array();
        for (int i = 0; i < 100000; ++i)
            entries.push_back(i % 2 ? -1 : 7);
        // A text entry makes setJSON throw when it is read, so a normal return proves that reading
        // stopped before the end.
        entries.push_back("not read");
        // The negatives use up room too: of the 58 entries read, 29 are sevens and 29 are dropped,
        // and 99943 stay unread.
        QCOMPARE(m.setJSON(json{{"name", "Long"}, {"controlNumber", entries}}), std::size_t(100001 - 58));
        QCOMPARE(m.controlNumbers, QList<qint64>(29, 7));
        QCOMPARE(log.lines.size(), 29); // the negative entries read
        // With 29 entries held there is room for 29 more, so 11 of these 40 are left over and the
        // list ends exactly full.
        QCOMPARE(m.setJSON(json{{"name", "Long"}, {"controlNumber", std::vector<int>(40, 1)}}),
                 std::size_t(11));
        QCOMPARE(m.controlNumbers.size(), GLMenu::kMaxEntries);
        GLMenu filled;
        // The boundary: a list that fits exactly leaves nothing unread.
        QCOMPARE(filled.setJSON(json{{"name", "Full"}, {"controlNumber", std::vector<int>(58, 3)}}),
                 std::size_t(0));
        QCOMPARE(filled.controlNumbers.size(), GLMenu::kMaxEntries);
    }

    void assignFailures_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("appended"); // entries appended before the failure
        QTest::addColumn<bool>("nameTaken");
        // In this row and the four after it the form itself is wrong, and the menu must keep its
        // old name and entries. A bad element is found only later, once the name has been taken.
        QTest::newRow("no controlNumber") << R"({"name":"X"})" << 0 << false;
        QTest::newRow("controlNumber number") << R"({"name":"X","controlNumber":3})" << 0 << false;
        QTest::newRow("controlNumber text") << R"({"name":"X","controlNumber":"1,2"})" << 0 << false;
        QTest::newRow("no name") << R"({"controlNumber":[1,2]})" << 0 << false;
        QTest::newRow("name number") << R"({"name":7,"controlNumber":[1,2]})" << 0 << false;
        // 1 and 2 are already in the list when "3" throws; they stay, and 4 is never reached.
        QTest::newRow("text element") << R"({"name":"X","controlNumber":[1,2,"3",4]})" << 2 << true;
        QTest::newRow("null element") << R"({"name":"X","controlNumber":[9,null]})" << 1 << true;
    }
    void assignFailures()
    {
        QFETCH(QString, form);
        QFETCH(int, appended);
        QFETCH(bool, nameTaken);
        GLMenu m;
        m.menuName = QStringLiteral("old");
        m.controlNumbers = {7};
        // The parse runs inside the checked expression and throws a std::exception as well, so
        // each row's form must be well-formed JSON for the failure to come from setJSON.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 static_cast<void>(m.setJSON(json::parse(form.toStdString()))));
        // The 1 is the entry the menu held beforehand, which a failure does not remove.
        QCOMPARE(m.controlNumbers.size(), 1 + appended);
        QCOMPARE(m.menuName, nameTaken ? QStringLiteral("X") : QStringLiteral("old"));
    }

    // Update on a menu with a page: when the page comes into view and when the display changes.
    void update_data()
    {
        QTest::addColumn<bool>("menuDirty");
        QTest::addColumn<QList<bool>>("controlDirty");
        QTest::addColumn<QList<qint64>>("controlDisplay");
        QTest::addColumn<qint64>("menuDisplay");
        QTest::addColumn<int>("pageTop");
        QTest::addColumn<bool>("dirtyAfter");
        QTest::addColumn<qint64>("displayAfter");
        QTest::addColumn<int>("logLines");

        const int shown = GLMenu::kPageTopShown;
        const int parked = GLMenu::kPageTopParked;
        // The display state follows the controls when they all agree, here from 0 to 2, while the
        // page stays put because the menu is not dirty.
        QTest::newRow("clean, all hidden") << false << QList<bool>{false, false} << QList<qint64>{2, 2}
                                           << qint64(0) << parked << false << qint64(2) << 1;
        QTest::newRow("clean, same state again") << false << QList<bool>{false, false} << QList<qint64>{2, 2}
                                                 << qint64(2) << parked << false << qint64(2) << 0;
        QTest::newRow("clean, mixed states") << false << QList<bool>{false, false} << QList<qint64>{2, 0}
                                             << qint64(0) << parked << false << qint64(0) << 0;
        // Starting from 2 shows that mixed states keep the old value, rather than falling back to
        // 0 or taking the first control's state.
        QTest::newRow("clean, first shown, second hidden")
            << false << QList<bool>{false, false} << QList<qint64>{0, 2} << qint64(2) << parked << false
            << qint64(2) << 0;
        // Both controls agree on 2, yet nothing moves: while one still waits for its value, a
        // dirty menu neither shows its page nor follows the display.
        QTest::newRow("dirty, one control waiting") << true << QList<bool>{false, true} << QList<qint64>{2, 2}
                                                    << qint64(0) << parked << true << qint64(0) << 0;
        // One call does both steps: the page comes into view and the display goes from 0 to 1.
        QTest::newRow("dirty, all values in, all disabled")
            << true << QList<bool>{false, false} << QList<qint64>{1, 1} << qint64(0) << shown << false
            << qint64(1) << 1;
        QTest::newRow("dirty, all values in, no change")
            << true << QList<bool>{false, false} << QList<qint64>{0, 0} << qint64(0) << shown << false
            << qint64(0) << 0;
        // With no controls there is nothing to wait for, so the page is shown, and no state to
        // follow, so the display is kept.
        QTest::newRow("dirty, no controls")
            << true << QList<bool>{} << QList<qint64>{} << qint64(0) << shown << false << qint64(0) << 0;
    }
    void update()
    {
        QFETCH(bool, menuDirty);
        QFETCH(QList<bool>, controlDirty);
        QFETCH(QList<qint64>, controlDisplay);
        QFETCH(qint64, menuDisplay);
        QFETCH(int, pageTop);
        QFETCH(bool, dirtyAfter);
        QFETCH(qint64, displayAfter);
        QFETCH(int, logLines);

        LogCapture log;
        FakePage page;
        GLMenu m;
        m.menuName = QStringLiteral("Audio");
        m.content = &page;
        m.dirty = menuDirty;
        m.menuDisplay = menuDisplay;
        // Both lists are indexed by the length of the first, so a row must give them the same
        // length.
        for (int i = 0; i < controlDirty.size(); ++i)
            m.controls << control(controlDirty[i], controlDisplay[i]);

        m.Update();
        QCOMPARE(page.top, pageTop);
        QCOMPARE(m.dirty, dirtyAfter);
        QCOMPARE(m.menuDisplay, displayAfter);
        QCOMPARE(log.lines.size(), logLines);
        // Each logged display change goes with exactly one rebuild of the menu list, so one column
        // serves both counts.
        QCOMPARE(page.listRebuilds, logLines);
        if (logLines) {
            QVERIFY2(log.lines.first().endsWith(QStringLiteral("INFO: Audio Menu display change from ") +
                                                QString::number(menuDisplay) + QStringLiteral(" to ") +
                                                QString::number(displayAfter)),
                     qPrintable(log.lines.first()));
        }
        // A second call with nothing changed does nothing more.
        m.Update();
        QCOMPARE(log.lines.size(), logLines);
        QCOMPARE(page.listRebuilds, logLines);
    }

    void cleanMenuOnlyOnce()
    {
        FakePage page;
        GLMenu m;
        m.content = &page;
        m.dirty = false;
        // On a clean menu the call must leave the page parked; only the dirty flag lets it move
        // the page, and doing so clears the flag.
        m.CleanMenu();
        QCOMPARE(page.top, GLMenu::kPageTopParked);
        m.dirty = true;
        m.CleanMenu();
        QCOMPARE(page.top, GLMenu::kPageTopShown);
        QVERIFY(!m.dirty);
    }

    void pageGoneIsHarmless()
    {
        GLMenu m;
        {
            FakePage page;
            m.content = &page;
            QCOMPARE(m.contentTop(), GLMenu::kPageTopParked);
        }
        // Nothing here resets content: the menu's reference becomes null by itself when the page
        // is destroyed.
        QVERIFY(!m.content);
        QCOMPARE(m.contentTop(), -1);
        m.controls << control(false, 2);
        // Without a page, Update still clears the dirty flag and takes over the control's state 2;
        // only the page's part is skipped.
        m.Update();
        QVERIFY(!m.dirty);
        QCOMPARE(m.menuDisplay, qint64(2));
    }
};

QTEST_GUILESS_MAIN(TestGLMenu)
#include "tst_glmenu.moc"
