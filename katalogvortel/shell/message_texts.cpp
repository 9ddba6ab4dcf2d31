/*
 * Messages for the user, each returned by a function in the language JEZYK selects, with %1 and %2
 * filled from the arguments.
 */
#include "shell/message_texts.h"

#include "shell/parametry.h"

namespace texts {

namespace {
// The text in the build's language.
QString pick(const char* english, const char* polish) {
    // A JEZYK of 0 selects the Polish text and any other value the English; both are read as
    // UTF-8.
    return QString::fromUtf8(JEZYK == 0 ? polish : english);
}
} // namespace

QString MailProgramNotOpened() {
    return pick("The mail program could not be opened. The order stays open.",
                "Nie można otworzyć programu pocztowego. Zamówienie pozostaje otwarte.");
}

QString InvalidWholeNumber(const QString& text) {
    return pick("\"%1\" is an invalid integer", "\"%1\" nie jest poprawną liczbą całkowitą").arg(text);
}

QString PrinterCannotStartDocument() {
    return pick("The printer could not start the document.", "Drukarka nie może rozpocząć wydruku.");
}

QString PrinterCannotStartPage() {
    return pick("The printer could not start a new page.", "Drukarka nie może rozpocząć nowej strony.");
}

QString PrinterCannotFinishDocument() {
    return pick("The printer could not finish the document.", "Drukarka nie może zakończyć wydruku.");
}

// arg(path, reason) fills %1 and %2 in one pass, so a % inside the path is not taken as a
// placeholder.
QString CannotOpenFile(const QString& path, const QString& reason) {
    return pick("Unable to open file \"%1\": %2", "Nie można otworzyć pliku \"%1\": %2").arg(path, reason);
}

QString CannotCreateFile(const QString& path, const QString& reason) {
    return pick("Unable to create file \"%1\": %2", "Nie można utworzyć pliku \"%1\": %2").arg(path, reason);
}

QString CannotWriteFile(const QString& path, const QString& reason) {
    return pick("Unable to write file \"%1\": %2", "Nie można zapisać pliku \"%1\": %2").arg(path, reason);
}

QString UnknownException() {
    return pick("Unknown exception", "Nieznany wyjątek");
}

// The same text whatever JEZYK holds.
QString NoSuchOperation() {
    return QStringLiteral("nie ma");
}

} // namespace texts
