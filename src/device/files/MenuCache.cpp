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

    static nlohmann::json parse(const char *data, std::size_t size)
    {
        return nlohmann::json::parse(CollapsedWhitespace(data, data + size),
                                     CollapsedWhitespace(data + size, data + size), nullptr, false);
    }

private:
    static constexpr char kBlank = ' ';
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    const char *mAt;
    const char *mEnd;
    bool mInString = false;
    bool mEscaped = false;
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

    nlohmann::json description =
        CollapsedWhitespace::parse(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (description.is_discarded()) {
        // Read as UTF-8: a stray invalid byte becomes U+FFFD instead of failing the whole file.
        // A file that is valid UTF-8 already stays refused, without a copy.
        if (const std::optional<std::string> repaired = repairedUtf8(bytes))
            description = CollapsedWhitespace::parse(repaired->data(), repaired->size());
    }
    if (description.is_discarded() || !description.is_object()) {
        logLoadFailure(file);
        return false;
    }
    if (setJSON(description))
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
