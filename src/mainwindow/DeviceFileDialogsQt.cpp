/*
 * Runs the units' file dialogs and message boxes over mParentWindow, each blocking until the user
 * answers. Both file dialogs start in the folder mFolder gives and report the chosen path back to
 * it. Cancelling either one returns an empty string.
 */
#include "mainwindow/DeviceFileDialogsQt.h"

#include "app/FileTypes.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

QString DeviceFileDialogsQt::saveFile(const QString &title, const QString &prompt,
                                      const QString &suggestedName, const QString &filterTypeName)
{
    QFileDialog dialog(mParentWindow, title, mFolder->startFolder());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Lets the user name a file that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog, so the prompt can stand beside the name field on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setLabelText(QFileDialog::FileName, prompt);
    const QString filter = filterTypeName.isEmpty() ? QString() : FileTypes::dialogFilter(filterTypeName);
    if (!filter.isEmpty())
        dialog.setNameFilter(filter);
    // The name was made safe by the caller; it is a name only, the folder is the dialog's.
    dialog.selectFile(suggestedName);
    // A cancel leaves here, before chosen() is called, so it does not reach the remembered folder.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    mFolder->chosen(chosen);
    return chosen;
}

QString DeviceFileDialogsQt::openFile(const QString &title, const QString &filterTypeName)
{
    const QString chosen = QFileDialog::getOpenFileName(mParentWindow, title, mFolder->startFolder(),
                                                        FileTypes::dialogFilter(filterTypeName));
    // Unlike in saveFile, this call is also made after a cancel, with an empty path.
    mFolder->chosen(chosen);
    return chosen;
}

void DeviceFileDialogsQt::warn(const QString &text)
{
    QApplication::beep();
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                    mParentWindow);
    // Qt would otherwise guess the format, and a text holding tags such as <b> could be shown as
    // markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool DeviceFileDialogsQt::askYesNo(const QString &text)
{
    QApplication::beep();
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), text,
                    QMessageBox::Yes | QMessageBox::No, mParentWindow);
    // Only a deliberate Yes gives true: Enter picks No, and Escape or closing the box counts as No
    // as well.
    box.setDefaultButton(QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}
