#include "base/message_texts.h"

#include "base/parametry.h"

namespace texts {

namespace {
// The text in the build's language.
QString pick(const char* english, const char* polish) {
    return QString::fromUtf8(JEZYK == 0 ? polish : english);
}
} // namespace

QString MailProgramNotOpened() {
    return pick("The mail program could not be opened. The order stays open.",
                "Nie można otworzyć programu pocztowego. Zamówienie pozostaje otwarte.");
}

QString MailSentButNotArchived() {
    return pick("The order e-mail has been handed to the mail program, but the order could not be moved to "
                "the archive: %1. The order stays open; do not send it again.",
                "Zamówienie przekazano do programu pocztowego, ale nie można go przenieść do archiwum: %1. "
                "Zamówienie pozostaje otwarte; nie wysyłaj go ponownie.");
}

QString PrintedButNotArchived() {
    return pick("The order has been printed, but it could not be moved to the archive: %1. The order stays "
                "open.",
                "Zamówienie wydrukowano, ale nie można go przenieść do archiwum: %1. Zamówienie pozostaje "
                "otwarte.");
}

QString OrderNotArchivedNothingSent(const QString& reason) {
    return pick(
               "The order could not be moved to the archive, so nothing was sent or printed: %1",
               "Nie można przenieść zamówienia do archiwum, więc niczego nie wysłano ani nie wydrukowano: %1")
        .arg(reason);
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

QString NoSuchOperation() {
    return QStringLiteral("nie ma");
}

QString InvalidPrice(const QString& text) {
    return pick("\"%1\" is not a valid price", "\"%1\" nie jest poprawną ceną").arg(text);
}

QString InvalidProducerId(const QString& text) {
    return pick("\"%1\" is not a valid producer id", "\"%1\" nie jest poprawnym numerem producenta")
        .arg(text);
}

} // namespace texts
