#pragma once
// The report preview: a modal window showing the prepared pages one under the other, with zoom,
// print and close only. Showing it and printing directly go through two replaceable functions, so
// that tests (and the render-report tool) can take the prepared report instead of a user.
#include "report/report_engine.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

class TReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit TReportPreview(const PreparedReport& report, QWidget* parent = nullptr);

    // Zoom: a factor of the paper's real size on the screen, or 0 for the whole page, -1 for the page
    // width.
    void SetZoom(double zoom);
    double Zoom() const { return zoom_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ZoomBoxChanged(int index);
    void PrintButtonClick();
    void Relayout();

    PreparedReport report_;
    double zoom_ = -1;
    QComboBox* zoomBox_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* pagesWidget_ = nullptr;
};

// Shows a prepared report; returns when it has been closed. Default: the modal TReportPreview.
using ReportPreviewer = std::function<void(const PreparedReport&)>;
// Prints a prepared report without a dialog, every page once. Default: the system's default printer.
using ReportDirectPrinter = std::function<void(const PreparedReport&)>;

void SetReportPreviewer(ReportPreviewer previewer); // nullptr restores the default
void SetReportDirectPrinter(ReportDirectPrinter printer);
void ShowReportPreview(const PreparedReport& report);
void PrintReportDirect(const PreparedReport& report);
