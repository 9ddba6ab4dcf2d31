// The launcher shows no window of its own: it creates the application object (for its title
// and for the error box), does its work and ends without an event loop.
#include "launcher.h"
#include "progfolder.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

int main(int argc, char** argv) {
    QApplication::setApplicationName(QString::fromUtf8(vostart::AppTitle));
    QApplication app(argc, argv);
    return vostart::runLauncher(progfolder::executableFolder(), [](const std::string& title,
                                                                   const std::string& text) {
        // The text names files and versions as found: shown as it stands, never as markup.
        QMessageBox box(QMessageBox::Critical, QString::fromStdString(title), QString::fromStdString(text));
        box.setTextFormat(Qt::PlainText);
        box.exec();
    });
}
