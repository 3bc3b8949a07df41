#pragma once
// Shared by the description, cache, simulator and settings file tests: a dialogs stand-in answered
// in advance, and small units built in memory (the log capture is the test support's).

#include "core/VorloCore.h"
#include "device/Glintar.h"
#include "device/files/DeviceFileDialogs.h"
#include "support/LogCapture.h"
#include "support/TestUnitContext.h"

#include <QFile>
#include <QStringList>
#include <memory>

namespace FilesTest {

// Captures the tagged lines ("_ERR: glJSON() Missing Format!") while it lives.
using LogCapture = GlintarTest::LogCapture;

// Answers every dialog from what the test set beforehand and records what was shown.
class ScriptedDialogs : public DeviceFileDialogs {
public:
    // Answers for the units made with `context` while it lives.
    explicit ScriptedDialogs(UnitContext &context = GlintarTest::plainContext()) : mContext(context)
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

// A control record with the fields the files carry.
inline GLControlPtr makeControl(int number, const QString &name, quint8 pui, qint16 value = 0,
                                const QString &text = QString())
{
    auto c = std::make_shared<GLControl>();
    c->controlNumber = static_cast<quint8>(number);
    c->controlName = name;
    c->controlPUI = pui;
    c->controlValueCurrent = value;
    c->controlString = text;
    c->controlValueMin = -100;
    c->controlValueMax = 100;
    c->controlEnabled = true;
    c->controlModifiable = true;
    return c;
}

inline GLMenuPtr makeMenu(const std::shared_ptr<Glintar> &unit, const QString &name, QList<qint64> numbers)
{
    auto m = std::make_shared<GLMenu>(unit);
    m->menuName = name;
    m->controlNumbers = std::move(numbers);
    m->menuNumber = static_cast<quint8>(unit->GLMenus.size());
    unit->GLMenus.append(m);
    return m;
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace FilesTest
