#pragma once
// The unit files' dialogs (settings save/load, simulator save) on Qt's file dialogs and message
// boxes. The application makes one at start-up and hands it to the units in their UnitContext.

#include "device/files/DeviceFileDialogs.h"

class QWidget;

class DeviceFileDialogsQt final : public DeviceFileDialogs {
public:
    // parent: the window the dialogs are modal to (the main window), or none.
    explicit DeviceFileDialogsQt(QWidget *parent = nullptr) : mParentWindow(parent) {}
    void setParentWindow(QWidget *parent) { mParentWindow = parent; }

    QString saveFile(const QString &title, const QString &prompt, const QString &suggestedName,
                     const QString &filterTypeName) override;
    QString openFile(const QString &title, const QString &filterTypeName) override;
    void warn(const QString &text) override;
    bool askYesNo(const QString &text) override;

private:
    QWidget *mParentWindow = nullptr;
};
