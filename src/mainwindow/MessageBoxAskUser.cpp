/*
 * Shows messages and cautions as modal boxes, each blocking in exec() until the user answers. The
 * message is forced to plain text, so markup in it appears literally. A caution turns the clicked
 * button into an answer, and anything but its two captioned buttons counts as Cancel.
 */
#include "mainwindow/MessageBoxAskUser.h"

#include "core/gui/PlainText.h"

#include <QMessageBox>
#include <QPushButton>

void MessageBoxAskUser::showMessage(Icon icon, const QString &text)
{
    QMessageBox box(icon == Icon::Stop      ? QMessageBox::Critical
                    : icon == Icon::Warning ? QMessageBox::Warning
                                            : QMessageBox::Information,
                    QStringLiteral("Glintar Control"), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

AskUser::CautionAnswer MessageBoxAskUser::askCaution(const QString &message, const QString &explanation,
                                                     const QString &action, const QString &alternate)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Glintar Control"), message);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(explanation);
    QPushButton *actionButton = box.addButton(PlainText::caption(action), QMessageBox::AcceptRole);
    QPushButton *cancelButton = box.addButton(QMessageBox::Cancel);
    QPushButton *alternateButton = box.addButton(PlainText::caption(alternate), QMessageBox::ActionRole);
    // Return and Escape both lead to Cancel, so neither key sets off the action by reflex.
    box.setDefaultButton(cancelButton);
    box.setEscapeButton(cancelButton);
    box.exec();
    // Custom buttons have no standard exec() result, so the answer is found by comparing button
    // pointers.
    if (box.clickedButton() == actionButton)
        return CautionAnswer::Action;
    if (box.clickedButton() == alternateButton)
        return CautionAnswer::Alternate;
    return CautionAnswer::Cancel;
}
