/*
 * Keeps a menu's page position and display state in step with its control records, and converts
 * the menu to and from JSON. Update first holds a dirty menu back until its listed records are
 * clean, then CleanMenu moves the page into view. In the same call the records' common display
 * state may become the menu's.
 */
#include "device/model/GLMenu.h"

#include "core/VorloCore.h"
#include "device/model/JsonRead.h"

#include <algorithm>

GLMenu::GLMenu(std::weak_ptr<Glintar> owner) : mowner(std::move(owner)) {}

void GLMenu::Update()
{
    if (dirty) {
        // Null records are ignored and an empty list counts as ready, so a menu without controls
        // is cleaned on its first call.
        const bool waiting = std::any_of(controls.cbegin(), controls.cend(),
                                         [](const GLControlPtr &c) { return c && c->dirty; });
        if (waiting)
            return;
        CleanMenu();
    }
    if (controls.isEmpty() || !controls.first())
        return;

    const qint64 d = controls.first()->controlDisplay;
    if (d == menuDisplay)
        return;
    // States 0, 0 and 2 leave the menu as it is; 2, 2 and 2 turn it to 2.
    const bool mixed = std::any_of(controls.cbegin(), controls.cend(),
                                   [d](const GLControlPtr &c) { return c && c->controlDisplay != d; });
    if (mixed)
        return;

    VorloCore::Log(VorloCore::kInfo, menuName + QStringLiteral(" Menu display change from ") +
                                         QString::number(menuDisplay) + QStringLiteral(" to ") +
                                         QString::number(d));
    menuDisplay = d;
    if (GLMenuPage *page = content.get())
        page->menuListChanged();
}

void GLMenu::CleanMenu()
{
    if (!dirty)
        return;
    setContentTop(kPageTopShown);
    dirty = false;
}

int GLMenu::contentTop() const
{
    const GLMenuPage *page = content.get();
    return page ? page->pageTop() : -1;
}

void GLMenu::setContentTop(int top)
{
    if (GLMenuPage *page = content.get())
        page->setPageTop(top);
}

nlohmann::json GLMenu::JSON() const
{
    nlohmann::json entries = nlohmann::json::array();
    for (qint64 entry : controlNumbers)
        entries.push_back(entry);
    nlohmann::json form = nlohmann::json::object();
    form["name"] = menuName.toStdString();
    form["controlNumber"] = std::move(entries);
    return form;
}

std::size_t GLMenu::setJSON(const nlohmann::json &form)
{
    const nlohmann::json &entries = GLJson::member(form, "controlNumber");
    if (!entries.is_array() && !entries.is_object())
        throw nlohmann::json::type_error::create(302, "\"controlNumber\" is no array", &entries);
    menuName = GLJson::readText(form, "name");
    // Elements read: a file may list far more than a unit can, and each would cost a widget.
    std::size_t read = 0;
    // With 50 entries present, room is 8. The clamp to 0 covers a list already over the limit,
    // where a negative difference would become a huge unsigned count.
    const std::size_t room =
        static_cast<std::size_t>(std::max<qsizetype>(0, kMaxEntries - controlNumbers.size()));
    for (const nlohmann::json &element : entries) {
        // Negative elements use up room too. The first element past it is never converted, so a
        // bad one there cannot throw.
        if (read++ == room)
            break;
        const std::int64_t n = GLJson::toInteger(element);
        if (n < 0) {
            VorloCore::Log(VorloCore::kError, QStringLiteral("GLMenu JSON: skipped entry ") +
                                                  QString::number(n) + QStringLiteral(" of menu ") +
                                                  menuName);
            continue;
        }
        controlNumbers.append(std::min<std::int64_t>(n, 255));
    }
    return entries.size() > room ? entries.size() - room : 0;
}
