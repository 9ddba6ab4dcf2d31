#pragma once
// Every message box of the catalogue goes through here, so that a test can answer the boxes
// without a modal loop.
#include <QString>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace msg {

enum class Kind { Message, OkCancel, ExceptionReport };

struct Box {
    Kind kind;
    QString caption;
    QString text;
};

// A responder answers a box instead of the user: true means OK. Tests install one; without it the
// boxes are real modal dialogs.
using Responder = std::function<bool(const Box&)>;
void SetResponder(Responder responder);

// A plain box with an OK button. An empty caption shows the application title.
void ShowMessage(const QString& text, const QString& caption = QString());

// A question with OK and Cancel; true for OK (closing the box counts as Cancel).
bool AskOkCancel(const QString& text, const QString& caption);

// The report of an exception that escaped a handler: caption "SPVortel", OK goes on (true),
// Cancel ends the program (false).
bool ReportException(const QString& text);

// The dialog that shows `box` (not yet shown): its buttons by kind, and wide enough that the window
// manager's title bar shows the whole caption.
std::unique_ptr<QMessageBox> MakeBox(const Box& box, QWidget* parent = nullptr);

// The caption of the application's boxes: "SPVortel".
QString ApplicationTitle();

} // namespace msg
