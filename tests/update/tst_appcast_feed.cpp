// The feed reader on its own: which item is offered, the flags it leaves, the attributes and
// release-notes link it reads, and what it makes of names in other case, prefixes and CDATA.

#include "update/AppcastFeed.h"

#include <QtTest>

using namespace UpdaterEngine;

namespace {
// One item whose enclosure carries the version and the installer data.
QByteArray item(const QByteArray &version, const QByteArray &extra = {}, const QByteArray &children = {})
{
    // The version also goes into the installer's file name, so a test can tell which item an
    // address came from: 3.3 gives setup-3.3.exe. Extra text lands inside the enclosure tag as
    // further attributes, children land in front of the enclosure.
    return "<item><title>x</title>" + children + "<enclosure url=\"u\" sparkle:shortVersionString=\"" +
           version + "\" urlWin64=\"https://h/setup-" + version +
           ".exe\" lengthWin64=\"1234\" MD5Win64=\"abc\" " + extra + "/></item>";
}

QByteArray feed(const QByteArray &items)
{
    // Nothing is escaped, so items must already be XML text; this is what lets rows put in broken
    // or unusual markup.
    return "<?xml version=\"1.0\"?>\n<rss version=\"2.0\" "
           "xmlns:sparkle=\"urn:example:appcast\"><channel><title>t</title>" +
           items + "</channel></rss>";
}
} // namespace

// Each test builds a small feed as text, passes it to ReadAppcast with 3.2.2 as the running
// version, and checks the returned flags and offer. The offer rows cover choosing an item and the
// flags left behind; the other tests use feeds that always yield an offer and look at its fields.
class TestAppcastFeed : public QObject {
    Q_OBJECT
private slots:
    void offer_data();
    void offer();
    void offeredValues();
    void releaseNotes_data();
    void releaseNotes();
    void length_data();
    void length();
};

// Items are taken in feed order up to the first one newer than 3.2.2. The flags for a current and
// an old version record what was met before that point, so an item after the offered one leaves no
// trace.
void TestAppcastFeed::offer_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QString>("offered"); // empty: nothing offered
    QTest::addColumn<bool>("current");
    QTest::addColumn<bool>("old");

    QTest::newRow("current then newer: the newer")
        << feed(item("3.2.2") + item("3.3.0")) << true << "3.3.0" << true << false;
    QTest::newRow("descending: the first")
        << feed(item("3.4") + item("3.3")) << true << "3.4" << false << false;
    // 3.1 sets the old flag, 3.2.5 is newer and ends the search, and 3.9 is not considered.
    QTest::newRow("ascending: the first newer, not the newest")
        << feed(item("3.1") + item("3.2.5") + item("3.9")) << true << "3.2.5" << false << true;
    QTest::newRow("only older") << feed(item("3.2.1") + item("2.0")) << true << "" << false << true;
    QTest::newRow("only current") << feed(item("3.2.2")) << true << "" << true << false;
    // An item counts as current only when its text is the same. 3.2.02 has equal numbers but is
    // not the same text, and as it is not newer either, it is old.
    QTest::newRow("same numbers, other text: old") << feed(item("3.2.02")) << true << "" << false << true;
    // The suffix does not make 3.2.2b newer than 3.2.2, so it sets the old flag beside the current
    // one.
    QTest::newRow("current, then a suffix only: both flags")
        << feed(item("3.2.2") + item("3.2.2b")) << true << "" << true << true;
    QTest::newRow("item without enclosure skipped")
        << feed("<item><title>no enclosure</title></item>" + item("3.5")) << true << "3.5" << false << false;
    QTest::newRow("empty version: old") << feed(item("")) << true << "" << false << true;
    QTest::newRow("sparkle:version when short version empty")
        << feed(item("", "sparkle:version=\"3.6\"")) << true << "3.6" << false << false;
    // The attribute is read only with its prefix, so this item has an empty version and counts as
    // old, although 9.0 would be newer.
    QTest::newRow("unprefixed version attribute not read")
        << feed("<item><enclosure version=\"9.0\"/></item>") << true << "" << false << true;
    // None of the prefixes is declared here, and the text still counts as parsed. Element names
    // match whatever their case or prefix.
    QTest::newRow("names in other case and with prefixes")
        << QByteArray("<RSS><x:Channel><ITEM><s:Enclosure "
                      "sparkle:shortVersionString=\"4.0\"/></ITEM></x:Channel></RSS>")
        << true << "4.0" << false << false;
    QTest::newRow("rss without channel")
        << QByteArray("<rss version=\"2.0\"><item/></rss>") << true << "" << false << false;
    QTest::newRow("channel without items") << feed("") << true << "" << false << false;
    // The text is well formed, so it counts as parsed, but the newer item under a root other than
    // rss sets no flag.
    QTest::newRow("another root") << QByteArray("<feed><channel>") + item("9") + "</channel></feed>" << true
                                  << "" << false << false;
    // The unclosed br makes this malformed XML, which is how an error page is told from a feed
    // without items.
    QTest::newRow("HTML error page") << QByteArray("<html><body><p>Bad gateway<br></body></html>") << false
                                     << "" << false << false;
    QTest::newRow("empty text") << QByteArray() << false << "" << false << false;
    // An error anywhere in the text withdraws an offer already found before it, so a feed cut off
    // in transfer offers nothing.
    QTest::newRow("malformed after the offer")
        << feed(item("3.5")) + "<junk" << false << "" << false << false;
    // The nested elements stand before the enclosure, so the reader has to come back out of all
    // 5000 levels to find it.
    QTest::newRow("deep nesting is parsed, not kept")
        << feed(item("3.5", {}, QByteArray("<a>").repeated(5000) + QByteArray("</a>").repeated(5000))) << true
        << "3.5" << false << false;
}

void TestAppcastFeed::offer()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, parsed);
    QFETCH(QString, offered);
    QFETCH(bool, current);
    QFETCH(bool, old);
    // No link in these tests has the language "?", so it stands for a user whose language the feed
    // does not offer.
    const AppcastResult r = ReadAppcast(text, QStringLiteral("3.2.2"), QStringLiteral("?"));
    QCOMPARE(r.parsed, parsed);
    QCOMPARE(r.FoundNewVersion, !offered.isEmpty());
    if (r.FoundNewVersion)
        QCOMPARE(r.offer.version, offered);
    QCOMPARE(r.FoundCurrentVersion, current);
    QCOMPARE(r.FoundOldVersion, old);
}

void TestAppcastFeed::offeredValues()
{
    const AppcastResult r = ReadAppcast(
        feed(item("3.3", {}, "<sparkle:releaseNotesLink>https://h/notes</sparkle:releaseNotesLink>")),
        QStringLiteral("3.2.2"), QStringLiteral("?"));
    QVERIFY(r.FoundNewVersion);
    // Taken from urlWin64; the enclosure's plain url attribute holds only "u" and must not appear
    // here.
    QCOMPARE(r.offer.installerURL, QStringLiteral("https://h/setup-3.3.exe"));
    QCOMPARE(r.offer.installerLength, qint64(1234));
    QCOMPARE(r.offer.installerMD5, QStringLiteral("abc"));
    QCOMPARE(r.offer.releaseNotes, QStringLiteral("https://h/notes"));
}

// The rows fix the order of choice: a link in the user's language, then one without a language,
// then the first link of all.
void TestAppcastFeed::releaseNotes_data()
{
    QTest::addColumn<QByteArray>("links");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("notes");
    const auto link = [](const QByteArray &lang, const QByteArray &text) {
        // An empty lang leaves the attribute out altogether, which is what makes a link one
        // without a language.
        return "<sparkle:releaseNotesLink" + (lang.isEmpty() ? QByteArray() : " xml:lang=\"" + lang + "\"") +
               ">" + text + "</sparkle:releaseNotesLink>";
    };
    QTest::newRow("en then no language: no language") << link("en", "E") + link("", "N") << "?"
                                                      << "N";
    QTest::newRow("only de and fr: the first") << link("de", "D") + link("fr", "F") << "?"
                                               << "D";
    QTest::newRow("user's language before the one without") << link("fr", "F") + link("", "N") << "fr"
                                                            << "F";
    QTest::newRow("language compared without case") << link("de", "D") + link("FR", "F") << "fr"
                                                    << "F";
    // The item is still offered, only with empty notes.
    QTest::newRow("no link") << QByteArray() << "?"
                             << "";
    QTest::newRow("CDATA is not text") << link("", "<![CDATA[https://h/cdata]]>") << "?"
                                       << "";
    // The CDATA section is passed over and the first plain text after it is used.
    QTest::newRow("text after CDATA is") << link("", "<![CDATA[c]]>https://h/t") << "?"
                                         << "https://h/t";
    QTest::newRow("entities in text") << link("", "https://h/n?a=1&amp;b=2") << "?"
                                      << "https://h/n?a=1&b=2";
    // The comment splits the text into two children, A and B, and the second is not appended.
    QTest::newRow("only the first text child") << link("", "A<!--c-->B") << "?"
                                               << "A";
    // The first link counts as having no language and wins by coming first. Were its lang read as
    // a language, the second link would be chosen and the result would be N.
    QTest::newRow("unprefixed lang attribute is not xml:lang")
        << QByteArray("<releaseNotesLink lang=\"de\">X</releaseNotesLink>") + link("", "N") << "?"
        << "X";
}

void TestAppcastFeed::releaseNotes()
{
    QFETCH(QByteArray, links);
    QFETCH(QString, language);
    QFETCH(QString, notes);
    const AppcastResult r = ReadAppcast(feed(item("4.0", {}, links)), QStringLiteral("3.2.2"), language);
    QVERIFY(r.FoundNewVersion);
    QCOMPARE(r.offer.releaseNotes, notes);
}

void TestAppcastFeed::length_data()
{
    QTest::addColumn<QByteArray>("attribute");
    QTest::addColumn<qint64>("length");
    QTest::newRow("whole") << QByteArray("lengthWin64=\"5000000\"") << qint64(5000000);
    // The fraction is cut off, not rounded.
    QTest::newRow("12.9") << QByteArray("lengthWin64=\"12.9\"") << qint64(12);
    // Text that is not a number gives 0, the same as a missing attribute, so the two cannot be
    // told apart afterwards.
    QTest::newRow("abc") << QByteArray("lengthWin64=\"abc\"") << qint64(0);
    // A signed number: the download's length check refuses it.
    QTest::newRow("-12") << QByteArray("lengthWin64=\"-12\"") << qint64(-12);
    QTest::newRow("absent") << QByteArray() << qint64(0);
}

void TestAppcastFeed::length()
{
    QFETCH(QByteArray, attribute);
    QFETCH(qint64, length);
    // This enclosure has no installer address, and the item is offered all the same: the version
    // alone decides.
    const AppcastResult r =
        ReadAppcast(feed("<item><enclosure sparkle:shortVersionString=\"4.0\" " + attribute + "/></item>"),
                    QStringLiteral("3.2.2"), QStringLiteral("?"));
    QVERIFY(r.FoundNewVersion);
    QCOMPARE(r.offer.installerLength, length);
}

QTEST_GUILESS_MAIN(TestAppcastFeed)
#include "tst_appcast_feed.moc"
