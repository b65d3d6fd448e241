// A small Qt Widgets window for the accessibility tests: Qt's tree offers no Collection
// interface, so the focus is found by walking it. The text comes from the first argument.
#include <QApplication>
#include <QMainWindow>
#include <QTextEdit>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("AtspiTarget"));
    auto* edit = new QTextEdit(&window);
    edit->setPlainText(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    window.setCentralWidget(edit);
    window.resize(480, 240);
    window.show();
    edit->setFocus();
    return app.exec();
}
