/*
 * Starts a Qt Widgets application under its name and version and runs its event loop.
 */
#include "GlintarVersion.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Framewick"));
    QApplication::setApplicationVersion(QString::fromLatin1(GlintarVersion::kLongVersion));
    return app.exec();
}
