/*
 * Carries the part card's work that needs no window: its statements, LIKE escaping for the notes
 * update, and the conversion of notes between the memo and storage. It also holds the wrap-around
 * row step and the choice of photo. NotesForStorage and NotesForDisplay are built as a pair: shown
 * text that is stored again gives back the stored notes. SaveNotes binds the notes first and the
 * escaped code second, matching the two placeholders of NotesUpdateStatement.
 */
#include "browsing/part_card.h"

#include "base/parametry.h"
#include "browsing/picture_file.h"

#include <QDir>
#include <QFileInfo>
#include <QTextDocument>

namespace part_card {

const char* const PartStatement = "select czesci.*, producenci.description as cprod from czesci "
                                  "inner join producenci on czesci.id_producenci = producenci.id_producenci "
                                  "where code = ?";

const char* const DevicesStatement =
    "select * from urzadzenia inner join czesci_urzadzenia "
    "on urzadzenia.id_urzadzenia = czesci_urzadzenia.id_urzadzenia where czesci_urzadzenia.id_czesci = ?";

// The C string's '\\' is a single backslash in SQL, the same escape character that LikeExact puts
// in front of "%", "_" and "\".
const char* const NotesUpdateStatement = "update czesci set notes = ? where code like ? escape '\\'";

std::string LikeExact(const std::string& code) {
    std::string out;
    out.reserve(code.size());
    // Example: "A_1%" becomes "A\_1\%", so only a literal underscore and percent sign match.
    for (char c : code) {
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

QString NotesForStorage(const QString& memoText) {
    // An empty memo stays empty rather than becoming a lone "\r".
    if (memoText.isEmpty())
        return QString();
    QString text = memoText;
    // "\r\n" is collapsed first so that it counts as one break, not two. Then a final '\n' is
    // added and every '\n' becomes '\r'. Example: "a\nb" gives "a\rb\r".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text += QLatin1Char('\n');
    text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return text;
}

QString MemoText(const QTextDocument& memo) {
    QString text = memo.toRawText();
    // toRawText separates blocks with U+2029 and keeps the other characters as typed. Here only
    // that separator becomes '\n'.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

QString NotesForDisplay(const QString& stored) {
    QString text = stored;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Only one trailing break is dropped. "a\rb\r" becomes "a\nb\n" and then "a\nb", which
    // NotesForStorage turns back into "a\rb\r".
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

void SaveNotes(Dataset& dataset, const QString& code, const QString& notes) {
    dataset.ExecSQL(NotesUpdateStatement,
                    {SqlValue::text(notes.toStdString()), SqlValue::text(LikeExact(code.toStdString()))});
}

int StepRow(int count, int start, bool forward, const std::function<QString(int)>& codeAt) {
    if (count <= 0)
        return -1;
    // A start outside the list is treated as row 0, so the walk still visits every row.
    if (start < 0 || start >= count)
        start = 0;
    int row = start;
    for (int visited = 0; visited < count; ++visited) {
        // count is added before subtracting so the modulus never sees a negative number. Example:
        // count 3 and start 0 backwards gives 2, 1, 0, ending on the start row.
        row = forward ? (row + 1) % count : (row + count - 1) % count;
        if (VortelFunc().CODECOND(codeAt(row)))
            return row;
    }
    return -1;
}

QString PhotoPath(const QString& programFolder, const QString& photo) {
    // A name that would leave the folder names the folder itself, which is no picture.
    const QString name = PictureNameAllowed(photo) ? photo : QString();
    return programFolder + QStringLiteral("cphoto") + QDir::separator() + name;
}

QString PhotoToShow(const QString& programFolder, const QString& photo) {
    const QString own = PhotoPath(programFolder, photo);
    // isFile is false for a directory, so an empty or refused name, which names the cphoto folder
    // itself, falls back to the placeholder.
    if (QFileInfo(own).isFile())
        return own;
    return programFolder + QStringLiteral("graf") + QDir::separator() + QStringLiteral("no photo.jpg");
}

} // namespace part_card
