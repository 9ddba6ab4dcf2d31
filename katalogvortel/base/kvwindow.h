#pragma once
// The base of every window of the catalogue.
//
// - FormCreate does nothing here; a window that needs a creation handler calls it at the end of its
//   constructor (virtual calls do not reach a derived class from the base constructor).
// - FormShow runs when a hidden window becomes visible through show(); showing a visible window does
//   nothing, and restoring from minimised is not a show.
// - FormClose decides what closing does: a secondary window hides, the main window ends the program,
//   CloseAction::None refuses the close.
// - FormActivate runs when the window is activated.
// - Every label of a window shows its text as plain text (data from the catalogue is never markup),
//   and Enter or keypad Enter presses the push button that has the focus.
// - A window offers operations by name (looked up with the name upper-cased), which other windows
//   call through CallByName().
#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>

class Dataset;
class QAbstractButton;

enum class CloseAction { None, Hide, Free };

class KvWindow : public QWidget {
    Q_OBJECT
public:
    using Operation = std::function<void(const QString&)>;

    explicit KvWindow(QWidget* parent = nullptr);

    // The application's main window ends the program when it closes.
    void SetMainWindow(bool main) { mainWindow_ = main; }
    bool IsMainWindow() const { return mainWindow_; }

    // Shows the window if hidden, restores it if minimised, raises and activates it.
    void ShowOnTop();

    // The table of named operations (names compared with ASCII letters folded to upper case).
    const Operation* FindOperation(const QString& name) const;

protected:
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormClose(CloseAction& action) { Q_UNUSED(action); }
    virtual void FormActivate() {}

    void RegisterOperation(const QString& name, Operation op);

    // Makes the window at least `least` and at least what its layout needs with the captions it
    // shows now; a smaller window grows to that size. Called after the captions are set.
    void KeepMinimumSize(const QSize& least);

    // Runs `handler` through the exception report (RunHandler) whenever `button` is clicked.
    void OnClick(QAbstractButton* button, std::function<void()> handler);

    // Binds the window's datasets to the catalogue database (DatabasePath()); a window does it once,
    // when it is made.
    static void BindToCatalogue(std::initializer_list<Dataset*> datasets);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool mainWindow_ = false;
    QHash<QString, Operation> operations_;
};

// A tool tip that shows `text` as it stands, whatever markup it holds (empty: no tool tip).
QString PlainToolTip(const QString& text);

// Runs a handler; an exception that escapes it goes to the application's exception report
// ("SPVortel": OK goes on, Cancel ends the program). Connect every control's signal through it.
void RunHandler(const std::function<void()>& handler);
// The same, telling whether the work ended normally (false: an exception was reported).
bool RunReported(const std::function<void()>& work);
// The report itself, for an exception caught elsewhere.
void ReportHandlerException(const QString& message);

// Ends the program: leaves the event loop with that exit code. Closing the main window and Cancel in
// the exception report come here. Tests install their own ender to observe the end; nullptr
// restores the default.
using ProgramEnder = std::function<void(int)>;
void SetProgramEnder(ProgramEnder ender);
void EndProgram(int code);

// The program's window of that exact name (letter case counts), or nullptr.
KvWindow* FindWindow(const QString& name);

// For every window of that exact name: calls its operation `op1` with `arg1` ("nie ma" when it lacks
// it), then, when `op2` is given and found, `op2` with `arg2`; then shows the window on top.
// Operation names compare with ASCII letters folded to upper case. Nothing happens when no window
// has that name. An exception from an operation leaves at once.
void CallByName(const QString& windowName, const QString& op1, const QString& arg1,
                const QString& op2 = QString(), const QString& arg2 = QString());
