/*
 * Shows the text in an untitled box and waits until the user closes it.
 */
#include "update/window/MessageBoxSink.h"

#include <QMessageBox>

void MessageBoxSink::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
