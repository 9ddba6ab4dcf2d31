#pragma once
// The parts search window: finds parts by code, by description and by producer and lists them by
// code; from the chosen row it opens the device window filtered to the devices that use the part, the
// part card, or hands the part to the order window. Every showing runs the search again with what the
// boxes hold.
#include "base/kvwindow.h"
#include "dataset.h"

#include <QString>

#include <memory>
#include <vector>

class ColumnFiller;
class QLabel;
class QLineEdit;
class ResultListModel;
class QItemSelection;
namespace Ui {
class czesci_view;
}

class Tczesci_view : public KvWindow {
    Q_OBJECT
public:
    explicit Tczesci_view(QWidget* parent = nullptr);
    ~Tczesci_view() override;

    // The code of the list row whose selection changed last (empty until a row is selected).
    const QString& RirCode() const { return RIR_CODE; }
    // The list description of the list shown, as the part card receives it.
    const QString& ListDescriptionText() const { return G_ZAP; }

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A producer of the combo, entry i for item i.
    struct Producer {
        QString ID_PRODUCENCI; // id_producenci, at most 30 characters
        QString DESCRIPTION;   // description, cut to 30 characters
    };

    void SetCaptions();
    void WYP_COMBO();
    void WYP_LISTE();
    // The id of the producer that the combo's text chooses; empty when it chooses none.
    QString ChosenProducerId() const;
    bool ResultIsEmpty() const;

    // Handlers.
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void CheckBox1Change();
    void ListView1SelectItem(int row);
    void ListView1SelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void ListView1DblClick();
    // Key handlers: `key` may be changed; a null key is refused.
    void Edit1KeyPress(QChar& key);
    void Edit2KeyPress(QChar& key);
    void Edit3KeyPress(QChar& key);
    void Edit4KeyPress(QChar& key);
    void PriceKeyPress(QLineEdit* box, QChar& key);

    std::unique_ptr<Ui::czesci_view> ui;
    QLabel* statusPanels_[2] = {nullptr, nullptr};
    ColumnFiller* listFiller_ = nullptr;

    std::vector<Producer> APRODUCENCI;
    QString RIR_CODE;
    QString G_ZAP;

    // The search runs on the dataset that is not shown; once it has read its rows the list shows it
    // and the other one is closed.
    Dataset searchDatasets_[2] = {Dataset("Sqlite3Dataset1"), Dataset("Sqlite3Dataset1")};
    int shownDataset_ = 0;
    Dataset Sqlite3Dataset2{"Sqlite3Dataset2"};
    // Declared after the datasets it shows, so that it goes first.
    std::unique_ptr<ResultListModel> listModel_;
};

extern Tczesci_view* czesci_view;

// The search's statement on the producers, as laid out.
inline constexpr const char* ProducersStatement = "select * from producenci order by id_producenci";
