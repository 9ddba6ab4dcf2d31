#include "base/kvwindow.h"

#include "ascii.h"
#include "base/message_texts.h"
#include "base/messages.h"
#include "base/parametry.h"
#include "caught_exception.h"
#include "dataset.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTextDocument>

namespace {
// Operation names are looked up with ASCII letters folded to upper case; other characters stay.
QString asciiUpper(const QString& name) {
    return QString::fromStdString(ascii::upper(name.toStdString()));
}
} // namespace

KvWindow::KvWindow(QWidget* parent) : QWidget(parent, Qt::Window) {}

void KvWindow::RegisterOperation(const QString& name, Operation op) {
    operations_.insert(asciiUpper(name), std::move(op));
}

const KvWindow::Operation* KvWindow::FindOperation(const QString& name) const {
    auto it = operations_.constFind(asciiUpper(name));
    return it == operations_.constEnd() ? nullptr : &it.value();
}

void KvWindow::BindToCatalogue(std::initializer_list<Dataset*> datasets) {
    const std::string path = DatabasePath().toStdString();
    for (Dataset* dataset : datasets)
        dataset->SetFileName(path);
}

void KvWindow::ShowOnTop() {
    if (!isVisible())
        show();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void KvWindow::showEvent(QShowEvent* event) {
    // Labels show catalogue data too: never as markup, also labels made after the layout.
    // (A tool tip is a label window of its own: its text is made plain where it is set.) Push
    // buttons take Enter and keypad Enter when they have the focus, as users expect of a button.
    for (QLabel* label : findChildren<QLabel*>())
        if (!label->isWindow())
            label->setTextFormat(Qt::PlainText);
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(true);
    QWidget::showEvent(event);
    // Restoring from minimised arrives as a spontaneous show; only our own show() counts.
    if (!event->spontaneous())
        RunHandler([this] { FormShow(); });
}

void KvWindow::closeEvent(QCloseEvent* event) {
    CloseAction action = mainWindow_ ? CloseAction::Free : CloseAction::Hide;
    // A failing close handler keeps the window open.
    if (!RunReported([&] { FormClose(action); }) || action == CloseAction::None) {
        event->ignore();
        return;
    }
    event->accept();
    // The other windows go with the program without their close handlers running. (quit() would
    // first close every visible window, running their close handlers.)
    if (mainWindow_)
        EndProgram(0);
}

bool KvWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        RunHandler([this] { FormActivate(); });
    return QWidget::event(event);
}

void KvWindow::KeepMinimumSize(const QSize& least) {
    const QSize needed = layout() ? layout()->totalMinimumSize().expandedTo(least) : least;
    setMinimumSize(needed);
    if (width() < needed.width() || height() < needed.height())
        resize(size().expandedTo(needed));
}

QString PlainToolTip(const QString& text) {
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

KvWindow* FindWindow(const QString& name) {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w->objectName() == name)
            if (auto* kv = qobject_cast<KvWindow*>(w))
                return kv;
    }
    return nullptr;
}

void CallByName(const QString& windowName, const QString& op1, const QString& arg1, const QString& op2,
                const QString& arg2) {
    // The list of windows is taken once; a window that an operation destroys is passed over.
    QList<QPointer<KvWindow>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* kv = qobject_cast<KvWindow*>(w); kv && kv->objectName() == windowName)
            windows << kv;
    for (const QPointer<KvWindow>& window : windows) {
        if (!window)
            continue;
        // A copy: the operation may change the window's table while it runs.
        if (const KvWindow::Operation* found = window->FindOperation(op1)) {
            const KvWindow::Operation first = *found;
            first(arg1);
            if (window && !op2.isEmpty())
                if (const KvWindow::Operation* found2 = window->FindOperation(op2)) {
                    const KvWindow::Operation second = *found2;
                    second(arg2);
                }
        } else {
            msg::ShowMessage(texts::NoSuchOperation());
        }
        if (window)
            window->ShowOnTop();
    }
}

namespace {
ProgramEnder& programEnder() {
    static ProgramEnder ender;
    return ender;
}
} // namespace

void SetProgramEnder(ProgramEnder ender) {
    programEnder() = std::move(ender);
}

void EndProgram(int code) {
    if (programEnder())
        programEnder()(code);
    else
        QCoreApplication::exit(code);
}

void ReportHandlerException(const QString& message) {
    if (!msg::ReportException(message))
        EndProgram(1);
}

bool RunReported(const std::function<void()>& work) {
    const std::optional<CaughtException> caught = catchException(work);
    if (!caught)
        return true;
    ReportHandlerException(texts::CaughtText(*caught));
    return false;
}

void RunHandler(const std::function<void()>& handler) {
    RunReported(handler);
}

void KvWindow::OnClick(QAbstractButton* button, std::function<void()> handler) {
    connect(button, &QAbstractButton::clicked, this, [handler = std::move(handler)] { RunHandler(handler); });
}
