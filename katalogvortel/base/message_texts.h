#pragma once
// The catalogue's own texts that the text table has no slot for, in the build's language (JEZYK 0
// Polish, any other English). Every user-facing text of the catalogue comes from the text table or
// from here.
#include "caught_exception.h"

#include <QString>

namespace texts {

// The mail program could not take the order e-mail; the order stays open.
QString MailProgramNotOpened();
// The order went to the mail program or the printer, but its archive row could not be made final
// (%1: the database's reason); the order stays open.
QString MailSentButNotArchived();
QString PrintedButNotArchived();
// The archive row could not be written (the database's reason), so nothing was sent or printed.
QString OrderNotArchivedNothingSent(const QString& reason);
// The order was not printed (the printer's or the file's failure); the order stays open.
QString OrderNotPrinted(const QString& reason);
// The output file of a print could not be written (`reason` the system's).
QString PrintFileNotWritten(const QString& path, const QString& reason);
// The mail program that was still starting failed after all: the order is open again, or (it has
// moved on meanwhile) it stays in the archive unsent.
QString MailNotHandedOverOrderOpenAgain();
QString MailNotHandedOverOrderArchived(const QString& number);
// The order's e-mail would be longer than the system lets a program be given.
QString OrderTooLargeForMail();
// No next order id: the highest sent order's id is the largest whole number.
QString NoNextOrderId(const QString& highest);
// The purchaser file is no regular file, or is larger than `limit` (as "1 MiB").
QString PurchaserFileNotRegular(const QString& path);
QString PurchaserFileTooLarge(const QString& path, const QString& limit);
// The quantity box holds no whole number.
QString InvalidWholeNumber(const QString& text);
// The printer refused a step of printing the order.
QString PrinterCannotStartDocument();
QString PrinterCannotStartPage();
QString PrinterCannotFinishDocument();
// The purchaser file could not be read, created or written; `reason` is the system's.
QString CannotOpenFile(const QString& path, const QString& reason);
QString CannotCreateFile(const QString& path, const QString& reason);
QString CannotWriteFile(const QString& path, const QString& reason);
// The exception report's text for an exception that carries no message of its own.
QString UnknownException();
// A call by name found no such operation on the window: "nie ma" in every language.
QString NoSuchOperation();
// A price box of the parts search holds no number; a producer's id is no whole number.
QString InvalidPrice(const QString& text);
QString InvalidProducerId(const QString& text);
// Printing: a report template whose elements nest deeper than `levels`; a picture larger than the
// printable bound (its size in pixels); a picture inside a template that cannot be decoded and
// prints as an empty box (the object's name).
QString ReportTemplateTooDeep(const QString& file, int levels);
QString PictureTooLarge(const QString& file, int width, int height);
QString TemplatePictureUnreadable(const QString& object);

// ---- the catalogue update ----
// The reason a file could not be written when the disk is full.
QString DiskFull();
// A package entry that could not be written while unpacking (`reason`: DiskFull() or the system's).
QString EntryNotWritten(const QString& entry, const QString& reason);
// A package entry whose data is longer than the size it declares.
QString EntryLargerThanDeclared(const QString& entry);
// An entry name holding a zero byte, or marked as UTF-8 but not UTF-8 (`shown`: the name with such
// bytes written as \xNN).
QString EntryNameHasZeroByte(const QString& shown);
QString EntryNameNotUtf8(const QString& shown);
// The package and the copy of its files need more than the free disk space (in MB).
QString NotEnoughDiskSpace(quint64 neededMb, quint64 freeMb);
// The staging folder of the program folder is a link; nothing is unpacked through it.
QString StagingFolderIsLink(const QString& folder);
// Unpacking a large package: the step, then the progress.
QString UnpackingPackage(quint64 totalMb);
QString UnpackProgress(int percent, quint64 doneMb, quint64 totalMb);
// A file of the package's `files/` tree that was not copied over the program folder, and why.
QString FileNotCopied(const QString& entry, const QString& reason);
QString NotCopiedDatabaseFile();
QString NotCopiedProgramFile();
QString NotCopiedIntoStagingFolder();

// --- Failures of the database and the file system: the system's own detail after what failed.
// The text that reports what escaped some work: the message, with the words of DatabaseFailed or
// FileSystemFailed before the system's detail; UnknownException when there is no message.
QString CaughtText(const CaughtException& caught);
// A statement or the database file failed; `detail` is SQLite's (or the dataset's) message.
QString DatabaseFailed(const QString& detail);
// A file or folder could not be read, written or copied; `detail` is the file system's message.
QString FileSystemFailed(const QString& detail);
// An error of unknown kind; what the worker logs when the exception carries no message.
QString UnknownError();

// --- Main window and Info window.
// The two lines of the main window's banner.
QString BannerSubtitle();
QString BannerTagline();
// The Info window's invitation above the e-mail link.
QString ContactInvitation();

// --- Pictures of the browsing windows.
QString PictureMissing(const QString& file);
QString PictureUnreadable(const QString& file, const QString& reason);

// --- Reports: the preview, the templates, the pictures and the printer.
QString PreviewTitle();
QString PreviewPrint();
QString PreviewClose();
QString ZoomWholePage();
QString ZoomPageWidth();
// "1 page", "3 pages": the number of pages under the preview's buttons.
QString PageCount(int pages);
QString NoReportTemplate();
QString ReportTooLong(int pageLimit);
QString TemplateNotXml(const QString& file, qint64 line, const QString& reason);
QString TemplateEmpty(const QString& file);
QString TemplateNotLazReport(const QString& file);
QString TemplateMissing(const QString& file);
QString TemplateUnreadable(const QString& file, const QString& reason);
QString ReportPictureUnreadable(const QString& file);
QString PictureFileMissing(const QString& file);
QString PictureFileNotJpeg(const QString& file, const QString& reason);
QString PictureFileNotWritten(const QString& file, const QString& reason);
QString PdfNotWritten(const QString& file);
QString NoPrinter();
QString FolderNotCreated(const QString& folder);
QString DrawingNameNotAllowed(const QString& name);
// The print run's own failure: "prepare report failed!".
QString PrepareReportFailed();

// --- The catalogue update.
// The update window refuses to close during a run: "Update is running!".
QString UpdateRunning();
// The log line of a package that is not taken; `reason` is one of the refusals below.
QString PackageNotLoaded(const QString& reason);
// The worker's log line when the update ends with an error.
QString UpdateStopped(const QString& message);
QString PackageDamaged(const QString& detail);
QString PackageOutOfMemory();
QString PackageRefused(const QString& why); // "The package is refused: " + why
QString EntryIsHardLink(const QString& name);
QString EntryIsSymbolicLink(const QString& name);
QString EntryIsNoFileOrFolder(const QString& name);
QString PackageTooLarge(quint64 bytes);
QString EntryIsFileAndFolder(const QString& name);
QString FileEntryWithoutName();
QString EntryWithoutName();
QString PathIsLink(const QString& path);
QString EntryIsAbsolute(const QString& name);
QString EntryLeavesStaging(const QString& name);
// The merge's log lines.
QString MergeTableLine(int n, int total, const QString& table);
QString MergeAdded(qint64 n);
QString MergeUpdated(qint64 n);
QString MergeDeleted(qint64 n);
QString MergeCount(qint64 n);
QString MergeError(const QString& key, const QString& message);
QString TableWithoutRowId(const QString& table);
QString NotAWholeNumberInField(const QString& text, const QString& field);
// The price list.
QString PriceListUnreadable(const QString& file, const QString& reason);
QString PriceListNotOpened(const QString& file, const QString& reason);
QString PartsTableWithoutRowId();

// --- Captions that the layouts give and no text table slot holds: field names of a part, the
// columns of the description lists, the purchaser box's first text.
QString FieldCode();
QString FieldDescription();
QString FieldPrice();
QString FieldProducer();
QString FieldTechData();
QString FieldRemarks();
QString ColumnPosition();
QString ColumnData();
QString ColumnValue();
QString PurchaserPlaceholder();

} // namespace texts
