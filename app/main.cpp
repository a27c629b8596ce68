// Program start. Until the login and main windows land, a window with the program's title.
#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("MIRDANE（上报端）"));
    window.setWindowTitle(QStringLiteral("MIRDANE（上报端）"));
    window.resize(480, 200);
    window.show();
    return app.exec();
}
