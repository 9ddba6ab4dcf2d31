#pragma once
// A memo for a few short lines (the order window's purchaser and remarks memos): it holds at most
// MaxLength characters, and Enter starts no line beyond MaxLines displayed lines (wrapped lines
// count). A typed character that would pass the length limit is dropped; text inserted otherwise
// (pasted, dropped, composed, set) loses only its own excess, the text that was already there
// stays. Text given to SetTextWhole (a file's content) is kept whole even beyond the limit; the
// memo then takes nothing further until it is shorter again.
#include <QPlainTextEdit>

class LimitedMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int MaxLength = 160;
    static constexpr int MaxLines = 4;

    explicit LimitedMemo(QWidget* parent = nullptr);

    void SetTextWhole(const QString& text);
    // Lines as displayed (see MemoDisplayLines).
    int DisplayedLineCount() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int Length() const;
    // Cuts what was inserted since the last change beyond the length limit.
    void LimitInsertedText();

    int length_ = 0;       // length at the last change
    int insertedEnd_ = -1; // where the text inserted since then ends; -1: none
    bool takingWhole_ = false;
};
