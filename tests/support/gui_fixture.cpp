/*
 * Each GUI test installs a message-box responder that records every box and answers it, then
 * creates the windows. Plain messages always get true and leave the queue alone; other boxes take
 * the oldest queued answer, or true when none is queued.
 */
#include "gui_fixture.h"

#include <QTextDocument>

void GuiTest::SetUp() {
    msg::SetResponder([this](const msg::Box& box) {
        boxes_.push_back(box);
        if (box.kind == msg::Kind::Message)
            return true;
        if (answers_.empty())
            return true;
        bool answer = answers_.front();
        answers_.pop_front();
        return answer;
    });
    CreateWindows();
}

void GuiTest::TearDown() {
    // The windows are destroyed while the responder still records, so any box they show while
    // closing is still answered.
    DestroyWindows();
    msg::SetResponder(nullptr);
}

std::vector<QString> GuiTest::BoxTexts() const {
    std::vector<QString> texts;
    for (const auto& b : boxes_)
        texts.push_back(b.text);
    return texts;
}

QString ShownText(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}
