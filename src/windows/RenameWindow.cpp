#include "windows/RenameWindow.h"

#include "device/Glintar.h"
#include "platform/window/FrameHints.h"
#include "widgets/blocks/ValueTextField.h"

#include <QLabel>
#include <QPushButton>

RenameWindow::RenameWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Rename Glintar"));
    setWindowModality(Qt::WindowModal);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(279, 86);
    setAttribute(Qt::WA_DeleteOnClose);

    auto *nameLabel = new QLabel(QStringLiteral("Name"), this);
    nameLabel->setGeometry(20, 14, 43, 20);
    nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Our own typing limit: it stops the user at 19 characters but never cuts the unit's
    // current name when the opener fills it in.
    NameField = new ValueTextField(this);
    NameField->setGeometry(75, 14, 184, 22);
    NameField->typingLimit = kNameLimit;

    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setGeometry(97, 46, 75, 20);
    RenameButton = new QPushButton(QStringLiteral("Rename"), this);
    RenameButton->setGeometry(184, 46, 75, 20);
    RenameButton->setDefault(true);

    setTabOrder(NameField, RenameButton);
    setTabOrder(RenameButton, CancelButton);
    connect(RenameButton, &QPushButton::clicked, this, &RenameWindow::RenameButton_Action);
    connect(CancelButton, &QPushButton::clicked, this, &RenameWindow::CancelButton_Action);
    // Esc is the dialog's reject: the same as Cancel.
    connect(this, &QDialog::rejected, this, [this] { close(); });
    // No full-screen mode (and, at a fixed size, no maximise) in any window manager.
    FrameHints::withoutFullScreen(this);
}

void RenameWindow::RenameButton_Action()
{
    // As typed: no trimming, an empty name included.
    if (const std::shared_ptr<Glintar> unit = Owner())
        unit->Rename(NameField->text());
    close();
}

void RenameWindow::CancelButton_Action()
{
    close();
}
