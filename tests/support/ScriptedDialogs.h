#pragma once
// The file dialogs and message boxes of the unit files, answered from what the test set beforehand,
// with a record of what was shown. Header-only.

#include "device/files/DeviceFileDialogs.h"
#include "support/TestUnitContext.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace GlintarTest {

// Answers every dialog from what the test set beforehand and records what was shown.
class ScriptedDialogs : public DeviceFileDialogs {
public:
    // Answers for the units made with `context` while it lives.
    explicit ScriptedDialogs(UnitContext &context = plainContext()) : mContext(context)
    {
        mContext.setFileDialogs(this);
    }
    ~ScriptedDialogs() override { mContext.setFileDialogs(nullptr); }
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    QString savePath; // empty: the user cancels
    QString openPath; // empty: the user cancels
    bool answerYes = false;

    struct Shown {
        QString kind; // "save", "open", "warn", "ask"
        QString title;
        QString text; // prompt or message
        QString suggested;
        QString filter;
    };
    QList<Shown> shown;
    // The titles of the save and open dialogs shown, in order.
    [[nodiscard]] QStringList titles() const
    {
        QStringList out;
        for (const Shown &s : shown)
            if (s.kind == QLatin1String("save") || s.kind == QLatin1String("open"))
                out << s.title;
        return out;
    }

    QString saveFile(const QString &title, const QString &prompt, const QString &suggestedName,
                     const QString &filterTypeName) override
    {
        shown.append({QStringLiteral("save"), title, prompt, suggestedName, filterTypeName});
        return savePath;
    }
    QString openFile(const QString &title, const QString &filterTypeName) override
    {
        shown.append({QStringLiteral("open"), title, QString(), QString(), filterTypeName});
        return openPath;
    }
    void warn(const QString &text) override
    {
        shown.append({QStringLiteral("warn"), QString(), text, {}, {}});
    }
    bool askYesNo(const QString &text) override
    {
        shown.append({QStringLiteral("ask"), QString(), text, {}, {}});
        return answerYes;
    }

private:
    UnitContext &mContext;
};

} // namespace GlintarTest
