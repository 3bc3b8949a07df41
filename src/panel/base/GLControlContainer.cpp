/*
 * Looks the control record up afresh on each call, holding the unit only for its duration.
 */
#include "panel/base/GLControlContainer.h"

#include "device/Glintar.h"

GLControlContainer::GLControlContainer(QWidget *parent) : QWidget(parent)
{
    userInput = false;
}

GLControlContainer::~GLControlContainer() = default;

void GLControlContainer::UpdateDisplay() {}

void GLControlContainer::Event_Open() {}

GLControlPtr GLControlContainer::control() const
{
    const std::shared_ptr<Glintar> unit = owner();
    // Checked while still signed, so a negative number never reaches the cast.
    if (!unit || controlNumber < 0 || controlNumber >= kGLControlCount)
        return nullptr;
    return unit->GLControls()[static_cast<std::size_t>(controlNumber)];
}
