// Menu names to proper names and icons: the map file, the two icon sizes, the drawn letter
// placeholder, and the map shipped in the resources folder.

#include "panel/MenuIcons.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

namespace {

// The side length is what the tests later read back through availableSizes(). A failing QVERIFY in
// this helper records the failure and leaves only the helper, so the calling test runs on.
void writePng(const QString &path, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    // QColor built from a plain RGB number ignores alpha, so the picture comes out opaque.
    image.fill(QColor(0x336699));
    QVERIFY(image.save(path));
}

void writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    // WriteOnly truncates, and the destructor flushes and closes the file, so the text is complete
    // on disk once the helper returns.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Columns of the placeholder holding dark text pixels: first and last.
QPair<int, int> darkColumns(const QImage &image)
{
    // Both stay -1 when no pixel qualifies. The red limit 0x70 lies below the square's 0x9F, so
    // the background does not count, and asking for full alpha leaves out half-transparent edge
    // pixels.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qRed(image.pixel(x, y)) < 0x70 && qAlpha(image.pixel(x, y)) == 255) {
                if (first < 0)
                    first = x;
                last = x;
                // One dark pixel settles a column. This leaves only the inner loop, and the scan
                // goes on with the next x.
                break;
            }
    return {first, last};
}

} // namespace

// The icon tables are shared by all tests of the process, so init() empties them before every test
// and data row. Tests that need a map write or pick a folder, load it with InitFrom() and then
// query by menu name.
class TestMenuIcons : public QObject {
    Q_OBJECT

private slots:
    void init() { MenuIcons::InitFrom(QString()); } // empty tables

    void placeholder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hasLetter");
        QTest::newRow("capital") << "Audio" << true;
        QTest::newRow("lower case") << "audio" << true;
        QTest::newRow("narrow letter") << "Input" << true;
        // An empty name still gets the grey square, but without a letter.
        QTest::newRow("empty name") << "" << false;
    }
    void placeholder()
    {
        QFETCH(QString, name);
        QFETCH(bool, hasLetter);
        // With empty tables a name is its own proper name.
        QCOMPARE(MenuIcons::GetProperName(name), name);
        const QIcon icon = MenuIcons::GetIcon(name);
        QVERIFY(!icon.isNull());
        // ARGB32 is not premultiplied, so the masks and comparisons below work on plain channel
        // values.
        const QImage image = icon.pixmap(44, 44).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(44, 44));
        // Rounded corners stay transparent; the square is 0x9F9F9F.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        // Halfway down the left edge, (2, 22) is clear of the rounded corners and of a centred
        // letter. The mask drops alpha.
        QCOMPARE(image.pixel(2, 22) & 0xFFFFFF, 0x9F9F9Fu);
        // A letter spanning columns 14 to 29, for example, has its middle at 21.5, half a pixel
        // from 22, and passes.
        const auto [first, last] = darkColumns(image);
        if (!hasLetter) {
            QCOMPARE(first, -1);
            return;
        }
        QVERIFY(first > 0);
        // Centred on x = 22, give or take the pixel rounding of the glyph.
        QVERIFY2(qAbs((first + last) / 2.0 - 22.0) <= 2.5,
                 qPrintable(QStringLiteral("%1..%2").arg(first).arg(last)));
    }

    void letterCaseIsKept()
    {
        const QImage upper = MenuIcons::DrawPlaceholder(QStringLiteral("Audio")).toImage();
        const QImage lower = MenuIcons::DrawPlaceholder(QStringLiteral("audio")).toImage();
        // The letter is drawn as written, not raised to a capital.
        QVERIFY(upper != lower);
        // Only the first letter counts: "Aux" and "Audio" give the same picture.
        QCOMPARE(MenuIcons::DrawPlaceholder(QStringLiteral("Aux")).toImage(), upper);
    }

    void mapFile()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("menuIcons")));
        const QString icons = dir.path() + QStringLiteral("/menuIcons/");
        // An image name stands for two files: the name with .png at 44 pixels and the name with
        // _88px.png at 88. Below, "both" has the two, "small" and "big" one each.
        writePng(icons + QStringLiteral("both.png"), 44);
        writePng(icons + QStringLiteral("both_88px.png"), 88);
        writePng(icons + QStringLiteral("small.png"), 44);
        writePng(icons + QStringLiteral("big_88px.png"), 88);
        // This file exists but cannot be decoded, unlike "missing", which has no file at all.
        writeText(icons + QStringLiteral("broken.png"), "not a picture");
        // A valid picture one level above menuIcons. "../outside" would reach it, so the empty
        // icon expected for "Up" shows that the name is refused, not that a file is lacking.
        writePng(dir.path() + QStringLiteral("/outside.png"), 44);
        writeText(dir.path() + QStringLiteral("/menuNameIconMap.json"), R"([
            {"short": "Vid", "proper": "Old", "image": "small"},
            {"short": "Vid", "proper": "Video", "image": "both", "extra": 1},
            {"short": "Small", "proper": "Small One", "image": "small"},
            {"short": "Big", "proper": "Big One", "image": "big"},
            {"short": "None", "proper": "No Icon", "image": "missing"},
            {"short": "Bad", "proper": "Bad Icon", "image": "broken"},
            {"short": "Up", "proper": "Escapes", "image": "../outside"},
            {"short": "Half", "proper": "No image member"},
            42
        ])");
        MenuIcons::InitFrom(dir.path());

        // "Vid" is listed twice and the later element wins; its extra member does no harm.
        QCOMPARE(MenuIcons::GetProperName(QStringLiteral("Vid")), QStringLiteral("Video"));
        QCOMPARE(MenuIcons::GetIcon(QStringLiteral("Vid")).availableSizes(),
                 (QList<QSize>{{44, 44}, {88, 88}}));
        QCOMPARE(MenuIcons::GetIcon(QStringLiteral("Small")).availableSizes(), (QList<QSize>{{44, 44}}));
        QCOMPARE(MenuIcons::GetIcon(QStringLiteral("Big")).availableSizes(), (QList<QSize>{{88, 88}}));
        // Map entries without usable files keep their name and get no icon, not the placeholder.
        for (const char *name : {"None", "Bad", "Up"}) {
            QVERIFY2(MenuIcons::GetIcon(QString::fromLatin1(name)).isNull(), name);
            // A proper name that differs from the key, such as "No Icon" for "None", proves that
            // the entry itself was kept.
            QVERIFY(MenuIcons::GetProperName(QString::fromLatin1(name)) != QLatin1String(name));
        }
        // An incomplete element is skipped; keys are matched exactly.
        QCOMPARE(MenuIcons::GetProperName(QStringLiteral("Half")), QStringLiteral("Half"));
        QCOMPARE(MenuIcons::GetProperName(QStringLiteral("vid")), QStringLiteral("vid"));
        // A name outside the map gets the placeholder, while a mapped name without pictures gets a
        // null icon.
        QVERIFY(!MenuIcons::GetIcon(QStringLiteral("vid")).isNull());
    }

    void brokenMapLeavesEmptyTables_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("not JSON") << QByteArray("[{\"short\": ");
        // The members are valid, but the top level must be an array, so "Vid" must not turn into
        // "Video".
        QTest::newRow("an object") << QByteArray(R"({"short": "Vid", "proper": "Video", "image": "x"})");
        QTest::newRow("empty file") << QByteArray();
    }
    void brokenMapLeavesEmptyTables()
    {
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        writeText(dir.path() + QStringLiteral("/menuNameIconMap.json"), text);
        MenuIcons::InitFrom(dir.path());
        QCOMPARE(MenuIcons::GetProperName(QStringLiteral("Vid")), QStringLiteral("Vid"));
        QVERIFY(!MenuIcons::GetIcon(QStringLiteral("Vid")).isNull());
    }

    // Every entry of the shipped map has both of its pictures at their sizes.
    void shippedMap()
    {
        const QString folder = QStringLiteral(GLINTAR_RESOURCES_SOURCE);
        QFile file(folder + QStringLiteral("/menuNameIconMap.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const nlohmann::json map = nlohmann::json::parse(file.readAll().toStdString());
        // An empty array would let the loop below pass without checking anything.
        QVERIFY(map.is_array() && !map.empty());
        MenuIcons::InitFrom(folder);
        for (const nlohmann::json &entry : map) {
            // at() throws when a member is missing, so an incomplete shipped entry fails here
            // instead of being skipped as InitFrom() does.
            const QString shortName = QString::fromStdString(entry.at("short").get<std::string>());
            // As the last duplicate wins, two shipped entries with one short name and different
            // proper names would fail here.
            QCOMPARE(MenuIcons::GetProperName(shortName),
                     QString::fromStdString(entry.at("proper").get<std::string>()));
            QCOMPARE(MenuIcons::GetIcon(shortName).availableSizes(), (QList<QSize>{{44, 44}, {88, 88}}));
        }
    }
};

QTEST_MAIN(TestMenuIcons)
#include "tst_menu_icons.moc"
