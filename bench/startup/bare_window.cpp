// The start-up benchmark's yardstick: the least a Qt Widgets program does to show a
// window of the main window's size, linked the way every Qt Widgets program is.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    window.resize(605, 800);
    window.show();
    return app.exec();
}
