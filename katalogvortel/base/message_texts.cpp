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

QString OrderNotPrinted(const QString& reason) {
    return pick("The order was not printed: %1 The order stays open.",
                "Zamówienia nie wydrukowano: %1 Zamówienie pozostaje otwarte.")
        .arg(reason);
}

QString PrintFileNotWritten(const QString& path, const QString& reason) {
    return pick("The file \"%1\" could not be written: %2.", "Nie można zapisać pliku \"%1\": %2.")
        .arg(path, reason);
}

QString MailNotHandedOverOrderOpenAgain() {
    return pick("The mail program could not take the order e-mail after all. The order is open again.",
                "Program pocztowy jednak nie przyjął zamówienia. Zamówienie jest znowu otwarte.");
}

QString MailNotHandedOverOrderArchived(const QString& number) {
    return pick("The mail program could not take the e-mail of order %1 after all: the order was NOT sent. "
                "It is in the archive; load it from there to send it again.",
                "Program pocztowy jednak nie przyjął zamówienia %1: zamówienie NIE zostało wysłane. Jest w "
                "archiwum; wczytaj je stamtąd, aby wysłać je ponownie.")
        .arg(number);
}

QString OrderTooLargeForMail() {
    return pick("The order is too large to be sent by e-mail. Print it instead. The order stays open.",
                "Zamówienie jest zbyt duże, aby wysłać je pocztą elektroniczną. Wydrukuj je. Zamówienie "
                "pozostaje otwarte.");
}

QString NoNextOrderId(const QString& highest) {
    return pick("No new order can be opened: the archive holds an order with the highest possible number "
                "(%1). Delete it from the archive first.",
                "Nie można otworzyć nowego zamówienia: w archiwum jest zamówienie o najwyższym możliwym "
                "numerze (%1). Najpierw usuń je z archiwum.")
        .arg(highest);
}

QString PurchaserFileNotRegular(const QString& path) {
    return pick("The purchaser data \"%1\" were not read: it is not a regular file.",
                "Nie wczytano danych zamawiającego \"%1\": to nie jest zwykły plik.")
        .arg(path);
}

QString PurchaserFileTooLarge(const QString& path, const QString& limit) {
    return pick("The purchaser data \"%1\" were not read: the file is larger than %2.",
                "Nie wczytano danych zamawiającego \"%1\": plik jest większy niż %2.")
        .arg(path, limit);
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

QString DiskFull() {
    return pick("disk full", "brak miejsca na dysku");
}

QString EntryNotWritten(const QString& entry, const QString& reason) {
    return pick("The package could not be unpacked: \"%1\" could not be written: %2",
                "Nie można rozpakować pakietu: nie można zapisać \"%1\": %2")
        .arg(entry, reason);
}

QString EntryLargerThanDeclared(const QString& entry) {
    return pick("The package is refused: \"%1\" holds more data than it declares.",
                "Pakiet odrzucony: \"%1\" zawiera więcej danych, niż deklaruje.")
        .arg(entry);
}

QString EntryNameHasZeroByte(const QString& shown) {
    return pick("The package is refused: the entry name \"%1\" holds a zero byte.",
                "Pakiet odrzucony: nazwa pozycji \"%1\" zawiera bajt zerowy.")
        .arg(shown);
}

QString EntryNameNotUtf8(const QString& shown) {
    return pick("The package is refused: the entry name \"%1\" is marked as UTF-8 but is not valid UTF-8.",
                "Pakiet odrzucony: nazwa pozycji \"%1\" jest oznaczona jako UTF-8, ale nie jest poprawnym "
                "tekstem UTF-8.")
        .arg(shown);
}

QString NotEnoughDiskSpace(quint64 neededMb, quint64 freeMb) {
    return pick("The package is refused: unpacking it and copying its files needs %1 MB, but only %2 MB "
                "of disk space are free.",
                "Pakiet odrzucony: rozpakowanie go i skopiowanie jego plików wymaga %1 MB, a wolne jest "
                "tylko %2 MB miejsca na dysku.")
        .arg(neededMb)
        .arg(freeMb);
}

QString StagingFolderIsLink(const QString& folder) {
    return pick("The package is refused: the folder \"%1\" is a link.",
                "Pakiet odrzucony: folder \"%1\" jest dowiązaniem.")
        .arg(folder);
}

QString UnpackingPackage(quint64 totalMb) {
    return pick("Unpacking the package (%1 MB) \u2026", "Rozpakowywanie pakietu (%1 MB) \u2026").arg(totalMb);
}

QString UnpackProgress(int percent, quint64 doneMb, quint64 totalMb) {
    return pick("Unpacked %1 % (%2 of %3 MB)", "Rozpakowano %1 % (%2 z %3 MB)")
        .arg(percent)
        .arg(doneMb)
        .arg(totalMb);
}

QString FileNotCopied(const QString& entry, const QString& reason) {
    return pick("File not copied: \"%1\": %2", "Nie skopiowano pliku \"%1\": %2").arg(entry, reason);
}

QString NotCopiedDatabaseFile() {
    return pick("it would replace the catalogue database or a file that belongs to it",
                "zastąpiłby bazę danych katalogu lub należący do niej plik");
}

QString NotCopiedProgramFile() {
    return pick("program files are installed only by the launcher, from rir/bin/",
                "pliki programów instaluje tylko program startowy, z rir/bin/");
}

QString NotCopiedIntoStagingFolder() {
    return pick("it would land in the staging folder rir/", "trafiłby do folderu roboczego rir/");
}

} // namespace texts
