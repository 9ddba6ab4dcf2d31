// Ending the program while an update runs: the main window closes, the event loop ends, the worker
// stops at its next batch boundary with that batch committed, and loading the package again
// completes the merge. A program of its own, since it runs the application's event loop to its end.
#include "program_folder.h"

#include "app/app.h"
#include "app/nag_form.h"
#include "base/kvwindow.h"
#include "base/messages.h"
#include "base/parametry.h"
#include "update/rir_form.h"
#include "update/update_pass.h"
#include "update_package.h"

#include <QApplication>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

std::string Scalar(Database& db, const std::string& sql) {
    Statement st(db, sql);
    return st.step() ? st.columnText(0) : std::string();
}

TEST(UpdateAtShutdown, ClosingTheMainWindowStopsTheWorkerAtABatchBoundary) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    const std::string zip = demo::writeLargeUpdate(folder, {80000, 1000});
    InitParametry();
    KATALOGPROGRAMU = QString::fromStdString(folder);
    BAZA_KAT = KATALOGPROGRAMU;
    msg::SetResponder([](const msg::Box&) { return true; });
    CreateWindows();
    nag_form->show();
    rir_form->SetFileChooser([&zip](QFileDialog&, QString& path) {
        path = QString::fromStdString(zip);
        return true;
    });
    rir_form->show();
    auto* log = rir_form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));

    // Load, then close the main window once the parts table is under way.
    QTimer::singleShot(0, [] { rir_form->findChild<QPushButton*>(QStringLiteral("Button3"))->click(); });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (log->toPlainText().contains(QStringLiteral("[czesci]")))
            nag_form->close();
    });
    poll.start(5);
    const int code = QApplication::exec();
    poll.stop();
    EXPECT_EQ(code, 0);

    // exec() has returned: the worker has ended, and the merge has not finished.
    EXPECT_FALSE(rir_form->UpdateRunning());
    EXPECT_FALSE(log->toPlainText().contains(QStringLiteral("OK! ")));
    Database db(folder + "baza11.db");
    EXPECT_EQ(Scalar(db, "pragma integrity_check"), "ok");
    const std::string partial = Scalar(db, "select count(*) from czesci");

    // Loading the package again completes the work.
    std::vector<std::string> lines;
    const update::PassSite site{folder, folder + "baza11.db", "baza11.db", "Please wait"};
    ASSERT_EQ(update::RunUpdatePass(zip, site, [&lines](const std::string& l) { lines.push_back(l); }),
              update::PassEnd::Finished);
    EXPECT_EQ(lines.back(), "OK! ");
    EXPECT_NE(Scalar(db, "select count(*) from czesci"), partial);
    EXPECT_EQ(Scalar(db, "select count(*) from czesci where klucz like 'czesci:gone-%'"), "0");

    DestroyWindows();
    msg::SetResponder(nullptr);
}

} // namespace
