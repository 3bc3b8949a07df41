/*
 * Turns the feed text into an update verdict in two passes. parse() first builds a small tree of
 * Element nodes, so a document that breaks off or is malformed near its end yields no offer at
 * all. ReadAppcast() then walks that tree with nested walkChildren() calls and lets processItem()
 * compare each item's version with the running one. The findings gather in a single AppcastResult
 * that the visits share, and the first offer ends the walk.
 */
#include "update/AppcastFeed.h"

#include "core/VersionCompare.h"
#include "update/UpdaterRules.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <functional>
#include <memory>
#include <vector>

namespace UpdaterEngine {

namespace {

// The walk reads rss (1), channel (2), item (3) and an item's enclosure and links (4); deeper
// elements are parsed for well-formedness but not kept, which also bounds the tree's depth.
constexpr int kKeptDepth = 4;

// Children are held by pointer, so an Element keeps its address when its parent's list grows;
// parse() relies on this for its stack of open elements.
struct Element {
    QString localName;
    QXmlStreamAttributes attributes;
    QString text;          // the first plain text child
    bool hasText = false;  // a text child has begun
    bool textOpen = false; // the last child seen is that text (adjacent pieces join)
    std::vector<std::unique_ptr<Element>> children;

    // The match is exact, case included. A missing attribute and an empty one both give an empty
    // string.
    [[nodiscard]] QString attribute(const QString &qualifiedName) const
    {
        for (const QXmlStreamAttribute &a : attributes) {
            if (a.qualifiedName() == qualifiedName)
                return a.value().toString();
        }
        return {};
    }
    [[nodiscard]] const Element *child(const QString &name) const
    {
        for (const auto &c : children) {
            if (c->localName.compare(name, Qt::CaseInsensitive) == 0)
                return c.get();
        }
        return nullptr;
    }
};

// "sparkle:releaseNotesLink" gives "releaseNotesLink"; a name without a colon comes back whole.
QString localNameOf(QStringView qualified)
{
    const qsizetype colon = qualified.indexOf(u':');
    return (colon < 0 ? qualified : qualified.mid(colon + 1)).toString();
}

// The document's root element, or nullptr when the text does not parse.
std::unique_ptr<Element> parse(const QByteArray &text)
{
    QXmlStreamReader reader(text);
    // With namespace processing on, a prefix the document never declares would be a parse error.
    reader.setNamespaceProcessing(false);
    Element document;
    // The stack's bottom entry is a holder above the root, so its size equals the depth of the
    // element about to start: 1 for rss, 4 for an enclosure. A child of the enclosure starts at
    // size 5 and is skipped.
    std::vector<Element *> open{&document};
    int skippedDepth = 0; // open elements below the kept depth
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            Element *parent = open.back();
            parent->textOpen = false;
            if (skippedDepth > 0 || static_cast<int>(open.size()) > kKeptDepth) {
                ++skippedDepth;
                continue;
            }
            auto element = std::make_unique<Element>();
            element->localName = localNameOf(reader.qualifiedName());
            element->attributes = reader.attributes();
            open.push_back(element.get());
            parent->children.push_back(std::move(element));
        } else if (token == QXmlStreamReader::EndElement) {
            if (skippedDepth > 0)
                --skippedDepth;
            else
                open.pop_back();
            // The element at the back is now the parent of the one that ended. Text after a child
            // is a new text node, so "a<b/>c" keeps only "a".
            open.back()->textOpen = false;
        } else if (token == QXmlStreamReader::Characters) {
            if (skippedDepth > 0)
                continue;
            Element *e = open.back();
            if (reader.isCDATA()) {
                e->textOpen = false;
            } else if (!e->hasText) {
                e->hasText = e->textOpen = true;
                e->text = reader.text().toString();
            } else if (e->textOpen) {
                e->text += reader.text();
            }
        } else if (token == QXmlStreamReader::Comment || token == QXmlStreamReader::ProcessingInstruction ||
                   token == QXmlStreamReader::EntityReference) {
            if (skippedDepth == 0)
                open.back()->textOpen = false;
        }
    }
    // A truncated document also counts as an error here, and the partly built tree is dropped.
    if (reader.hasError() || document.children.empty())
        return nullptr;
    return std::move(document.children.front());
}

QString releaseNotesLink(const Element &item, const QString &language)
{
    QString fallback;
    bool haveFallback = false;
    for (const auto &c : item.children) {
        if (c->localName.compare(QLatin1String("releaseNotesLink"), Qt::CaseInsensitive) != 0)
            continue;
        const QString lang = c->attribute(QStringLiteral("xml:lang"));
        // A link without a language is taken as soon as it is met, even if an exact match follows.
        // With language "de", links marked "en" then "de" give the second; "en" then "fr" give the
        // first as fallback.
        if (lang.isEmpty() || lang.compare(language, Qt::CaseInsensitive) == 0)
            return c->text;
        if (!haveFallback) {
            fallback = c->text;
            haveFallback = true;
        }
    }
    return fallback;
}

// True when the item was offered.
bool processItem(const Element &item, const QString &shortVersion, const QString &language,
                 AppcastResult &result)
{
    const Element *enclosure = item.child(QStringLiteral("enclosure"));
    if (!enclosure)
        return false;
    AppcastOffer offer;
    offer.releaseNotes = releaseNotesLink(item, language);
    offer.installerURL = enclosure->attribute(QStringLiteral("urlWin64"));
    offer.version = enclosure->attribute(QStringLiteral("sparkle:shortVersionString"));
    if (offer.version.isEmpty())
        offer.version = enclosure->attribute(QStringLiteral("sparkle:version"));
    offer.installerLength = LeadingNumber(enclosure->attribute(QStringLiteral("lengthWin64")));
    offer.installerMD5 = enclosure->attribute(QStringLiteral("MD5Win64"));

    // Equal text is settled before the ordering test, so the running version is reported as
    // current and not as old. Both flags stay set while later items are examined.
    if (offer.version.compare(shortVersion, Qt::CaseInsensitive) == 0) {
        result.FoundCurrentVersion = true;
        return false;
    }
    if (!IsOlderVersion(shortVersion, offer.version)) {
        result.FoundOldVersion = true;
        return false;
    }
    // Returning true stops the walk, so no later item can overwrite this offer.
    result.FoundNewVersion = true;
    result.offer = offer;
    return true;
}

// The result tells whether a visit returned true. The channel visit passes on the result of its
// item walk, so one offer ends both loops.
bool walkChildren(const Element &node, const QString &name, const std::function<bool(const Element &)> &visit)
{
    for (const auto &c : node.children) {
        if (c->localName.compare(name, Qt::CaseInsensitive) == 0 && visit(*c))
            return true;
    }
    return false;
}

} // namespace

AppcastResult ReadAppcast(const QByteArray &text, const QString &shortVersion, const QString &language)
{
    AppcastResult result;
    const std::unique_ptr<Element> root = parse(text);
    if (!root)
        return result;
    // A well-formed document with another root still counts as parsed, but leaves every Found flag
    // false.
    result.parsed = true;
    // The document's child element named "rss" is its root.
    if (root->localName.compare(QLatin1String("rss"), Qt::CaseInsensitive) != 0)
        return result;
    walkChildren(*root, QStringLiteral("channel"), [&](const Element &channel) {
        return walkChildren(channel, QStringLiteral("item"), [&](const Element &item) {
            return processItem(item, shortVersion, language, result);
        });
    });
    return result;
}

} // namespace UpdaterEngine
