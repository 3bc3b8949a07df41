/*
 * Reads the Alt key through Qt in two ways: keyboardModifiers gives the state known from the
 * events received so far, queryKeyboardModifiers asks the window system at the moment of the call.
 */
#include "mainwindow/KeyboardState.h"

#include <QGuiApplication>

bool KeyboardState::AltKey() const
{
    return QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier);
}

bool KeyboardState::AsyncAltKey() const
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}
