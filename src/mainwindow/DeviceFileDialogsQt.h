#pragma once
// The unit files' dialogs (settings save/load, simulator save) on Qt's file dialogs and message
// boxes. The application makes one at start-up and hands it to the units in their UnitContext.

#include "core/DialogFolder.h"
#include "device/files/DeviceFileDialogs.h"

#include <memory>

class QWidget;

class DeviceFileDialogsQt final : public DeviceFileDialogs {
public:
    // parent: the window the dialogs are modal to (the main window), or none.
    explicit DeviceFileDialogsQt(QWidget *parent = nullptr) : mParentWindow(parent) {}
    void setParentWindow(QWidget *parent) { mParentWindow = parent; }
    // Where the dialogs start and what they remember, shared with the program's other file
    // dialogs; a folder of its own until this is called. None: keeps the one it has.
    void setDialogFolder(std::shared_ptr<DialogFolder> folder)
    {
        if (folder)
            mFolder = std::move(folder);
    }

    QString saveFile(const QString &title, const QString &prompt, const QString &suggestedName,
                     const QString &filterTypeName) override;
    QString openFile(const QString &title, const QString &filterTypeName) override;
    void warn(const QString &text) override;
    bool askYesNo(const QString &text) override;

private:
    QWidget *mParentWindow = nullptr;
    std::shared_ptr<DialogFolder> mFolder = std::make_shared<DialogFolder>();
};
