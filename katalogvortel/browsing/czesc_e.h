#pragma once
// The part card: one part's description, code, price, technical data, remarks, producer, photo, the
// devices that use it and its notes, which the user can edit and save. It steps to the previous or
// next orderable part of the list it was opened from, hands the part to the order window and prints
// a part card. Other windows open it by name through calls::OpenPartCard ("wyp_dane" with a part
// code, then "wyp_DATASET" with the list description of their list).
#include "base/kvwindow.h"
#include "dataset.h"

#include <QImage>
#include <QString>

#include <memory>

class QStringListModel;
namespace Ui {
class czesc_e;
}

class Tczesc_e : public KvWindow {
    Q_OBJECT
    // The notes state: 0 view, any other value edit. Writing it runs SETSTATE.
    Q_PROPERTY(int editState READ editState WRITE SETSTATE)
public:
    explicit Tczesc_e(QWidget* parent = nullptr);
    ~Tczesc_e() override;

    // Loads the part with that code (offered by name as "wyp_dane").
    void wyp_dane(const QString& code);
    // Sets the step list: the list that the list description names, with its cursor on the shown
    // code (offered by name as "wyp_DATASET"). The list is read when the first step needs it.
    void wyp_DATASET(const QString& listDescription);

    // Sets the notes state: 0 view, any other value edit.
    void SETSTATE(int state);
    int editState() const { return _EDITSTATE; }

    // The code last loaded, the shown part's id (empty when the code matched no part), the list
    // description of the step list, and the picture file shown.
    const QString& RirCode() const { return RIR_CODE; }
    const QString& RirIdCzesci() const { return RIR_ID_CZESCI; }
    const QString& ListDescriptionText() const { return G_ZAP; }
    const QString& ShownPicture() const { return shownPicture_; }
    // The shown part's own photo file, whether it exists or not (what "Print" hands over).
    QString PartPhotoFile() const;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetCaptions();
    void ShowPartRow();
    void ShowDevices(const QString& code);
    void ShowPicture(const QString& file);
    void ScalePicture();
    void Step(bool forward);
    void ReadStepList();
    // Cuts text typed beyond the memo's limit from what was just typed; text that was there stays.
    void LimitMemo();

    // Handlers.
    void Button1Click(); // close
    void Button2Click(); // order
    void Button3Click(); // previous part
    void Button4Click(); // next part
    void Button5Click(); // print
    void Button6Click(); // edit notes
    void Button7Click(); // save notes
    void Button8Click(); // cancel notes

    std::unique_ptr<Ui::czesc_e> ui;
    QStringListModel* devices_ = nullptr;

    QString RIR_CODE;
    QString RIR_ID_CZESCI;
    QString G_ZAP;
    int _EDITSTATE = 0;
    QString shownPicture_;
    QImage picture_;
    // While the memo shows stored notes, which keep their whole length.
    bool loadingNotes_ = false;
    // The notes as read from the database, and whether the user changed the memo since.
    QString storedNotes_;
    bool notesEdited_ = false;
    // The code the step list's cursor starts on, and whether the list has been read since it was set.
    QString stepListCode_;
    bool stepListRead_ = true;
    // Where the text typed last begins and ends (-1: nothing typed since the last cut).
    int memoInsertBegin_ = 0;
    int memoInsertEnd_ = -1;

    Dataset Sqlite3Dataset1{"Sqlite3Dataset1"};
    Dataset OparteDataset{"OparteDataset"};
    Dataset sterDataset{"sterDataset"};
    Dataset SqliteUpdateDataset2{"SqliteUpdateDataset2"};
};

extern Tczesc_e* czesc_e;

// Most characters the notes memo takes from typing.
inline constexpr int NotesMaxLength = 160;
