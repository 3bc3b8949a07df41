#pragma once
// Shared by the description, cache, simulator and settings file tests: small units built in memory
// (the log capture and the dialogs stand-in are the test support's).

#include "core/VorloCore.h"
#include "device/Glintar.h"
#include "support/LogCapture.h"
#include "support/ScriptedDialogs.h"
#include "support/TestUnitContext.h"

#include <QFile>
#include <QStringList>
#include <memory>

namespace FilesTest {

// Captures the tagged lines ("_ERR: glJSON() Missing Format!") while it lives.
using LogCapture = GlintarTest::LogCapture;

using GlintarTest::ScriptedDialogs;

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
    m->menuNumber = static_cast<quint8>(unit->GLMenus().size());
    unit->AppendGLMenu(m);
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
