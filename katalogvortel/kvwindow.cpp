/*
 * Base for the program's top-level windows: it turns Qt's show, close and activate events into the
 * FormShow, FormClose and FormActivate handlers. It keeps a case-insensitive table of named
 * operations, which CallByName runs on a window it finds by object name. Handler exceptions go to
 * a report that can end the program, either through a settable program ender or through the event
 * loop's exit.
 */
#include "kvwindow.h"

#include "messages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QShowEvent>

// Qt::Window makes each one a window of its own even when it has a parent, so the top-level scan
// in FindWindow finds it.
KvWindow::KvWindow(QWidget* parent) : QWidget(parent, Qt::Window) {}

// Names are stored upper-cased, so lookups match in any case; registering a name again replaces
// the earlier operation.
void KvWindow::RegisterOperation(const QString& name, Operation op) { operations_.insert(name.toUpper(), std::move(op)); }

const KvWindow::Operation* KvWindow::FindOperation(const QString& name) const {
    auto it = operations_.constFind(name.toUpper());
    // The pointer points into the hash, so it is good only until the table changes.
    return it == operations_.constEnd() ? nullptr : &it.value();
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
    QWidget::showEvent(event);
    // Restoring from minimised arrives as a spontaneous show; only our own show() counts.
    if (!event->spontaneous())
        RunHandler([this] { FormShow(); });
}

void KvWindow::closeEvent(QCloseEvent* event) {
    // Closing the main window frees it and ends the program; any other window is only hidden,
    // unless FormClose changes the action.
    CloseAction action = mainWindow_ ? CloseAction::Free : CloseAction::Hide;
    try {
        FormClose(action);
    } catch (const std::exception& e) {
        event->ignore(); // a failing close handler keeps the window open
        ReportHandlerException(QString::fromUtf8(e.what()));
        return;
    }
    // A handler that sets None keeps the window open.
    if (action == CloseAction::None) {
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

KvWindow* FindWindow(const QString& name) {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        // The first top-level widget with the name that is a KvWindow wins; a widget of another
        // kind with that name is skipped.
        if (w->objectName() == name)
            if (auto* kv = qobject_cast<KvWindow*>(w))
                return kv;
    }
    return nullptr;
}

void CallByName(const QString& windowName, const QString& op1, const QString& arg1, const QString& op2,
                const QString& arg2) {
    KvWindow* window = FindWindow(windowName);
    if (!window)
        return;
    // The second operation runs only after the first was found, and is skipped silently when
    // absent; an unknown first operation shows a message instead. Either way a window that was
    // found comes to the front.
    if (const KvWindow::Operation* first = window->FindOperation(op1)) {
        (*first)(arg1);
        if (!op2.isEmpty())
            if (const KvWindow::Operation* second = window->FindOperation(op2))
                (*second)(arg2);
    } else {
        msg::ShowMessage(QStringLiteral("nie ma"));
    }
    window->ShowOnTop();
}

namespace {
ProgramEnder& programEnder() {
    // A function-local static is built on its first use, whichever call comes first.
    static ProgramEnder ender;
    return ender;
}
} // namespace

void SetProgramEnder(ProgramEnder ender) { programEnder() = std::move(ender); }

void EndProgram(int code) {
    // With no ender set, the event loop's exit ends the program.
    if (programEnder())
        programEnder()(code);
    else
        QCoreApplication::exit(code);
}

void ReportHandlerException(const QString& message) {
    // When msg::ReportException returns false, the program ends with code 1.
    if (!msg::ReportException(message))
        EndProgram(1);
}

void RunHandler(const std::function<void()>& handler) {
    try {
        // Only std::exception is caught; anything else thrown passes on to the caller.
        handler();
    } catch (const std::exception& e) {
        ReportHandlerException(QString::fromUtf8(e.what()));
    }
}
