// The baseline of bench_startup: a bare Qt main window with nine empty tabs, as
// large as Tallowmere's, in a program that loads nothing but Qt.
#include <QApplication>
#include <QMainWindow>
#include <QTabWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto* tabs = new QTabWidget;
    for (int i = 0; i < 9; ++i) {
        tabs->addTab(new QWidget, QStringLiteral("Tab %1").arg(i + 1));
    }
    window.setCentralWidget(tabs);
    window.resize(1180, 780);
    window.show();
    return QApplication::exec();
}
