// GlintarFiles::SimulatorLoad: a new unit filled from a simulated-unit file, in the JSON form (a
// description file) or the older text form, which also gets its JSON copy beside it.

#include "device/Glintar.h"
#include "device/files/GlintarFiles.h"

#include "core/BoundedFile.h"
#include "core/VorloCore.h"
#include "device/files/SimTextForm.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

namespace {

// Generous for a text form: 256 controls of a few dozen lines each.
constexpr qint64 kMaxSimFile = 16 * 1024 * 1024;

bool fail(const QString &file, const QString &why, QString *reason)
{
    VorloCore::Log(VorloCore::kError, QStringLiteral("Sim file: ") + QFileInfo(file).absoluteFilePath() +
                                          QStringLiteral(" failed to load."));
    if (reason)
        *reason = why;
    return false;
}

} // namespace

bool GlintarFiles::SimulatorLoad(const QString &file, bool flag, QString *reason)
{
    const bool definitionsOnly = flag;
    if (file.isEmpty())
        return fail(file, QStringLiteral("no file"), reason);
    BoundedFile::Result read = BoundedFile::read(file, kMaxSimFile);
    if (!read)
        return fail(file, read.error, reason);
    if (SimTextForm::isJsonForm(read.bytes)) {
        // The description reader reads the file itself: it is not held twice meanwhile.
        read.bytes = QByteArray();
        if (MenuCacheRead(file, true))
            return true;
        if (reason)
            *reason = QStringLiteral("not a valid description file");
        return false;
    }

    const SimTextForm::Unit parsed = SimTextForm::parse(std::move(read.bytes));
    // Anything without the text form's layout is a bad file: nothing stored, no copy written.
    if (!parsed.notTextForm.isEmpty())
        return fail(file, parsed.notTextForm, reason);
    if (!definitionsOnly) {
        mUnit.Describe(&GlintarIdentity::modelNumber, parsed.modelNumber);
        mUnit.Describe(&GlintarIdentity::modelName, parsed.modelName);
        mUnit.Describe(&GlintarIdentity::name, parsed.name);
        mUnit.Describe(&GlintarIdentity::swVersion, parsed.swVersion);
        mUnit.Describe(&GlintarIdentity::hwVersion, QStringLiteral("Simulated"));
        mUnit.Describe(&GlintarIdentity::serialNumber, QStringLiteral("Simulated"));
    }
    mUnit.stateMachine().SetMenuCount(parsed.menuCount);
    const std::weak_ptr<Glintar> self = mUnit.weak_from_this();
    for (std::size_t k = 0; k < parsed.menus.size(); ++k) {
        const SimTextForm::Menu &source = parsed.menus[k];
        auto menu = std::make_shared<GLMenu>(self);
        menu->menuNumber = static_cast<quint8>(k);
        menu->menuName = source.name;
        menu->controlNumbers.reserve(source.controlNumbers.size());
        for (const int number : source.controlNumbers)
            menu->controlNumbers.append(number);
        mUnit.AppendGLMenu(std::move(menu));
    }
    // Each number's record is the one its last block made.
    for (const std::optional<SimTextForm::Control> &block : parsed.controls) {
        if (!block)
            continue;
        const SimTextForm::Control &c = *block;
        auto control = std::make_shared<GLControl>();
        control->controlNumber = static_cast<quint8>(c.number);
        control->controlEnabled = c.enabled;
        control->controlName = c.name;
        control->controlUnitName = c.unitName;
        control->controlValueMin = c.valueMin;
        control->controlValueMax = c.valueMax;
        control->controlValueDefault = c.valueDefault;
        control->controlPUI = c.pui;
        control->controlDecimalPlaces = c.decimalPlaces;
        control->controlValueListCount = c.valueListCount;
        control->controlValueList = c.valueList;
        // Display-only presentations (1, 17) and the two text presentations (10, 19).
        control->controlModifiable = c.pui != 1 && c.pui != 17;
        control->controlType = (c.pui == 10 || c.pui == 19) ? 1 : 0;
        if (!definitionsOnly) {
            control->dirty = false;
            control->controlValueCurrent = c.valueCurrent;
            control->controlString = c.string;
        }
        mUnit.SetGLControl(static_cast<std::size_t>(c.number), std::move(control));
    }
    if (!parsed.error.isEmpty())
        return fail(file, parsed.error, reason);
    if (parsed.entriesLeftOut > 0)
        VorloCore::Log(VorloCore::kError, QStringLiteral("Sim file: ") + QFileInfo(file).absoluteFilePath() +
                                              QStringLiteral(": ") + QString::number(parsed.entriesLeftOut) +
                                              QStringLiteral(" entries left out, past the ") +
                                              QString::number(GLMenu::kMaxEntries) +
                                              QStringLiteral(" a unit lists in one menu"));
    if (parsed.truncated)
        VorloCore::Log(VorloCore::kWarning,
                       QStringLiteral("Sim file truncated: ") + QFileInfo(file).absoluteFilePath());

    // The JSON copy beside the file: Demo.sim -> Demo.json.sim. An installed, read-only
    // resources folder cannot take it; the unit is loaded all the same.
    const QFileInfo info(file);
    const QString copy = info.dir().filePath(info.completeBaseName() + QStringLiteral(".json.sim"));
    if (!MenuCacheWrite(copy))
        VorloCore::Log(VorloCore::kWarning, QStringLiteral("Sim file: JSON copy not written: ") + copy);
    return true;
}
