#pragma once
// The readers of a software file (".gls"), over its bytes in memory: the script and its
// compatibility block, the firmware section and the module sections. They log nothing and touch
// no file: the check runs them side by side in one pass over the file, and the update runs the
// section readers again over the very bytes the check read, keeping what it sends and writes.

#include "firmware/ProgramStep.h"
#include "firmware/SoftwareLineStream.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <type_traits>

namespace SoftwareFile {

// The check's verdict on the script and the compatibility block.
enum class Verdict {
    Usable = 1,
    NoModuleSupport = 2,   // a unit with the module and a file without module support
    HardwareNotListed = 3, // the unit's hardware version is not in the block
    DamagedScript = 4,
    LineNotAStep = 5, // a script line that is no step
};

// The bound of the program a file went past: whatever else it holds, it is too large to be
// checked or used (a bound keeps what the readers build small whatever the file holds).
enum class Bound {
    None,
    FileBytes,         // the file: SoftwareLineStream::maxBytes
    ScriptSteps,       // the script: ScriptReader::kMaxSteps
    BlockChars,        // the compatibility block: ScriptReader::kMaxBlockChars
    FirmwareLines,     // the firmware section: FirmwareSectionReader::kMaxLines
    ModuleHeaderChars, // the module header: ModuleReader::kMaxHeaderChars
};

// The longest S-record line a firmware message holds (type byte, line, zero byte in 60).
inline constexpr int kMaxHexLineLength = 58;

template <typename Chars> bool isAscii(const Chars &chars)
{
    unsigned any = 0;
    for (const auto c : chars) {
        if constexpr (std::is_same_v<std::remove_cv_t<decltype(c)>, QChar>)
            any |= c.unicode();
        else
            any |= static_cast<unsigned char>(c);
    }
    return any < 0x80;
}

inline unsigned char lowerAscii(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
}

// A keyword of the file: a line that is the keyword alone, letters compared without regard to
// case. A plain ASCII keyword keeps its letters folded, for comparing plain ASCII lines as bytes.
class Keyword {
public:
    explicit Keyword(QString text) : mText(std::move(text)), mAscii(isAscii(mText))
    {
        if (mAscii) {
            mFolded = mText.toLatin1();
            for (char &c : mFolded)
                c = static_cast<char>(lowerAscii(c));
        }
    }
    [[nodiscard]] const QString &text() const { return mText; }
    [[nodiscard]] bool ascii() const { return mAscii; }
    [[nodiscard]] QByteArrayView folded() const { return mFolded; }

private:
    QString mText;
    bool mAscii;
    QByteArray mFolded;
};

inline const Keyword kEndscript(QStringLiteral("endscript"));
inline const Keyword kVstart(QStringLiteral("vstart"));
inline const Keyword kEnd(QStringLiteral("end"));
inline const Keyword kModuleHeaderStart(QStringLiteral("startWrenletHeader"));
inline const Keyword kModuleHeaderEnd(QStringLiteral("endWrenletHeader"));
inline const Keyword kModuleImageStart(QStringLiteral("startWrenletHex"));
inline const Keyword kModuleImageEnd(QStringLiteral("endWrenletHex"));

// One line of the file: its bytes, and its text (UTF-8) made once, when it is first needed. A
// line of plain ASCII is compared and split as bytes; any other line as text, as the framework
// compares texts.
class FileLine {
public:
    explicit FileLine(QByteArrayView bytes) : mBytes(bytes), mAscii(isAscii(bytes)) {}

    [[nodiscard]] QByteArrayView bytes() const { return mBytes; }
    [[nodiscard]] bool ascii() const { return mAscii; }
    [[nodiscard]] const QString &text() const
    {
        if (!mHasText) {
            mText = QString::fromUtf8(mBytes.data(), mBytes.size());
            mHasText = true;
        }
        return mText;
    }
    [[nodiscard]] bool is(const Keyword &keyword) const
    {
        if (mAscii && keyword.ascii()) {
            const QByteArrayView folded = keyword.folded();
            if (mBytes.size() != folded.size())
                return false;
            for (qsizetype i = 0; i < mBytes.size(); ++i) {
                if (lowerAscii(mBytes[i]) != static_cast<unsigned char>(folded[i]))
                    return false;
            }
            return true;
        }
        // Every byte gives at most one UTF-16 unit: a line of fewer bytes cannot be the keyword.
        if (mBytes.size() < keyword.text().size())
            return false;
        return text().compare(keyword.text(), Qt::CaseInsensitive) == 0;
    }
    // The length of the line as UTF-8 text, as a firmware message carries it.
    [[nodiscard]] qsizetype utf8Size() const { return mAscii ? mBytes.size() : text().toUtf8().size(); }
    // Appends the line as UTF-8 text (its bytes, unless they are no valid UTF-8).
    void appendUtf8To(QByteArray &out) const
    {
        if (mAscii)
            out += mBytes;
        else
            out += text().toUtf8();
    }

private:
    QByteArrayView mBytes;
    bool mAscii;
    mutable bool mHasText = false;
    mutable QString mText;
};

// Feeds the lines of the stream to the readers side by side, until each has what it reads or
// the file ends.
template <typename... Readers> void readLines(SoftwareLineStream &stream, Readers &...readers)
{
    while (!stream.atEnd() && !(readers.done() && ...)) {
        const FileLine line(stream.readLineBytes());
        (readers.take(line), ...);
    }
}

// A text that repeats from line to line (most script lines are a few commands and arguments)
// is kept once and shared.
class SharedText {
public:
    const QString &operator()(QByteArrayView latin1)
    {
        if (!mHas || latin1 != mBytes) {
            mBytes = latin1;
            mText = QString::fromLatin1(latin1.data(), latin1.size());
            mHas = true;
        }
        return mText;
    }

private:
    bool mHas = false;
    QByteArrayView mBytes;
    QString mText;
};

// The script and the compatibility block, from the first line of the file: the script up to
// and including "endscript", the line "vstart" right after it, and the block up to "end". The
// verdict says what it found (Verdict); each later finding overrides the earlier ones. What it
// builds stays small whatever the file holds: a script of more than kMaxSteps steps, or a block
// of more than kMaxBlockChars characters as it is kept (its lines with a CR between two, however
// it is split), is past its bound and damaged, and what lies past those bounds is looked at, not
// kept.
class ScriptReader {
public:
    // A script is a handful of steps; the bound keeps a file of millions of them a few MiB.
    static constexpr qsizetype kMaxSteps = 4096;
    static constexpr qsizetype kMaxBlockChars = 1024 * 1024;

    explicit ScriptReader(QList<ProgramStep> &script) : mScript(script) {}

    [[nodiscard]] bool done() const { return mPart == Part::Done; }
    Q_ALWAYS_INLINE void take(const FileLine &line)
    {
        switch (mPart) {
        case Part::Script:
            if (mSteps < kMaxSteps)
                takeStep(line);
            else
                mPastBound = Bound::ScriptSteps;
            if (line.is(kEndscript))
                mPart = Part::Vstart;
            break;
        case Part::Vstart:
            mVstart = line.is(kVstart);
            mPart = Part::Block;
            break;
        case Part::Block:
            if (line.is(kEnd)) {
                mPart = Part::Done;
                break;
            }
            if (mPastBound == Bound::None && !blockTakes(line))
                mPastBound = Bound::BlockChars;
            if (mPastBound != Bound::None)
                break;
            if (!mCompatibility.isEmpty())
                mCompatibility += QChar(13);
            mCompatibility += line.text();
            break;
        case Part::Done:
            break;
        }
    }
    // The verdict on the script and the block, for a unit of hardware version hwVersion, with
    // the module or without.
    [[nodiscard]] Verdict verdict(const QString &hwVersion, bool hasWrenlet) const;
    // The bound the script or the block went past, if any.
    [[nodiscard]] Bound pastBound() const { return mPastBound; }

private:
    enum class Part { Script, Vstart, Block, Done };

    // Whether the block, with the line and the CR before it, stays within kMaxBlockChars. Every
    // byte gives at most one UTF-16 unit, so a line's text is made only when its bytes could not
    // fit.
    [[nodiscard]] bool blockTakes(const FileLine &line) const
    {
        const qsizetype room = kMaxBlockChars - mCompatibility.size() - (mCompatibility.isEmpty() ? 0 : 1);
        if (line.bytes().size() <= room)
            return true;
        return !line.ascii() && line.text().size() <= room;
    }

    // A line is split by the rule of ProgramStep::stringToStep, as bytes when it is plain ASCII.
    // Once a line is no step the script is refused whatever follows, so the steps after it are
    // counted, not kept.
    void takeStep(const FileLine &line)
    {
        if (!line.ascii()) {
            ProgramStep step;
            if (!step.stringToStep(line.text())) {
                mStepless = true;
                return;
            }
            ++mSteps;
            if (!mStepless)
                mScript.append(std::move(step));
            return;
        }
        const QByteArrayView bytes = line.bytes();
        const std::optional<qsizetype> blank = ProgramStep::splitAt(bytes, ' ');
        if (!blank) {
            mStepless = true;
            return;
        }
        ++mSteps;
        if (mStepless)
            return;
        ProgramStep step;
        if (*blank < 0) {
            step.command = mCommands(bytes);
        } else {
            step.command = mCommands(bytes.first(*blank));
            step.argument = mArguments(bytes.sliced(*blank + 1));
        }
        mScript.append(std::move(step));
    }

    QList<ProgramStep> &mScript;
    Part mPart = Part::Script;
    Bound mPastBound = Bound::None; // the script or the block went past its bound
    bool mStepless = false;         // a script line was no step
    qsizetype mSteps = 0;
    bool mVstart = false;
    QString mCompatibility; // the block's lines with a CR between two
    SharedText mCommands;
    SharedText mArguments;
};

// A firmware section, found from the first line of the file: "start " and its name up to the
// next "end", at least two lines, each short enough for a firmware message. The check counts
// the lines; the update keeps them, as text, to send them. A section of more than kMaxLines
// lines is refused, so what the update keeps stays within a few tens of MiB.
class FirmwareSectionReader {
public:
    // About 4 MiB of firmware in S-records of up to 22 bytes; at most 58 characters a line, the
    // lines cost at most 168 bytes each as texts in a list.
    static constexpr qsizetype kMaxLines = 200000;

    FirmwareSectionReader(const QString &name, QStringList *keep)
        : mStart(QStringLiteral("start ") + name), mKeep(keep)
    {
    }
    [[nodiscard]] bool done() const { return mPart == Part::Done; }
    Q_ALWAYS_INLINE void take(const FileLine &line)
    {
        switch (mPart) {
        case Part::Seek:
            if (line.is(mStart))
                mPart = Part::Lines;
            break;
        case Part::Lines:
            if (line.is(kEnd)) {
                mPart = Part::Done;
                break;
            }
            if (++mLines > kMaxLines)
                mFits = false;
            if (mFits && line.utf8Size() > kMaxHexLineLength)
                mFits = false;
            if (mKeep && mLines <= kMaxLines)
                mKeep->append(line.text());
            break;
        case Part::Done:
            break;
        }
    }
    [[nodiscard]] bool good() const { return mPart == Part::Done && mLines >= 2 && mFits; }
    [[nodiscard]] Bound pastBound() const { return mLines > kMaxLines ? Bound::FirmwareLines : Bound::None; }

private:
    enum class Part { Seek, Lines, Done };
    Keyword mStart;
    QStringList *mKeep;
    Part mPart = Part::Seek;
    qsizetype mLines = 0;
    bool mFits = true;
};

// The module sections, when the file has them: the first "startWrenletHeader" of the file up to
// "endWrenletHeader", then the first "startWrenletHex" after it up to "endWrenletHex". The
// update keeps the image, every line followed by CR LF, to write it out. A header of more than
// kMaxHeaderChars characters has no version: a header is a small object, and what a JSON
// document of small values costs is many times its text.
class ModuleReader {
public:
    static constexpr qsizetype kMaxHeaderChars = 64 * 1024;

    explicit ModuleReader(QByteArray *keepImage = nullptr) : mKeepImage(keepImage) {}

    [[nodiscard]] bool done() const { return mPart == Part::Done; }
    Q_ALWAYS_INLINE void take(const FileLine &line)
    {
        switch (mPart) {
        case Part::SeekHeader:
            if (line.is(kModuleHeaderStart))
                mPart = Part::Header;
            break;
        case Part::Header:
            if (line.is(kModuleHeaderEnd)) {
                mHeaderClosed = true;
                mPart = Part::SeekImage;
                break;
            }
            if (mHeaderOverlong || mHeader.size() + line.bytes().size() + 2 > kMaxHeaderChars) {
                mHeaderOverlong = true;
                break;
            }
            mHeader += line.text();
            mHeader += QLatin1StringView("\r\n");
            break;
        case Part::SeekImage:
            if (line.is(kModuleImageStart))
                mPart = Part::Image;
            break;
        case Part::Image:
            if (line.is(kModuleImageEnd)) {
                mPart = Part::Done;
                break;
            }
            ++mImageLines;
            if (mKeepImage) {
                line.appendUtf8To(*mKeepImage);
                *mKeepImage += "\r\n";
            }
            break;
        case Part::Done:
            break;
        }
    }
    [[nodiscard]] bool hasHeader() const { return mPart != Part::SeekHeader; }
    // The module software version of the image: the header's "version", a text or a number, when
    // the header is closed and a JSON object; nothing otherwise.
    [[nodiscard]] std::optional<QString> version() const;
    // A closed module image of at least one line.
    [[nodiscard]] bool imageWhole() const { return mPart == Part::Done && mImageLines > 0; }
    [[nodiscard]] Bound pastBound() const { return mHeaderOverlong ? Bound::ModuleHeaderChars : Bound::None; }

private:
    enum class Part { SeekHeader, Header, SeekImage, Image, Done };
    QByteArray *mKeepImage;
    Part mPart = Part::SeekHeader;
    QString mHeader; // its lines, each followed by CR LF
    bool mHeaderClosed = false;
    bool mHeaderOverlong = false;
    qsizetype mImageLines = 0;
};

// What the module sections say, when the file has them.
enum class ModuleSections {
    Absent, // no module header: nothing to check
    Good,   // a header with a version, followed by a closed image of at least one line
    NoVersion,
    NoImage,
};
[[nodiscard]] ModuleSections moduleSections(const ModuleReader &module);

// The whole check of a file's bytes for a unit: the verdict with the script's steps (kept only
// while no line was refused), whether the firmware section "hex" is whole, the module sections,
// and the first bound of the program the file went past (the file is then refused for that alone).
struct Check {
    Verdict verdict = Verdict::DamagedScript;
    Bound pastBound = Bound::None;
    QList<ProgramStep> script;
    bool firmwareSectionGood = false;
    ModuleSections module = ModuleSections::Absent;
};
[[nodiscard]] Check check(const QByteArray &bytes, const QString &hwVersion, bool hasWrenlet);

} // namespace SoftwareFile
