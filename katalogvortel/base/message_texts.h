#pragma once
// The catalogue's own texts that the text table has no slot for, in the build's language (JEZYK 0
// Polish, any other English). Every user-facing text of the catalogue comes from the text table or
// from here.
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

} // namespace texts
