#include "app/AskUser.h"

#include <QMessageBox>

void MessageBoxAskUser::showMessage(Icon icon, const QString &text)
{
    QMessageBox box(icon == Icon::Stop      ? QMessageBox::Critical
                        : icon == Icon::Warning ? QMessageBox::Warning
                                                : QMessageBox::Information,
                    QStringLiteral("Glintar Control"), text, QMessageBox::Ok);
    box.exec();
}
