#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glintar Control"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Glintar Control"));
    window.resize(1000, 572);
    window.show();
    return app.exec();
}
