#pragma once
// The lines of a memo as the user sees them, the one rule for the memo's line limit, the order
// e-mail and the printed order.
#include <QStringList>

class QTextDocument;

// The lines of a memo's document as the memo displays them: every line that word wrap makes counts
// as a line of its own (taken as laid out), a line break that ends the text opens no further line,
// and an empty document has no lines. A block the document has not laid out yet counts as one line.
QStringList MemoDisplayLines(const QTextDocument& document);
