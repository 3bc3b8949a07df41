// GlintarFiles::JSON and GlintarFiles::setJSON: the unit's device description, the content of the menu
// cache and of the simulated-unit files.

#include "device/Glintar.h"
#include "device/files/GlintarFiles.h"

#include "core/VorloCore.h"
#include "device/model/JsonRead.h"

#include <nlohmann/json.hpp>

namespace {

using ordered_json = nlohmann::ordered_json;

using GLJson::utf8;

void logError(const QString &text)
{
    VorloCore::Log(VorloCore::kError, QStringLiteral("glJSON() ") + text);
}

// A menu's description with "name" first, as the file has always carried it.
ordered_json menuDescription(const GLMenu *menu)
{
    ordered_json out = ordered_json::object();
    if (!menu) {
        out["name"] = "";
        out["controlNumber"] = ordered_json::array();
        return out;
    }
    const nlohmann::json form = menu->JSON();
    out["name"] = ordered_json(form.value("name", nlohmann::json("")));
    out["controlNumber"] = ordered_json(form.value("controlNumber", nlohmann::json::array()));
    for (auto it = form.begin(); it != form.end(); ++it)
        if (!out.contains(it.key()))
            out[it.key()] = ordered_json(it.value());
    return out;
}

} // namespace

nlohmann::ordered_json GlintarFiles::JSON() const
{
    ordered_json description = ordered_json::object();
    description["format"] = 1;
    description["modelNumber"] = utf8(mUnit.identity().modelNumber);
    description["modelName"] = utf8(mUnit.identity().modelName);
    description["name"] = utf8(mUnit.identity().name);
    description["swVersion"] = utf8(mUnit.identity().swVersion);
    description["hwVersion"] = utf8(mUnit.identity().hwVersion);
    description["serialNumber"] = utf8(mUnit.identity().serialNumber);

    ordered_json menus = ordered_json::array();
    for (const GLMenuPtr &menu : mUnit.GLMenus())
        menus.push_back(menuDescription(menu.get()));
    description["menu"] = std::move(menus);

    ordered_json controls = ordered_json::array();
    for (const GLControlPtr &control : mUnit.GLControls())
        controls.push_back(control ? ordered_json(control->JSON()) : ordered_json(nullptr));
    description["control"] = std::move(controls);
    return description;
}

namespace {

// Header: each field is stored as soon as it is read, so a missing key leaves the earlier
// ones changed and the later ones as they were.
bool readHeader(Glintar &unit, const nlohmann::json &description)
{
    const auto headerText = [&description, &unit](const char *key, QString GlintarIdentity::*field) {
        const auto it = description.find(key);
        if (it == description.end() || !it->is_string())
            return false;
        unit.Describe(field, QString::fromStdString(it->get<std::string>()));
        return true;
    };
    if (!headerText("modelNumber", &GlintarIdentity::modelNumber) ||
        !headerText("modelName", &GlintarIdentity::modelName))
        return false;
    if (!unit.variant().simulated)
        return true;
    if (!headerText("name", &GlintarIdentity::name) || !headerText("swVersion", &GlintarIdentity::swVersion))
        return false;
    unit.Describe(&GlintarIdentity::hwVersion, QStringLiteral("Simulated"));
    unit.Describe(&GlintarIdentity::serialNumber, QStringLiteral("N/A"));
    return true;
}

} // namespace

bool GlintarFiles::setJSON(const nlohmann::json &description)
{
    // The member readers of the menu and control records throw at the first member that is
    // missing or of the wrong kind; this is the one place that turns that into a failure.
    try {
        return loadDescription(description);
    } catch (const std::exception &) {
        return false;
    }
}

bool GlintarFiles::loadDescription(const nlohmann::json &description)
{
    if (!description.is_object() || !description.contains("format")) {
        logError(QStringLiteral("Missing Format!"));
        return false;
    }
    const std::int64_t format = GLJson::toInteger(description["format"]);
    if (format != 1) {
        logError(QStringLiteral("Unsupported Format ") + QString::number(format));
        return false;
    }

    if (!readHeader(mUnit, description)) {
        logError(QStringLiteral("Missing or broken header"));
        return false;
    }

    if (!description.contains("menu")) {
        logError(QStringLiteral("No Menus."));
        return false;
    }
    const nlohmann::json &menus = description["menu"];
    if (!menus.is_array()) {
        logError(QStringLiteral("Menus not an array!?"));
        return false;
    }
    const std::weak_ptr<Glintar> self = mUnit.weak_from_this();
    std::size_t leftOut = 0;
    for (std::size_t j = 0; j < menus.size(); ++j) {
        // A menu's number is 8 bits: it is its index, its page and its row tag.
        if (j > 255) {
            logError(QStringLiteral("Invalid menunumber! ") + QString::number(j));
            return false;
        }
        auto menu = std::make_shared<GLMenu>(self);
        leftOut += menu->setJSON(menus[j]);
        menu->menuNumber = static_cast<quint8>(j);
        mUnit.AppendGLMenu(std::move(menu));
    }
    if (leftOut > 0)
        logError(QString::number(leftOut) + QStringLiteral(" menu entries left out, past the ") +
                 QString::number(GLMenu::kMaxEntries) + QStringLiteral(" a unit lists in one menu"));

    const nlohmann::json &controls = description.at("control");
    if (!controls.is_array()) {
        logError(QStringLiteral("Controls not an array!?"));
        return false;
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (i > 255) {
            logError(QStringLiteral("Invalid controlnumber! ") + QString::number(i));
            return false;
        }
        const nlohmann::json &entry = controls[i];
        if (entry.is_null())
            continue;
        auto control = std::make_shared<GLControl>();
        control->simulated = mUnit.variant().simulated;
        control->setJSON(entry);
        if (mUnit.variant().simulated)
            control->dirty = false;
        mUnit.SetGLControl(i, std::move(control));
    }
    return true;
}
