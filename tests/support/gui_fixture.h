#pragma once
// Base of the GUI tests: a fresh program folder with an empty catalogue database, the nine windows
// created as at start-up, and every message box answered by the test instead of a user.
#include "app/app.h"
#include "base/messages.h"
#include "program_folder.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

// The text that a tool tip or a label shows for `text`: markup rendered as Qt renders it when it
// takes the text for rich text, else the text as it stands.
QString ShownText(const QString& text);

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Answers for the coming OK/Cancel questions and exception reports, in order; when none is
    // queued a question is answered OK.
    void QueueAnswer(bool ok) { answers_.push_back(ok); }
    // Boxes shown so far.
    const std::vector<msg::Box>& Boxes() const { return boxes_; }
    void ClearBoxes() { boxes_.clear(); }
    // Texts of the boxes shown so far.
    std::vector<QString> BoxTexts() const;

    TestProgramFolder folder;

private:
    std::vector<msg::Box> boxes_;
    std::deque<bool> answers_;
};
