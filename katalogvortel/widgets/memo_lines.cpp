/*
 * Splits a document into its displayed lines, one per laid-out line of each block. Blocks without
 * a layout are split at line separators instead.
 */
#include "widgets/memo_lines.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {
QString withoutLineSeparators(QString text) {
    text.remove(QChar::LineSeparator);
    return text;
}
} // namespace

QStringList MemoDisplayLines(const QTextDocument& document) {
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const QTextLayout* layout = block.layout();
        if (layout != nullptr && layout->lineCount() > 0) {
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                // textStart and textLength index into the block's text, so each entry is exactly
                // the text wrapped onto that line.
                lines << withoutLineSeparators(text.mid(line.textStart(), line.textLength()));
            }
        } else {
            lines << text.split(QChar::LineSeparator);
        }
    }
    // The empty block after a final line break (or of an empty memo) is not a displayed line.
    if (!lines.isEmpty() && lines.last().isEmpty() && document.lastBlock().text().isEmpty())
        lines.removeLast();
    return lines;
}
