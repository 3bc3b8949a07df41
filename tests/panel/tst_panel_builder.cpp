// The panel builder: where each widget lands for a list of entries, which class a presentation
// code picks, how widgets are registered, and what the build and the selection leave behind.

#include "support/PanelFixture.h"
#include "support/UnitSetup.h"
#include "widgets/value/ControlPullDown.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A menu written as tokens: a number is a control of that presentation code (numbered 10, 11,
// ... in order), "/" a new row, "n" "m" "w" the narrow, medium and wide gaps, "?" a control
// number the unit does not define, "#<k>" the raw entry k.
QList<qint64> buildMenu(Glintar &unit, const QString &tokens)
{
    QList<qint64> entries;
    // Only number tokens advance this: "1 ? 2" becomes the entries 10, 200, 11. Control 200 stays
    // undefined as long as a menu has fewer than 191 number tokens.
    int next = 10;
    // Skipping empty parts makes an empty string an empty menu instead of one blank token.
    for (const QString &t : tokens.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (t == QLatin1String("/"))
            entries << 255;
        else if (t == QLatin1String("n"))
            entries << 254;
        else if (t == QLatin1String("m"))
            entries << 253;
        else if (t == QLatin1String("w"))
            entries << 252;
        else if (t == QLatin1String("?"))
            entries << 200;
        else if (t.startsWith(QLatin1Char('#')))
            entries << t.mid(1).toLongLong();
        else {
            // The token is the presentation code, while the menu entry holds the control number,
            // so the control has to be added to the unit as the list is built.
            PanelFixture::addControl(unit, next, t.toInt());
            entries << next++;
        }
    }
    return entries;
}

// Writes each widget as class@x,y,widthxheight in the order of the menu's containers, so one
// string list comparison covers class, place, size, order and count. Every container must still
// have its widget, as the pointer is used unchecked.
QStringList placed(const GLMenu &menu)
{
    QStringList out;
    for (const GLControlContainerRef &ref : menu.controlContainers) {
        const QWidget *w = PanelFixture::widget(ref);
        const QRect g = w->geometry();
        out << QStringLiteral("%1@%2,%3,%4x%5")
                   .arg(QLatin1String(w->metaObject()->className()))
                   .arg(g.x())
                   .arg(g.y())
                   .arg(g.width())
                   .arg(g.height());
    }
    return out;
}

} // namespace

// Most tests go the same way: a PanelFixture holds the host, the builder and the log, makeUnit()
// gives a unit with a panel view, controls and menus are added, and BuildInterface() turns them
// into pages. Controls must be added before the build, which logs an error for a number it cannot
// find. Results are read from the menus, from each control's controlInstances, from the host's
// recorded calls and from the log.
class TestPanelBuilder : public QObject {
    Q_OBJECT

private slots:
    // The units that come with the program build their whole panel without one error line: a
    // control shown by a widget that cannot show its value (a text box over a number with no
    // value list, for one) logs an error and shows an empty field.
    void bundledUnitsBuildWithoutErrors_data()
    {
        QTest::addColumn<QString>("name");
        const QStringList names =
            QDir(QStringLiteral(GLINTAR_TEST_SIMFILES)).entryList({QStringLiteral("*.sim")}, QDir::Files);
        // Without this a wrong or empty folder would leave no units to check and go unnoticed.
        QVERIFY(!names.isEmpty());
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << name;
    }
    void bundledUnitsBuildWithoutErrors()
    {
        QFETCH(QString, name);
        QTemporaryDir dir; // loading may write beside the file
        const QString file = dir.filePath(name);
        QVERIFY(QFile::copy(QStringLiteral(GLINTAR_TEST_SIMFILES "/") + name, file));
        PanelFixture f;
        // Created directly instead of through makeUnit(), as the unit's content comes from the
        // file.
        auto unit = Glintar::create(f.units, nullptr);
        QString reason;
        QVERIFY2(unit->files().SimulatorLoad(file, false, &reason), qPrintable(reason));
        // The view has to be set before the build: without one BuildInterface() logs an error and
        // builds nothing.
        unit->setMenuContainer(f.builder.CreateMenuContainer(*unit));
        unit->BuildInterface();
        QVERIFY(!unit->GLMenus().isEmpty());
        // The prefix is matched without a function name, so an error line from a widget counts as
        // much as one from the builder.
        QCOMPARE(f.logLinesContaining(QStringLiteral("_ERR: ")), 0);
    }

    void layout_data()
    {
        QTest::addColumn<QString>("tokens");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("errorLines");

        // A usual widget is 164 wide and is followed by 8 pixels, so the second starts at 172.
        // Each new row adds 80 to y, and a strip of 120 is followed by 10, which puts the next one
        // at 130.
        QTest::newRow("rows and strips")
            << "1 2 / 0 / 14 14"
            << QStringList{u"ControlTextBox@0,0,164x70"_s, u"ControlCheckBox@172,0,164x70"_s,
                           u"ControlSlider@0,80,510x70"_s, u"ControlAudLevel@0,160,120x230"_s,
                           u"ControlAudLevel@130,160,120x230"_s}
            << 0;
        // New rows add up even when empty: 2 x 80 = 160.
        QTest::newRow("two new rows") << "/ / 3" << QStringList{u"ControlPullDown@0,160,164x70"_s} << 0;
        // A new row sets x back to 0, which drops the gaps before it.
        QTest::newRow("gaps then new row")
            << "n m w / 4" << QStringList{u"ControlNumField@0,80,164x70"_s} << 0;
        // The gaps are 40, 80 and 172 wide. The first widget starts at 40, the second at 40 + 172
        // + 80 = 292 and the third at 292 + 172 + 172 = 636.
        QTest::newRow("each gap") << "n 6 m 10 w 19"
                                  << QStringList{u"ControlMedAdjNumField@40,0,164x70"_s,
                                                 u"ControlEditText@292,0,164x70"_s,
                                                 u"ControlTextIndicator@636,0,164x70"_s}
                                  << 0;
        // The slider does not move x, so a widget after it without a new row lands on the same
        // spot.
        QTest::newRow("slider keeps left")
            << "0 1" << QStringList{u"ControlSlider@0,0,510x70"_s, u"ControlTextBox@0,0,164x70"_s} << 0;
        // The step is not taken from the width here: the widget is 164 wide, yet the next one
        // starts at 130.
        QTest::newRow("lamp placed wide, moves 130")
            << "17 1" << QStringList{u"ControlWideColorBox@0,0,164x70"_s, u"ControlTextBox@130,0,164x70"_s}
            << 0;
        // Each step is the widget's own width plus 8: 56 + 8 = 64, 64 + 79 + 8 = 151, 151 + 336 +
        // 8 = 495, 495 + 164 + 8 = 667.
        QTest::newRow("own sizes plus 8")
            << "9 24 23 22 25"
            << QStringList{u"ControlDoIt@0,0,56x70"_s, u"ControlSmallAdjNumField@64,0,79x70"_s,
                           u"ControlScreenSelectionInd@151,0,336x230"_s, u"ControlAction2D@495,0,164x151"_s,
                           u"ControlMedDoIt@667,0,164x70"_s}
            << 0;
        QTest::newRow("eight-bus strip and two-bus code")
            << "21 27" << QStringList{u"ControlAudLevel8@0,0,120x230"_s, u"ControlAudLevel2@130,0,120x230"_s}
            << 0;
        // The second widget lands at 172, as if the unknown entry were not there, and one error is
        // logged.
        QTest::newRow("undefined control takes no room")
            << "1 ? 2" << QStringList{u"ControlTextBox@0,0,164x70"_s, u"ControlCheckBox@172,0,164x70"_s} << 1;
        // These controls exist but their codes have no widget, so they take no room and log
        // nothing. Here 200 is a presentation code, not the undefined control number.
        QTest::newRow("codes outside the table")
            << "5 7 28 200 1" << QStringList{u"ControlTextBox@0,0,164x70"_s} << 0;
        // One error line for each of the three entries; none of them moves the widget that
        // follows.
        QTest::newRow("entries outside 0-255")
            << "#-1 #256 #100000 1" << QStringList{u"ControlTextBox@0,0,164x70"_s} << 3;
        QTest::newRow("empty menu") << "" << QStringList{} << 0;
    }
    void layout()
    {
        QFETCH(QString, tokens);
        QFETCH(QStringList, expected);
        QFETCH(int, errorLines);
        PanelFixture f;
        auto unit = f.makeUnit(false);
        // buildMenu() adds the controls as a side effect, so they are in the unit by the time of
        // the build.
        auto menu = PanelFixture::addMenu(*unit, QStringLiteral("Video"), buildMenu(*unit, tokens));
        unit->BuildInterface();
        QCOMPARE(placed(*menu), expected);
        QCOMPARE(f.logLinesContaining(QStringLiteral("_ERR: BuildInterface()")), errorLines);
        if (tokens.contains(QLatin1Char('?')))
            QCOMPARE(f.logLinesContaining(
                         QStringLiteral("_ERR: BuildInterface() No control def for 200 GL 10 1.0")),
                     1);
        // The page is parked until the menu's values are in.
        QCOMPARE(menu->contentTop(), GLMenu::kPageTopParked);
        // A unit that is not simulated leaves the build with its menus still marked dirty.
        QVERIFY(menu->dirty);
    }

    void classByModelAndName_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pui");
        QTest::addColumn<QString>("className");
        // Code 14 gives the two-bus strip on models GL 31 and GL 32 whatever the letter case. GL
        // 310 must not match by its beginning.
        QTest::newRow("14 on GL 31") << "GL 31"
                                     << "" << 14 << "ControlAudLevel2";
        QTest::newRow("14 on gl 32") << "gl 32"
                                     << "" << 14 << "ControlAudLevel2";
        QTest::newRow("14 on GL 310") << "GL 310"
                                      << "" << 14 << "ControlAudLevel";
        // Code 27 needs no model match to give the two-bus strip.
        QTest::newRow("27 on any model") << "GL 10"
                                         << "" << 27 << "ControlAudLevel2";
        // The full-screen button needs both conditions: "oculet" within the model and "full
        // screen" as the control name, each in any letter case. The two rows after this one each
        // break one condition.
        QTest::newRow("25 full screen on oculet") << "GL oCuLeT 2"
                                                  << "full SCREEN" << 25 << "ControlMedFullCent";
        QTest::newRow("25 other name on oculet") << "GL Oculet"
                                                 << "Centre" << 25 << "ControlMedDoIt";
        QTest::newRow("25 full screen elsewhere") << "GL 31"
                                                  << "Full Screen" << 25 << "ControlMedDoIt";
    }
    void classByModelAndName()
    {
        QFETCH(QString, model);
        QFETCH(QString, name);
        QFETCH(int, pui);
        QFETCH(QString, className);
        PanelFixture f;
        auto unit = f.makeUnit(false, model);
        // An empty name in a row means that the name does not matter, and a neutral one is put in.
        PanelFixture::addControl(*unit, 1, pui, name.isEmpty() ? QStringLiteral("Level") : name);
        auto menu = PanelFixture::addMenu(*unit, QStringLiteral("Audio"), {1});
        unit->BuildInterface();
        // Also guards the next line: QCOMPARE returns on failure, so first() is not called on an
        // empty list.
        QCOMPARE(menu->controlContainers.size(), 1);
        QCOMPARE(QString::fromLatin1(
                     PanelFixture::widget(menu->controlContainers.first())->metaObject()->className()),
                 className);
    }

    void registration()
    {
        PanelFixture f;
        auto unit = f.makeUnit(false);
        // Code 12 borrows the widget of the control numbered one lower: 31 takes it from 30, 0 has
        // none below it, and 50 would need 49. Control 40 has a code without a widget.
        auto c30 = PanelFixture::addControl(*unit, 30, 14);
        auto c31 = PanelFixture::addControl(*unit, 31, 12);
        auto c5 = PanelFixture::addControl(*unit, 40, 5);
        auto c0 = PanelFixture::addControl(*unit, 0, 12);
        auto c50 = PanelFixture::addControl(*unit, 50, 12); // control 49 is not defined
        auto first = PanelFixture::addMenu(*unit, QStringLiteral("Audio"), {30});
        auto second = PanelFixture::addMenu(*unit, QStringLiteral("Mix"), {31, 40, 0, 50});
        unit->BuildInterface();

        // value(0) gives an empty reference where first() would assert on an empty list.
        GLControlContainer *strip = PanelFixture::widget(c30->controlInstances.value(0));
        QVERIFY(strip);
        QCOMPARE(strip->owner(), unit);
        QCOMPARE(strip->controlNumber, qint64(30));
        // The strip knows its control by number only; myControl stays empty.
        QVERIFY(!strip->myControl);
        QCOMPARE(strip->parentWidget(), first->content.object());
        QCOMPARE(first->controlContainers.size(), 1);

        // Code 12 shares control 30's widget from the earlier menu and adds none to its own.
        QCOMPARE(c31->controlInstances.size(), 1);
        QVERIFY(c31->controlInstances.first() == strip);
        QVERIFY(second->controlContainers.isEmpty());
        // The menu keeps all its defined controls in order, even those that got no widget.
        QCOMPARE(second->controls, (QList<GLControlPtr>{c31, c5, c0, c50}));
        // Nothing to share for control 0 or after an undefined control: logged, no crash.
        QVERIFY(c5->controlInstances.isEmpty());
        QVERIFY(c0->controlInstances.isEmpty());
        QVERIFY(c50->controlInstances.isEmpty());
        // One line each for controls 0 and 50. Control 40 adds none, as its code asks for no
        // sharing.
        QCOMPARE(f.logLinesContaining(QStringLiteral("no widget to share")), 2);

        // A value for either control refreshes the shared strip; a closed panel is harmless.
        UpdateControlInstances(*c31);
        unit->menuContainer()->close();
        // No event loop runs in the test, so deletions put off by close() are carried out here.
        // Without this the checks below would still find the old widgets.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The list keeps its entry, but the reference has gone null, so code that walks
        // controlInstances must test each one. The two updates below go through such null
        // references.
        QVERIFY(!c30->controlInstances.first());
        QVERIFY(!first->content);
        UpdateControlInstances(*c30);
        first->Update();
    }

    // A menu is read as far as one menu header of a unit carries and shows a control it lists
    // again once, each told in one line for the whole build: a file listing one control a
    // hundred thousand times makes one widget.
    void boundedByWhatAUnitLists()
    {
        PanelFixture f;
        auto unit = f.makeUnit(false);
        auto c7 = PanelFixture::addControl(*unit, 7, 2);
        PanelFixture::addControl(*unit, 8, 2);
        auto repeated = PanelFixture::addMenu(*unit, QStringLiteral("Repeated"), QList<qint64>(100000, 7));
        // New rows fill all but the last allowed place: 7 takes that place and 8 falls just past
        // the limit.
        QList<qint64> long_(GLMenu::kMaxEntries - 1, 255);
        long_ << 7 << 8;
        auto cut = PanelFixture::addMenu(*unit, QStringLiteral("Cut"), long_);
        unit->BuildInterface();
        // Only the first page is built at once, so the widget count is checked on this menu, and
        // the second is judged by its controls.
        QCOMPARE(repeated->controlContainers.size(), 1);
        QCOMPARE(repeated->controls, QList<GLControlPtr>{c7});
        QCOMPARE(cut->controls, QList<GLControlPtr>{c7});
        // The sum over both menus: with the limit of 58 the first leaves out 100000 - 58 = 99942
        // entries and the second one, 99943 in all.
        QCOMPARE(f.logLinesContaining(QStringLiteral("_ERR: BuildInterface() ") +
                                      QString::number(100000 - GLMenu::kMaxEntries + 1) +
                                      QStringLiteral(" entries left out, past the 58")),
                 1);
        // Of the entries read from the first menu all but one are repeats, 57 with a limit of 58.
        // Repeated new rows in the second menu do not count.
        QCOMPARE(f.logLinesContaining(QStringLiteral("_ERR: BuildInterface() ") +
                                      QString::number(GLMenu::kMaxEntries - 1) +
                                      QStringLiteral(" controls listed again in their menu, shown once")),
                 1);
    }

    // Only the page shown gets its widgets; another page gets them when it is first shown, once.
    // A shared widget (code 12) reaches a control of a page built before the widget's own page.
    void pagesAreMadeWhenShown()
    {
        PanelFixture f;
        auto unit = f.makeUnit(false);
        auto c20 = PanelFixture::addControl(*unit, 20, 1);
        auto c21 = PanelFixture::addControl(*unit, 21, 12);
        // The page shown first holds only the borrowing control 21; the widget it needs belongs to
        // control 20 on the second page.
        auto first = PanelFixture::addMenu(*unit, QStringLiteral("First"), {21});
        auto second = PanelFixture::addMenu(*unit, QStringLiteral("Second"), {20, 255, 20});
        unit->BuildInterface();
        QVERIFY(first->controlContainers.isEmpty());
        QVERIFY(second->controlContainers.isEmpty());
        // The build fills the control list, without repeats, for pages whose widgets are not made
        // yet.
        QCOMPARE(second->controls, QList<GLControlPtr>{c20});
        // Control 20 exists and its widget is merely not made yet, which is no error, unlike the
        // missing neighbours in registration().
        QCOMPARE(f.logLinesContaining(QStringLiteral("no widget to share")), 0);

        QStackedWidget *pages = MenuContainer::of(*unit)->MenuTabPanel();
        // Changing the current page is what makes its widgets.
        pages->setCurrentIndex(1);
        QCOMPARE(placed(*second), QStringList{u"ControlTextBox@0,0,164x70"_s});
        // Making control 20's widget also registers it with control 21, although that page was
        // built earlier.
        QCOMPARE(c21->controlInstances, c20->controlInstances);
        // Leaving the page and coming back must not make or register the widgets a second time.
        pages->setCurrentIndex(0);
        pages->setCurrentIndex(1);
        QCOMPARE(second->controlContainers.size(), 1);
        QCOMPARE(c20->controlInstances.size(), 1);
        QCOMPARE(c21->controlInstances.size(), 1);
    }

    // The pull-downs of one control, on any number of pages, hold its texts once; texts that
    // change give the next pull-down rows of their own.
    void pullDownsOfOneControlShareTheirRows()
    {
        PanelFixture f;
        auto unit = f.makeUnit(false);
        auto list = PanelFixture::addControl(*unit, 3, 3);
        for (int i = 0; i < 255; ++i)
            list->controlValueList << QStringLiteral("Item %1").arg(i);
        // The count is held apart from the list and has to be set along with it.
        list->controlValueListCount = 255;
        PanelFixture::addMenu(*unit, QStringLiteral("One"), {3});
        PanelFixture::addMenu(*unit, QStringLiteral("Two"), {3});
        PanelFixture::addMenu(*unit, QStringLiteral("Three"), {3});
        unit->BuildInterface();
        QStackedWidget *pages = MenuContainer::of(*unit)->MenuTabPanel();
        // The build made the first pull-down and this makes the second. The third page stays
        // unmade until a text has changed.
        pages->setCurrentIndex(1);
        // k counts the control's instances in the order they were made. The cast relies on
        // presentation code 3 giving a ControlPullDown.
        const auto rows = [&](int k) {
            return static_cast<ControlPullDown *>(PanelFixture::widget(list->controlInstances.at(k)))
                ->PopupMenu()
                ->model();
        };
        QCOMPARE(list->controlInstances.size(), 2);
        // Both pull-downs point to the same model object, not to two with equal rows.
        QCOMPARE(rows(0), rows(1));
        QCOMPARE(rows(1)->rowCount(), 255);
        // Changing a text in place, with the count still 255, must be enough for the next
        // pull-down to get a new model.
        list->controlValueList[7] = QStringLiteral("Changed");
        pages->setCurrentIndex(2);
        QVERIFY(rows(2) != rows(0));
        QCOMPARE(rows(2)->index(7, 0).data().toString(), QStringLiteral("Changed"));
        // The shared rows are not altered under the pull-downs that already use them.
        QCOMPARE(rows(0)->index(7, 0).data().toString(), QStringLiteral("Item 7"));
    }

    void buildEnd_data()
    {
        QTest::addColumn<bool>("simulated");
        QTest::addColumn<bool>("isSelected");
        QTest::newRow("real, not selected") << false << false;
        QTest::newRow("real, selected") << false << true;
        QTest::newRow("simulated, not selected") << true << false;
    }
    void buildEnd()
    {
        QFETCH(bool, simulated);
        QFETCH(bool, isSelected);
        PanelFixture f;
        auto unit = f.makeUnit(simulated);
        PanelFixture::addControl(*unit, 1, 1);
        auto a = PanelFixture::addMenu(*unit, QStringLiteral("Video"), {1});
        auto b = PanelFixture::addMenu(*unit, QStringLiteral("Audio"), {});
        // A known state before the build, so that the check at the end can tell a change from
        // none.
        GlintarTest::setUp(*unit, CommState::AwaitHeader);
        if (isSelected)
            f.host.selected = unit.get();
        unit->BuildInterface();

        MenuContainer *view = MenuContainer::of(*unit);
        QCOMPARE(unit->stateMachine().connection().interfaceStatus, qint64(1));
        // The build repaints the host's row once, whether or not the unit is selected.
        QCOMPARE(f.host.rowRepaints, 1);
        QCOMPARE(view->MenuTabPanel()->count(), 2);
        QCOMPARE(view->MenuListBox()->count(), 2);
        // Only the selected unit's panel is shown at the end of the build.
        QCOMPARE(!view->isHidden(), isSelected);
        for (const GLMenuPtr &m : {a, b}) {
            // A simulated unit's menus leave the build not dirty and with the page in place, while
            // a real unit's pages stay dirty and parked.
            QCOMPARE(m->dirty, !simulated);
            QCOMPARE(m->contentTop(), simulated ? GLMenu::kPageTopShown : GLMenu::kPageTopParked);
            // menuNumber doubles as the page index in the stacked widget.
            QCOMPARE(m->content.object()->parent(), view->MenuTabPanel()->widget(m->menuNumber));
        }
        // Building a selected unit moves it on to Refresh; otherwise the state is left alone.
        QCOMPARE(unit->stateMachine().commControlState(),
                 isSelected ? CommState::Refresh : CommState::AwaitHeader);
        QCOMPARE(f.host.toolCalls.isEmpty(), !isSelected);
    }

    void noMenusAndTooManyMenus()
    {
        PanelFixture f;
        auto empty = f.makeUnit(false);
        empty->BuildInterface();
        // A unit without menus still counts as built, with status 1 and no pages.
        QCOMPARE(empty->stateMachine().connection().interfaceStatus, qint64(1));
        QCOMPARE(MenuContainer::of(*empty)->MenuTabPanel()->count(), 0);
        QVERIFY(MenuContainer::of(*empty)->isHidden());

        auto many = f.makeUnit(true);
        for (int i = 0; i < 260; ++i)
            PanelFixture::addMenu(*many, QStringLiteral("M"), {});
        many->BuildInterface();
        // The 4 menus past the limit get no page, and they share one log line.
        QCOMPARE(MenuContainer::of(*many)->MenuTabPanel()->count(), 256);
        QCOMPARE(f.logLinesContaining(QStringLiteral("more than 256 menus")), 1);
    }

    void unitWithoutPanelIsNotBuilt()
    {
        PanelFixture f;
        auto unit = Glintar::create(f.units, nullptr);
        unit->BuildInterface();
        // The status stays 0, so the unit does not count as built.
        QCOMPARE(unit->stateMachine().connection().interfaceStatus, qint64(0));
        QCOMPARE(f.logLinesContaining(QStringLiteral("_ERR: BuildInterface() no panel view")), 1);
    }

    // Tool items after selecting a unit whose panel is built, then after deselecting it.
    void selectedToolItems_data()
    {
        QTest::addColumn<bool>("simulated");
        QTest::addColumn<bool>("oculet");
        QTest::addColumn<QString>("items"); // SaveSettings LoadSettings ScreenSelectTB Info
        // The digits follow the order of the names array: saving and loading need a real unit,
        // ScreenSelectTB needs a link, and Info is on in all four rows.
        QTest::newRow("real with link") << false << true << "1111";
        QTest::newRow("real without link") << false << false << "1101";
        QTest::newRow("simulated with link") << true << true << "0011";
        QTest::newRow("simulated without link") << true << false << "0001";
    }
    void selectedToolItems()
    {
        QFETCH(bool, simulated);
        QFETCH(bool, oculet);
        QFETCH(QString, items);
        PanelFixture f;
        auto unit = f.makeUnit(simulated);
        auto link = std::make_shared<RecordingOculet>();
        if (oculet)
            unit->setMyOculet(link);
        PanelFixture::addMenu(*unit, QStringLiteral("Video"), {});
        PanelFixture::addMenu(*unit, QStringLiteral("Audio"), {});
        // The second menu is chosen beforehand; the check on currentIndex() expects the panel to
        // open there.
        GlintarTest::setUp(*unit,
                           [&](GlintarStateMachine::Download &download) { download.menuSelected = 1; });
        GlintarTest::setUp(*unit, CommState::AwaitWrenletHeader);
        // A simulated unit is not built here, yet after Selected(true) it must have status 1 and
        // its second page current, so selecting has to build it.
        if (!simulated)
            unit->BuildInterface();
        f.host.selected = unit.get();
        unit->Selected(true);

        const char *names[] = {"SaveSettings", "LoadSettings", "ScreenSelectTB", "Info"};
        QString got;
        // An item the host was never told about counts as off.
        for (const char *n : names)
            got +=
                f.host.toolItems.value(QString::fromLatin1(n), false) ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(got, items);
        QCOMPARE(unit->stateMachine().connection().interfaceStatus, qint64(1));
        QCOMPARE(unit->stateMachine().commControlState(),
                 simulated ? CommState::AwaitWrenletHeader : CommState::Refresh);
        // The link exists in every row but is attached only in two; in the others the limit of 0
        // makes this check pass.
        QVERIFY(link->indicatorRedraws >= (oculet ? 1 : 0));
        MenuContainer *view = MenuContainer::of(*unit);
        QVERIFY(!view->isHidden());
        QCOMPARE(view->MenuTabPanel()->currentIndex(), 1);

        // Drops the calls made while selecting, so the comparison below sees only those of the
        // deselection.
        f.host.toolCalls.clear();
        unit->Selected(false);
        QVERIFY(view->isHidden());
        // All four are switched off in this order, even those that were off already.
        QCOMPARE(f.host.toolCalls,
                 (QStringList{u"SaveSettings=0"_s, u"LoadSettings=0"_s, u"ScreenSelectTB=0"_s, u"Info=0"_s}));
    }

    void selectingUnbuiltOrClosedUnit()
    {
        PanelFixture f;
        auto loading = f.makeUnit(false);
        GlintarTest::setUp(*loading, CommState::AwaitSystemInfo);
        // The panel is not built yet, so selecting must not show it, change the state or touch the
        // tool items.
        loading->Selected(true);
        QVERIFY(MenuContainer::of(*loading)->isHidden());
        QCOMPARE(loading->stateMachine().commControlState(), CommState::AwaitSystemInfo);
        QVERIFY(f.host.toolCalls.isEmpty());

        auto closed = f.makeUnit(false);
        // Status 3 is set by hand. With a status other than 1, deselecting sends no tool calls,
        // unlike the four seen for a built unit.
        GlintarTest::setUp(
            *closed, [&](GlintarStateMachine::Connection &connection) { connection.interfaceStatus = 3; });
        closed->Selected(false);
        QVERIFY(f.host.toolCalls.isEmpty());
    }
};

QTEST_MAIN(TestPanelBuilder)
#include "tst_panel_builder.moc"
