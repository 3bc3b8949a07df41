#pragma once
// The headers of a src/ folder as the layer check finds them there, apart from what the build
// lists: the build lists the headers it knew when it was configured.

#include <QString>
#include <QStringList>

struct SourceHeaders {
    QStringList headers; // every *.h below the folder, relative to it, sorted
    // Whether a header has a conditional directive (#if, #ifdef, #ifndef, #elif): its includes may
    // then differ with what was defined before it, so what an object read for it does not tell
    // what it reads alone.
    bool anyConditional = false;

    // Reads the folder <srcDir>; a header that cannot be read counts as conditional.
    static SourceHeaders read(const QString &srcDir);
};
