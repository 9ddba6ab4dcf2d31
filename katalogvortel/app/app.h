#pragma once
// Start-up of the catalogue: the application object and the program's nine windows.
#include <QApplication>

// The catalogue's application object: an exception that escapes an event handler is shown in the
// exception report instead of ending the program.
class KvApplication : public QApplication {
public:
    KvApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Installs Qt's own translation (its dialogs' buttons and captions) for the language `jezyk`
// selects: Polish for 0, none otherwise. False when the Polish translation is not installed.
bool InstallQtTranslation(QCoreApplication& app, int jezyk);

// Creates the nine windows once, in their fixed order; only the main window is shown by the caller.
void CreateWindows();
// Destroys them again (tests start every case from fresh windows).
void DestroyWindows();
