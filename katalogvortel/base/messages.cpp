#include "base/messages.h"

#include <QApplication>
#include <QMessageBox>

namespace msg {

namespace {
Responder& responder() {
    static Responder r;
    return r;
}

QWidget* activeParent() {
    return QApplication::activeWindow();
}

// A box whose text shows as it stands: messages carry names and values from the catalogue.
int Run(QMessageBox::Icon icon, const Box& box, QMessageBox::StandardButtons buttons) {
    QMessageBox dialog(icon, box.caption, box.text, buttons, activeParent());
    dialog.setTextFormat(Qt::PlainText);
    if (buttons & QMessageBox::Ok)
        dialog.setDefaultButton(QMessageBox::Ok);
    return dialog.exec();
}
} // namespace

void SetResponder(Responder r) {
    responder() = std::move(r);
}

QString ApplicationTitle() {
    return QStringLiteral("SPVortel");
}

void ShowMessage(const QString& text, const QString& caption) {
    const Box box{Kind::Message, caption.isEmpty() ? ApplicationTitle() : caption, text};
    if (responder()) {
        responder()(box);
        return;
    }
    Run(QMessageBox::Information, box, QMessageBox::Ok);
}

bool AskOkCancel(const QString& text, const QString& caption) {
    const Box box{Kind::OkCancel, caption, text};
    if (responder())
        return responder()(box);
    return Run(QMessageBox::Question, box, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool ReportException(const QString& text) {
    const Box box{Kind::ExceptionReport, ApplicationTitle(), text};
    if (responder())
        return responder()(box);
    return Run(QMessageBox::Critical, box, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

} // namespace msg
