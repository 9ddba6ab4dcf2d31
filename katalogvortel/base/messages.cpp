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
    QMessageBox::information(activeParent(), box.caption, box.text, QMessageBox::Ok);
}

bool AskOkCancel(const QString& text, const QString& caption) {
    const Box box{Kind::OkCancel, caption, text};
    if (responder())
        return responder()(box);
    return QMessageBox::question(activeParent(), box.caption, box.text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok) == QMessageBox::Ok;
}

bool ReportException(const QString& text) {
    const Box box{Kind::ExceptionReport, ApplicationTitle(), text};
    if (responder())
        return responder()(box);
    return QMessageBox::critical(activeParent(), box.caption, box.text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok) == QMessageBox::Ok;
}

} // namespace msg
