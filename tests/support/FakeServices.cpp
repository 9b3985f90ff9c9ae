/*
 * Each question and each chooser call takes the next queued answer or path, and each modal window
 * goes to the test's handler or is rejected.
 */
#include "tests/support/FakeServices.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace testing_support {

ui::Answer FakeServices::ask(const QString& text, ui::Buttons)
{
    questions << text;
    if (whileAsking)
        whileAsking(text);
    // Running out of answers fails the test but still returns Cancel, so the code under test goes
    // on.
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return ui::Answer::Cancel;
    }
    const ui::Answer a = answers.front();
    answers.pop_front();
    return a;
}

int FakeServices::runModal(QDialog& window)
{
    modalWindows << window.objectName();
    if (onModal)
        return onModal(window);
    return QDialog::Rejected;
}

QString FakeServices::nextPath()
{
    if (paths.empty())
        return {};
    const QString p = paths.front();
    paths.pop_front();
    return p;
}

} // namespace testing_support
