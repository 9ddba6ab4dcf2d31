#pragma once
// The report templates of the sample installation, written into reps/ in LazReport's XML format:
// "SchematTab.lrf" (a device's parts list), "Czesci.lrf" (a part card) and "SchematPicture.lrf"
// (one exploded-view drawing). They carry the objects the catalogue fills by name and read the
// rows of the report datasets frDBDataSet1 and frDBDataSet2.
#include <string>

namespace demo {

// Writes the three templates into dir/reps (created when missing); returns how many were written.
// Needs a QGuiApplication (the logo is drawn with text).
int writeReportTemplates(const std::string& dir);

} // namespace demo
