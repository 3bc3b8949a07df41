#pragma once
// The readers of a software file (".gls"), over its bytes in memory: the script and its
// compatibility block, the firmware section and the module sections. They log nothing and touch
// no file: the check runs them side by side in one pass over the file, and the update runs the
// section readers again over the very bytes the check read, keeping what it sends and writes.

#include "firmware/ProgramStep.h"
#include "firmware/SoftwareFileCheck.h"
#include "firmware/SoftwareLineStream.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace SoftwareFile {

// A keyword of the file: a line that is the keyword alone, letters compared without regard to
// case. A plain ASCII keyword keeps its letters folded, for comparing plain ASCII lines as bytes.
class Keyword {
public:
    explicit Keyword(QString text);
    [[nodiscard]] const QString &text() const { return mText; }
    [[nodiscard]] bool ascii() const { return mAscii; }
    [[nodiscard]] QByteArrayView folded() const { return mFolded; }

private:
    QString mText;
    bool mAscii;
    QByteArray mFolded;
};

extern const Keyword kEndscript;
extern const Keyword kVstart;
extern const Keyword kEnd;
extern const Keyword kModuleHeaderStart;
extern const Keyword kModuleHeaderEnd;
extern const Keyword kModuleImageStart;
extern const Keyword kModuleImageEnd;

// One line of the file: its bytes, and its text (UTF-8) made once, when it is first needed. A
// line of plain ASCII is compared and split as bytes; any other line as text, as the framework
// compares texts.
class FileLine {
public:
    explicit FileLine(QByteArrayView bytes);

    [[nodiscard]] QByteArrayView bytes() const { return mBytes; }
    [[nodiscard]] bool ascii() const { return mAscii; }
    [[nodiscard]] const QString &text() const;
    // Whether the line is the keyword alone, letters compared without regard to case.
    [[nodiscard]] bool is(const Keyword &keyword) const;
    // The length of the line as UTF-8 text, as a firmware message carries it.
    [[nodiscard]] qsizetype utf8Size() const;
    // Appends the line as UTF-8 text (its bytes, unless they are no valid UTF-8).
    void appendUtf8To(QByteArray &out) const;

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
    const QString &operator()(QByteArrayView latin1);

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
    void take(const FileLine &line);
    // The verdict on the script and the block, for a unit of hardware version hwVersion, with
    // the module or without.
    [[nodiscard]] Verdict verdict(const QString &hwVersion, bool hasWrenlet) const;
    // The bound the script or the block went past, if any.
    [[nodiscard]] Bound pastBound() const { return mPastBound; }

private:
    enum class Part { Script, Vstart, Block, Done };

    void takeBlockLine(const FileLine &line);
    // Whether the block, with the line and the CR before it, stays within kMaxBlockChars.
    [[nodiscard]] bool blockTakes(const FileLine &line) const;
    // A line is split by the rule of ProgramStep::stringToStep, as bytes when it is plain ASCII.
    // Once a line is no step the script is refused whatever follows, so the steps after it are
    // counted, not kept.
    void takeStep(const FileLine &line);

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

    // keep, when set, receives the section's lines (up to the bound).
    FirmwareSectionReader(const QString &name, QStringList *keep);
    [[nodiscard]] bool done() const { return mPart == Part::Done; }
    void take(const FileLine &line);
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

    // keepImage, when set, receives the image's lines, each followed by CR LF.
    explicit ModuleReader(QByteArray *keepImage = nullptr) : mKeepImage(keepImage) {}

    [[nodiscard]] bool done() const { return mPart == Part::Done; }
    void take(const FileLine &line);
    [[nodiscard]] bool hasHeader() const { return mPart != Part::SeekHeader; }
    // The module software version of the image: the header's "version", a text or a number, when
    // the header is closed and a JSON object; nothing otherwise.
    [[nodiscard]] std::optional<QString> version() const;
    // A closed module image of at least one line.
    [[nodiscard]] bool imageWhole() const { return mPart == Part::Done && mImageLines > 0; }
    [[nodiscard]] Bound pastBound() const { return mHeaderOverlong ? Bound::ModuleHeaderChars : Bound::None; }

private:
    enum class Part { SeekHeader, Header, SeekImage, Image, Done };
    void takeHeaderLine(const FileLine &line);

    QByteArray *mKeepImage;
    Part mPart = Part::SeekHeader;
    QString mHeader; // its lines, each followed by CR LF
    bool mHeaderClosed = false;
    bool mHeaderOverlong = false;
    qsizetype mImageLines = 0;
};

// What the module sections of the reader say.
[[nodiscard]] ModuleSections moduleSections(const ModuleReader &module);

} // namespace SoftwareFile
