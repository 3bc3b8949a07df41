// Description files: GlintarFiles::MenuCacheRead / MenuCacheWrite / MenuCacheReject and
// GlintarFiles::SimulatorSave. The menu cache and the JSON form of the simulated-unit files share
// them.

#include "device/Glintar.h"
#include "device/files/GlintarFiles.h"

#include "GlintarVersion.h"
#include "core/BoundedFile.h"
#include "core/VorloCore.h"
#include "core/WholeFile.h"
#include "device/files/DeviceFileDialogs.h"

#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// A whole description of 256 controls is some 100 KB; anything far beyond is no description
// and is not read into memory.
constexpr qint64 kMaxDescriptionFile = 16 * 1024 * 1024;

// bytes with every invalid UTF-8 sequence replaced by U+FFFD, or nothing when there is none. It
// is decoded a piece at a time, so a large file costs its own size once more, not four times.
std::optional<std::string> repairedUtf8(const QByteArray &bytes)
{
    constexpr qsizetype kPiece = 64 * 1024;
    std::string repaired;
    repaired.reserve(static_cast<std::size_t>(bytes.size()));
    for (qsizetype at = 0; at < bytes.size();) {
        qsizetype end = std::min(at + kPiece, bytes.size());
        // A piece ends before a lead byte, so that no character is cut in two.
        for (int back = 0;
             back < 3 && end < bytes.size() && (static_cast<uchar>(bytes.at(end)) & 0xC0) == 0x80; ++back)
            --end;
        repaired += QString::fromUtf8(bytes.constData() + at, end - at).toStdString();
        at = end;
    }
    if (QByteArrayView(repaired.data(), static_cast<qsizetype>(repaired.size())) == QByteArrayView(bytes))
        return std::nullopt;
    return repaired;
}

// The bytes as the JSON reader is handed them: every run of whitespace outside a string comes as
// one blank. The reader keeps the text of the token it is on, whitespace before it included, and
// its error message spells each line end out in eight characters, so a file of millions of blank
// lines would cost eight times its size. Whitespace between tokens means nothing: the document
// read is the same.
class CollapsedWhitespace {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char *;
    using reference = const char &;

    CollapsedWhitespace(const char *at, const char *end) : mAt(at), mEnd(end) {}
    reference operator*() const { return !mInString && isBlank(*mAt) ? kBlank : *mAt; }
    CollapsedWhitespace &operator++()
    {
        const char c = *mAt;
        if (!mInString && isBlank(c)) {
            while (mAt != mEnd && isBlank(*mAt))
                ++mAt;
            return *this;
        }
        if (!mInString)
            mInString = c == '"';
        else if (mEscaped)
            mEscaped = false;
        else if (c == '\\')
            mEscaped = true;
        else if (c == '"')
            mInString = false;
        ++mAt;
        return *this;
    }
    CollapsedWhitespace operator++(int)
    {
        CollapsedWhitespace before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CollapsedWhitespace &other) const { return mAt == other.mAt; }

    template <class Sax> static bool parse(const char *data, std::size_t size, Sax &sax)
    {
        return nlohmann::json::sax_parse(CollapsedWhitespace(data, data + size),
                                         CollapsedWhitespace(data + size, data + size), &sax);
    }

private:
    static constexpr char kBlank = ' ';
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    const char *mAt;
    const char *mEnd;
    bool mInString = false;
    bool mEscaped = false;
};

// The document of a description file, built from the reader's events within a budget of what
// it holds. A description of 256 controls is some 10,000 values four levels deep; a file of
// millions of small values or brackets would build many times its own size, and is refused at
// the budget instead.
class BoundedDocument {
public:
    using json = nlohmann::json;

    // The document read, or nothing: no JSON, or over the budget (see overBudget()).
    [[nodiscard]] std::optional<json> parse(const char *data, std::size_t size)
    {
        mRoot = json();
        mOpen.clear();
        mCost = 0;
        mOverBudget = false;
        if (!CollapsedWhitespace::parse(data, size, *this))
            return std::nullopt;
        return std::move(mRoot);
    }
    // The last parse stopped at the budget: the file is JSON enough to read that far, and no
    // description.
    [[nodiscard]] bool overBudget() const { return mOverBudget; }

    // The reader's events.
    bool null() { return add(json(nullptr)); }
    bool boolean(bool value) { return add(json(value)); }
    bool number_integer(json::number_integer_t value) { return add(json(value)); }
    bool number_unsigned(json::number_unsigned_t value) { return add(json(value)); }
    bool number_float(json::number_float_t value, const json::string_t &) { return add(json(value)); }
    bool string(json::string_t &value) { return charge(value.size()) && add(json(std::move(value))); }
    bool binary(json::binary_t &) { return false; } // never in JSON text
    bool start_object(std::size_t) { return open(json::value_t::object); }
    bool start_array(std::size_t) { return open(json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(json::string_t &name)
    {
        if (!charge(kCostPerValue + name.size()))
            return false;
        mKey = std::move(name);
        return true;
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    // Each value, key and container is charged at least what it takes in memory (a map node with
    // its key, a vector slot with room to grow, a container's own block), texts their length
    // besides. The budget leaves the file's bytes and a repaired copy of them room beside it.
    static constexpr std::size_t kCostPerValue = 64;
    static constexpr std::size_t kBudget = 24 * 1024 * 1024;
    static constexpr std::size_t kMaxDepth = 32;

    bool charge(std::size_t cost)
    {
        mCost += cost;
        mOverBudget = mCost > kBudget;
        return !mOverBudget;
    }
    // Places value in the open container, or as the document; the place it took.
    json *place(json &&value)
    {
        if (mOpen.empty()) {
            mRoot = std::move(value);
            return &mRoot;
        }
        json &parent = *mOpen.back();
        if (parent.is_array()) {
            parent.get_ref<json::array_t &>().push_back(std::move(value));
            return &parent.get_ref<json::array_t &>().back();
        }
        json &member = parent.get_ref<json::object_t &>()[std::move(mKey)];
        member = std::move(value);
        return &member;
    }
    bool add(json &&value)
    {
        if (!charge(kCostPerValue))
            return false;
        place(std::move(value));
        return true;
    }
    bool open(json::value_t kind)
    {
        if (mOpen.size() >= kMaxDepth) {
            mOverBudget = true;
            return false;
        }
        if (!charge(2 * kCostPerValue))
            return false;
        mOpen.push_back(place(json(kind)));
        return true;
    }
    bool close()
    {
        mOpen.pop_back();
        return true;
    }

    json mRoot;
    std::vector<json *> mOpen; // the containers being filled, innermost last
    json::string_t mKey;
    std::size_t mCost = 0;
    bool mOverBudget = false;
};

void logLoadFailure(const QString &file)
{
    VorloCore::Log(VorloCore::kError, QStringLiteral("Sim file: ") + QFileInfo(file).absoluteFilePath() +
                                          QStringLiteral(" failed to load."));
}

} // namespace

bool GlintarFiles::MenuCacheRead(const QString &file, bool flag)
{
    if (file.isEmpty()) {
        VorloCore::Log(VorloCore::kError, QStringLiteral("MenuCacheRead() No file to read."));
        return false;
    }
    // The unit takes the flag once the name opened, read or refused after.
    const BoundedFile::Result read = BoundedFile::read(file, kMaxDescriptionFile);
    if (read.failure != BoundedFile::Failure::CannotOpen)
        mUnit.MarkSimulated(flag);
    if (!read) {
        logLoadFailure(file);
        return false;
    }
    const QByteArray &bytes = read.bytes;

    BoundedDocument reader;
    std::optional<nlohmann::json> description =
        reader.parse(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (!description && !reader.overBudget()) {
        // Read as UTF-8: a stray invalid byte becomes U+FFFD instead of failing the whole file.
        // A file that is valid UTF-8 already stays refused, without a copy.
        if (const std::optional<std::string> repaired = repairedUtf8(bytes))
            description = reader.parse(repaired->data(), repaired->size());
    }
    if (reader.overBudget())
        VorloCore::Log(VorloCore::kError, QStringLiteral("Sim file: ") + QFileInfo(file).absoluteFilePath() +
                                              QStringLiteral(" holds more values, or deeper ones, than a "
                                                             "description has."));
    if (!description || !description->is_object()) {
        logLoadFailure(file);
        return false;
    }
    if (setJSON(*description))
        return true;
    logLoadFailure(file);
    return false;
}

void GlintarFiles::MenuCacheReject(const QString &file)
{
    mUnit.ClearGLMenus();
    mUnit.ClearGLControls();
    if (file.isEmpty() || !QFile::exists(file))
        return;
    const QString bad = file + QStringLiteral(".bad");
    QFile::remove(bad);
    if (QFile::rename(file, bad)) {
        VorloCore::Log(VorloCore::kWarning, QStringLiteral("Menu cache file set aside as ") + bad);
    } else if (QFile::remove(file)) {
        VorloCore::Log(VorloCore::kWarning, QStringLiteral("Menu cache file removed: ") + file);
    } else {
        VorloCore::Log(VorloCore::kError, QStringLiteral("Menu cache file could not be set aside: ") + file);
    }
}

bool GlintarFiles::MenuCacheWrite(const QString &file)
{
    if (file.isEmpty()) {
        VorloCore::Log(VorloCore::kError, QStringLiteral("MenuCacheWrite() No file to write."));
        return false;
    }
    nlohmann::ordered_json description = JSON();
    description["app-version"] = GlintarVersion::kShortVersion;
    // Compact, UTF-8, no line end after the closing brace. Device texts that are no valid
    // UTF-8 are written with U+FFFD rather than failing the whole file.
    const std::string text =
        description.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);

    const WholeFile::Result written = WholeFile::write(file, QByteArray::fromStdString(text));
    if (!written) {
        VorloCore::Log(VorloCore::kError, QStringLiteral("Could not write description file ") + file +
                                              QStringLiteral(": ") + written.error);
        return false;
    }
    return true;
}

bool GlintarFiles::SimulatorSave(const QString &file)
{
    QString target = file;
    if (target.isEmpty()) {
        DeviceFileDialogs *dialogs = mUnit.services().fileDialogs();
        if (!dialogs) {
            VorloCore::Log(VorloCore::kError, QStringLiteral("SimulatorSave() No file dialog available."));
            return false;
        }
        target = dialogs->saveFile(
            QStringLiteral("Save Simulator File"),
            QStringLiteral("Save Simulator file for ") + mUnit.identity().name,
            DeviceFileDialogs::safeFileName(mUnit.identity().name) + QStringLiteral(".sim.json"), QString());
        if (target.isEmpty())
            return true;
    }
    return MenuCacheWrite(target);
}
