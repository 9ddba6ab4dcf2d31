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

QString ReportTemplateTooDeep(const QString& file, int levels) {
    return pick("The report template %1 nests its elements more than %2 levels deep; it is no report "
                "template.",
                "Szablon wydruku %1 ma elementy zagnieżdżone na więcej niż %2 poziomach; to nie jest "
                "szablon wydruku.")
        .arg(file)
        .arg(levels);
}

QString PictureTooLarge(const QString& file, int width, int height) {
    return pick("The picture %1 is too large to print (%2 × %3 pixels).",
                "Obraz %1 jest za duży do wydruku (%2 × %3 pikseli).")
        .arg(file)
        .arg(width)
        .arg(height);
}

QString TemplatePictureUnreadable(const QString& object) {
    return pick("The picture of %1 in the report template cannot be decoded; it prints as an empty box.",
                "Obrazu %1 w szablonie wydruku nie można odczytać; drukuje się jako puste pole.")
        .arg(object);
}

} // namespace texts
