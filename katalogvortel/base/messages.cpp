#include "base/messages.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace msg {

namespace {
Responder& responder() {
    static Responder r;
    return r;
}

QWidget* activeParent() {
    return QApplication::activeWindow();
}

// Room the title bar takes besides the caption: the window icon and the close, minimise and
// maximise buttons of common window managers.
constexpr int TitleBarControlsWidth = 160;

// The width the title bar needs to show `caption` whole; title bars draw their caption bold.
int captionWidth(const QString& caption) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption) + TitleBarControlsWidth;
}

// Opens the box modally; true when it was closed with OK.
bool runBox(const Box& box) {
    return MakeBox(box, activeParent())->exec() == QMessageBox::Ok;
}
} // namespace

std::unique_ptr<QMessageBox> MakeBox(const Box& box, QWidget* parent) {
    const bool question = box.kind != Kind::Message;
    const QMessageBox::Icon icon = box.kind == Kind::Message    ? QMessageBox::Information
                                   : box.kind == Kind::OkCancel ? QMessageBox::Question
                                                                : QMessageBox::Critical;
    auto dialog = std::make_unique<QMessageBox>(
        icon, box.caption, box.text, question ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok,
        parent);
    dialog->setDefaultButton(QMessageBox::Ok);
    dialog->setTextFormat(Qt::PlainText); // messages carry data: never read as markup
    // The box sizes itself to its layout's minimum width: a spacer across the bottom row holds it
    // wide enough for the caption.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
        grid->addItem(new QSpacerItem(captionWidth(box.caption), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return dialog;
}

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
    runBox(box);
}

bool AskOkCancel(const QString& text, const QString& caption) {
    const Box box{Kind::OkCancel, caption, text};
    if (responder())
        return responder()(box);
    return runBox(box);
}

bool ReportException(const QString& text) {
    const Box box{Kind::ExceptionReport, ApplicationTitle(), text};
    if (responder())
        return responder()(box);
    return runBox(box);
}

} // namespace msg
