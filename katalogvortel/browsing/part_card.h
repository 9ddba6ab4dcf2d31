#pragma once
// What the part card does without a window: its statements, the notes as stored and as shown, the
// walk through the caller's list to the previous or next orderable part, and the photo to show.
#include "dataset.h"

#include <QString>

class QTextDocument;

#include <functional>
#include <string>

namespace part_card {

// The part of that code with its producer's name as cprod (a part without a producer row gives no
// row); the code is bound as text.
extern const char* const PartStatement;
// The devices that use a part, with every column of urzadzenia; the part id is bound as a number.
extern const char* const DevicesStatement;
// Writes the notes to every part whose code matches the escaped code under LIKE.
extern const char* const NotesUpdateStatement;

// The code as a LIKE pattern that matches only itself apart from the case of ASCII letters: "%", "_"
// and the escape character "\" are escaped with "\".
std::string LikeExact(const std::string& code);

// The notes text to store from the memo's text: every line of the memo followed by one carriage
// return, the last line included (a memo ending in a line break has an empty last line), no line
// feeds; an empty memo gives the empty text.
QString NotesForStorage(const QString& memoText);
// The memo's text with every character it holds (QTextDocument::toPlainText would turn no-break
// spaces into spaces and line separators into line breaks); its lines are joined by "\n".
QString MemoText(const QTextDocument& memo);
// The memo's text for stored notes: carriage returns, line feeds and both together all break lines,
// and the break that ends the last line starts no further one, so that storing the shown text gives
// back the stored notes.
QString NotesForDisplay(const QString& stored);

// Runs the notes update on `dataset`'s database: `notes` to every part whose code equals `code` apart
// from the case of ASCII letters. Throws DbError when the update fails.
void SaveNotes(Dataset& dataset, const QString& code, const QString& notes);

// The row that a step lands on in a list of `count` rows whose codes `codeAt` gives: from `start`, one
// row back (`forward` false) or forward at a time, wrapping from the first row to the last and back,
// passing over the placeholder codes "N/A" and "S/R"; each row is visited at most once, and the walk
// ends on `start` itself when it comes back to it and its code is orderable. -1 when no row of the list
// is orderable (or the list is empty).
int StepRow(int count, int start, bool forward, const std::function<QString(int)>& codeAt);

// The part's own photo: `programFolder` + "cphoto" + separator + `photo` (handed to the print dialog
// whether the file exists or not). A photo name that would leave cphoto/ gives the folder itself.
QString PhotoPath(const QString& programFolder, const QString& photo);
// The picture the card shows: the part's photo when a file of that name exists, else the program's
// "graf/no photo.jpg". An empty photo names the folder itself, which counts as missing.
QString PhotoToShow(const QString& programFolder, const QString& photo);

} // namespace part_card
