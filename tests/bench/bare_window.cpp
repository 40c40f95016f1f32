// The yardstick of scripts/bench-startup.sh: a bare Qt main window, shown and left the same way
// as `quillmere --quit-when-shown` leaves its own (once the window is shown and its first events
// have run), so the script can time the program's start-up against what the toolkit alone takes.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(448, 328);
    window.show();
    QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}
