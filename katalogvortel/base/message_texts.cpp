/*
 * Builds every user-facing message, caption and error text of the catalogue in the build's
 * language. Each function passes an English and a Polish literal to pick and then fills the %n
 * placeholders of the chosen text with QString::arg, so one placeholder layout serves both
 * languages. No function keeps state; the language comes from JEZYK alone. CaughtText turns a
 * caught exception into report text according to where it came from, and PageCount picks the
 * Polish plural form from the count.
 */
#include "base/message_texts.h"

#include "base/parametry.h"

#include <cstddef>

namespace texts {

namespace {
// The text in the build's language. Both versions are literals, and neither may be empty.
template <std::size_t English, std::size_t Polish>
QString pick(const char (&english)[English], const char (&polish)[Polish]) {
    // The array size counts the terminating zero, so a pair with a literal of no characters fails
    // the build instead of showing a blank message.
    static_assert(English > 1 && Polish > 1, "every text has an English and a Polish version");
    // JEZYK equal to 0 chooses the Polish literal; any other value chooses the English one. The
    // chosen bytes are decoded as UTF-8, which the Polish letters need.
    return QString::fromUtf8(JEZYK == 0 ? polish : english);
}
} // namespace

QString MailProgramNotOpened() {
    return pick("The mail program could not be opened. The order stays open.",
                "Nie można otworzyć programu pocztowego. Zamówienie pozostaje otwarte.");
}

QString MailSentButNotArchived() {
    // Nothing fills the %1 here, so the returned text still holds it.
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
    // The reason is put in after the language is chosen, so it lands at the same marker in either
    // text.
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
    // The two-argument arg fills %1 and %2 in one pass, so a path that itself contains "%2" is not
    // replaced again by the reason.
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
    // The number in highest is put into the text as it stands; no number is worked out here.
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
    // Filled in one pass like PrintFileNotWritten: for example "C:/x.txt" with "denied" gives
    // Unable to open file "C:/x.txt": denied.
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
    // Both languages get the same text, and pick is not called, so its check does not apply.
    // CallByName shows this text when a window lacks the first operation it is asked for.
    return QStringLiteral("nie ma");
}

QString InvalidPrice(const QString& text) {
    return pick("\"%1\" is not a valid price", "\"%1\" nie jest poprawną ceną").arg(text);
}

QString InvalidProducerId(const QString& text) {
    return pick("\"%1\" is not a valid producer id", "\"%1\" nie jest poprawnym numerem producenta")
        .arg(text);
}

QString CaughtText(const CaughtException& caught) {
    // Without a message, the origin does not matter: the text is always the fixed
    // unknown-exception text.
    if (!caught.hasMessage)
        return UnknownException();
    const QString detail = QString::fromStdString(caught.message);
    // Only the database and file-system origins get wrapped. The Program origin leaves the switch
    // and returns the message unchanged, as would any origin not named in it.
    switch (caught.origin) {
    case CaughtException::Origin::Database:
        return DatabaseFailed(detail);
    case CaughtException::Origin::FileSystem:
        return FileSystemFailed(detail);
    case CaughtException::Origin::Program:
        break;
    }
    return detail;
}

QString DatabaseFailed(const QString& detail) {
    // The English text is the detail alone, and only the Polish text adds a prefix. For example,
    // the detail "table locked" stays "table locked" in English and becomes "Błąd bazy danych:
    // table locked" in Polish.
    return pick("%1", "Błąd bazy danych: %1").arg(detail);
}

QString FileSystemFailed(const QString& detail) {
    return pick("%1", "Błąd systemu plików: %1").arg(detail);
}

QString UnknownError() {
    return pick("unknown error", "nieznany błąd");
}

QString BannerSubtitle() {
    return pick("heating devices - spare parts", "urządzenia grzewcze - części zamienne");
}

QString BannerTagline() {
    return pick("genuine parts for every VORTEL heater", "oryginalne części do każdego urządzenia VORTEL");
}

QString ContactInvitation() {
    return pick("If you have any questions please contact us:", "W razie pytań prosimy o kontakt:");
}

QString PictureMissing(const QString& file) {
    return pick("The picture \"%1\" does not exist.", "Obraz \"%1\" nie istnieje.").arg(file);
}

QString PictureUnreadable(const QString& file, const QString& reason) {
    return pick("Cannot read the picture \"%1\": %2", "Nie można odczytać obrazu \"%1\": %2")
        .arg(file, reason);
}

QString PreviewTitle() {
    return pick("Preview", "Podgląd wydruku");
}

QString PreviewPrint() {
    return pick("Print...", "Drukuj...");
}

QString PreviewClose() {
    return pick("Close", "Zamknij");
}

QString ZoomWholePage() {
    return pick("Whole page", "Cała strona");
}

QString ZoomPageWidth() {
    return pick("Page width", "Szerokość strony");
}

QString PageCount(int pages) {
    // In English, 1 is the only count that gets the singular; every other count gets "%1 pages".
    if (pages == 1)
        return pick("1 page", "1 strona");
    // Polish: 2-4, 22-24, … "strony"; every other number (5-21, 25-31, …) "stron".
    const int lastDigit = pages % 10;
    const int lastTwo = pages % 100;
    // Counts ending in 12, 13 or 14 are excluded even though their last digit is 2 to 4. For
    // example, 23 has lastDigit 3 and lastTwo 23, so it gives "23 strony", while 113 has lastTwo
    // 13 and gives "113 stron". A count of 0 or 21 falls through to "stron", and so does a
    // negative count, because % keeps the sign.
    if (lastDigit >= 2 && lastDigit <= 4 && (lastTwo < 12 || lastTwo > 14))
        return pick("%1 pages", "%1 strony").arg(pages);
    return pick("%1 pages", "%1 stron").arg(pages);
}

QString NoReportTemplate() {
    return pick("No report template is loaded.", "Nie wczytano szablonu raportu.");
}

QString ReportTooLong(int pageLimit) {
    return pick("The report would need more than %1 pages.", "Raport zająłby więcej niż %1 stron.")
        .arg(pageLimit);
}

QString TemplateNotXml(const QString& file, qint64 line, const QString& reason) {
    // The three values are filled one after another: the file name, then the line number as a
    // 64-bit integer, then the reason.
    return pick("The report template %1 is not readable XML (line %2: %3).",
                "Szablon raportu %1 nie jest poprawnym plikiem XML (wiersz %2: %3).")
        .arg(file)
        .arg(line)
        .arg(reason);
}

QString TemplateEmpty(const QString& file) {
    return pick("The report template %1 is empty.", "Szablon raportu %1 jest pusty.").arg(file);
}

QString TemplateNotLazReport(const QString& file) {
    return pick("The file %1 is no LazReport report template.",
                "Plik %1 nie jest szablonem raportu LazReport.")
        .arg(file);
}

QString TemplateMissing(const QString& file) {
    return pick("The report template %1 does not exist.", "Szablon raportu %1 nie istnieje.").arg(file);
}

QString TemplateUnreadable(const QString& file, const QString& reason) {
    return pick("The report template %1 cannot be read: %2.", "Nie można odczytać szablonu raportu %1: %2.")
        .arg(file, reason);
}

QString ReportPictureUnreadable(const QString& file) {
    return pick("Cannot read the picture %1.", "Nie można odczytać obrazu %1.").arg(file);
}

QString PictureFileMissing(const QString& file) {
    return pick("The picture file %1 does not exist.", "Plik obrazu %1 nie istnieje.").arg(file);
}

QString PictureFileNotJpeg(const QString& file, const QString& reason) {
    return pick("The picture file %1 cannot be read as JPEG: %2.",
                "Nie można odczytać pliku obrazu %1 jako JPEG: %2.")
        .arg(file, reason);
}

QString PictureFileNotWritten(const QString& file, const QString& reason) {
    return pick("The picture file %1 cannot be written: %2.", "Nie można zapisać pliku obrazu %1: %2.")
        .arg(file, reason);
}

QString PdfNotWritten(const QString& file) {
    return pick("Cannot write the PDF file %1.", "Nie można zapisać pliku PDF %1.").arg(file);
}

QString NoPrinter() {
    return pick("Printing could not start: no printer is available.",
                "Nie można rozpocząć drukowania: brak dostępnej drukarki.");
}

QString FolderNotCreated(const QString& folder) {
    return pick("Cannot create the folder %1.", "Nie można utworzyć folderu %1.").arg(folder);
}

QString DrawingNameNotAllowed(const QString& name) {
    return pick("The drawing file name \"%1\" is not allowed.",
                "Nazwa pliku schematu \"%1\" jest niedozwolona.")
        .arg(name);
}

QString PrepareReportFailed() {
    return pick("prepare report failed!", "przygotowanie raportu nie powiodło się!");
}

QString UpdateRunning() {
    return pick("Update is running!", "Trwa aktualizacja!");
}

QString PackageNotLoaded(const QString& reason) {
    return pick("Update package not loaded: %1", "Pakiet aktualizacyjny nie został wczytany: %1").arg(reason);
}

QString UpdateStopped(const QString& message) {
    return pick("Update stopped by an error: %1", "Aktualizacja przerwana przez błąd: %1").arg(message);
}

QString PackageDamaged(const QString& detail) {
    return pick("The package is damaged or is not a ZIP file (%1).",
                "Pakiet jest uszkodzony lub nie jest plikiem ZIP (%1).")
        .arg(detail);
}

QString PackageOutOfMemory() {
    return pick("The package cannot be read: out of memory.", "Nie można odczytać pakietu: brak pamięci.");
}

QString PackageRefused(const QString& why) {
    return pick("The package is refused: %1", "Pakiet odrzucony: %1").arg(why);
}

QString EntryIsHardLink(const QString& name) {
    return pick("\"%1\" is a hard link.", "\"%1\" jest dowiązaniem twardym.").arg(name);
}

QString EntryIsSymbolicLink(const QString& name) {
    return pick("\"%1\" is a symbolic link.", "\"%1\" jest dowiązaniem symbolicznym.").arg(name);
}

QString EntryIsNoFileOrFolder(const QString& name) {
    return pick("\"%1\" is neither a file nor a folder.", "\"%1\" nie jest ani plikiem, ani folderem.")
        .arg(name);
}

QString PackageTooLarge(quint64 bytes) {
    // The text begins in lower case with "its files", so it reads as a clause rather than a
    // sentence of its own. The byte count is printed without digit grouping.
    return pick("its files would take more than %1 bytes (the size bound or the free disk space).",
                "jego pliki zajęłyby więcej niż %1 bajtów (limit rozmiaru lub wolne miejsce na dysku).")
        .arg(bytes);
}

QString EntryIsFileAndFolder(const QString& name) {
    return pick("\"%1\" is both a file and a folder.", "\"%1\" jest jednocześnie plikiem i folderem.")
        .arg(name);
}

QString FileEntryWithoutName() {
    return pick("a file entry has no name.", "wpis pliku nie ma nazwy.");
}

QString EntryWithoutName() {
    return pick("an entry has no name.", "wpis nie ma nazwy.");
}

QString PathIsLink(const QString& path) {
    return pick("%1 is a link.", "%1 jest dowiązaniem.").arg(path);
}

QString EntryIsAbsolute(const QString& name) {
    return pick("\"%1\" is an absolute path.", "\"%1\" jest ścieżką bezwzględną.").arg(name);
}

QString EntryLeavesStaging(const QString& name) {
    return pick("\"%1\" leads out of the staging folder.", "\"%1\" prowadzi poza folder rozpakowania.")
        .arg(name);
}

QString MergeTableLine(int n, int total, const QString& table) {
    // The doubled backslash puts a single backslash between the two counts. For example, n 3,
    // total 12 and table czesci give "3\12 [czesci] Please wait ...".
    return pick("%1\\%2 [%3] Please wait ...", "%1\\%2 [%3] Proszę czekać ...").arg(n).arg(total).arg(table);
}

QString MergeAdded(qint64 n) {
    // The labels are padded with spaces so that the colons line up within each language: 7
    // characters before the colon in English, 10 in Polish. Changing one label means padding the
    // other four to match.
    return pick("  Add    : %1", "  Dodane    : %1").arg(n);
}

QString MergeUpdated(qint64 n) {
    return pick("  Update : %1", "  Zmienione : %1").arg(n);
}

QString MergeDeleted(qint64 n) {
    return pick("  Delete : %1", "  Usunięte  : %1").arg(n);
}

QString MergeCount(qint64 n) {
    return pick("  Count  : %1", "  Razem     : %1").arg(n);
}

QString MergeError(const QString& key, const QString& message) {
    return pick("  Error  : [%1] %2", "  Błąd      : [%1] %2").arg(key, message);
}

QString TableWithoutRowId(const QString& table) {
    return pick("Table %1 has no row id that the update can address",
                "Tabela %1 nie ma identyfikatora wiersza, którym aktualizacja mogłaby się posłużyć")
        .arg(table);
}

QString NotAWholeNumberInField(const QString& text, const QString& field) {
    return pick("\"%1\" is not a valid integer (field %2)",
                "\"%1\" nie jest poprawną liczbą całkowitą (pole %2)")
        .arg(text, field);
}

QString PriceListUnreadable(const QString& file, const QString& reason) {
    return pick("Cannot read the price list %1: %2", "Nie można odczytać cennika %1: %2").arg(file, reason);
}

QString PriceListNotOpened(const QString& file, const QString& reason) {
    return pick("Cannot open the price list %1: %2", "Nie można otworzyć cennika %1: %2").arg(file, reason);
}

QString PartsTableWithoutRowId() {
    return pick("the table czesci has no row id that the price list can address",
                "tabela czesci nie ma identyfikatora wiersza, którym cennik mógłby się posłużyć");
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
    // The width and height are filled as separate integers around a multiplication sign, which is
    // not an ASCII character and so relies on the UTF-8 decoding in pick.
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
    // Short lower-case phrase with no placeholder; it reads like the reason part of another
    // message rather than a sentence of its own.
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
    // Both sizes are whole megabytes passed in by the caller; no rounding happens here.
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
    // The percent sign after the space is literal, not a marker, because no digit follows it. For
    // example, 40, 12 and 30 give "Unpacked 40 % (12 of 30 MB)".
    return pick("Unpacked %1 % (%2 of %3 MB)", "Rozpakowano %1 % (%2 z %3 MB)")
        .arg(percent)
        .arg(doneMb)
        .arg(totalMb);
}

QString FileNotCopied(const QString& entry, const QString& reason) {
    return pick("File not copied: \"%1\": %2", "Nie skopiowano pliku \"%1\": %2").arg(entry, reason);
}

QString NotCopiedDatabaseFile() {
    // Like the next two texts, it is a lower-case clause beginning "it would" or similar, with no
    // placeholder, so it reads as the reason part of a longer message.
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

// The field captions below are single words or short phrases with no placeholders. Their English
// and Polish lengths differ a great deal, for example "Tech Data" against "Dane techniczne".
QString FieldCode() {
    return pick("Code", "Kod");
}

QString FieldDescription() {
    return pick("Description", "Nazwa");
}

QString FieldPrice() {
    return pick("Price", "Cena");
}

QString FieldProducer() {
    return pick("Producer", "Producent");
}

QString FieldTechData() {
    return pick("Tech Data", "Dane techniczne");
}

QString FieldRemarks() {
    return pick("Remarks", "Uwagi");
}

QString ColumnPosition() {
    return pick("Pos.", "Poz.");
}

QString ColumnData() {
    return pick("Data", "Dane");
}

QString ColumnValue() {
    return pick("Value", "Wartość");
}

// The two languages differ in wording here, not just in translation: the English asks to change
// the details, and the Polish asks to type them in.
QString PurchaserPlaceholder() {
    return pick("Change your personal details", "Wpisz swoje dane");
}

} // namespace texts
