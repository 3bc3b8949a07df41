/*
 * Default behaviour behind the main window's seams: the Alt state comes from Qt's GUI application,
 * and starting the manual programming writes a log line and nothing else.
 */
#include "mainwindow/MainWindowSeams.h"

#include "core/VorloCore.h"
#include "device/Glintar.h"

#include <QGuiApplication>

bool KeyboardState::AltKey() const
{
    return QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier);
}

bool KeyboardState::AsyncAltKey() const
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

void KBootToolSeam::Start(const std::shared_ptr<Glintar> &unit)
{
    // A null unit is accepted and logs an empty name.
    VorloCore::Log(VorloCore::kInfo,
                   QStringLiteral("KBootTool.Start(): no manual programming in this build for ") +
                       (unit ? unit->identity().name : QString()));
}
