#pragma once

#include "platform/ui/Services.h"

#include <QDateTime>
#include <QStringList>

#include <deque>
#include <functional>

namespace testing_support {

/// The desktop as a test sees it: messages are recorded, questions take queued answers, modal
/// windows are handed to the test, choosers return queued paths, the clock stands still.
class FakeServices final : public ui::Services {
public:
    void showMessage(const QString& text) override { messages << text; }
    void showError(const QString& text) override { errors << text; }
    void showError(const QString& text, const QString& details) override
    {
        errors << text;
        errorDetails << details;
    }
    void showWarning(const QString& text) override { warnings << text; }
    ui::Answer ask(const QString& text, ui::Buttons buttons) override;
    int runModal(QDialog& window) override;
    QString chooseOpenFile(QWidget*, const QString&, const QString&, const QString&) override { return nextPath(); }
    QString chooseSaveFile(QWidget*, const QString&, const QString&, const QString&) override { return nextPath(); }
    QString chooseFolder(QWidget*, const QString&, const QString&) override { return nextPath(); }
    bool openWithAssociatedProgram(const QString& path) override
    {
        opened << path;
        return true;
    }
    QDateTime now() override { return clock; }

    QStringList messages, errors, warnings, questions, modalWindows, opened;
    QStringList errorDetails;  // of the errors shown with details (the server's text), in order
    std::deque<ui::Answer> answers;
    std::deque<QString> paths;
    /// Runs while a question is on screen, before its answer is taken (what the operator does
    /// while the box shows).
    std::function<void(const QString&)> whileAsking;
    /// Drives a window "shown modally"; without one the window is closed with reject().
    std::function<int(QDialog&)> onModal;
    QDateTime clock{QDate(2026, 12, 13), QTime(9, 30)};

private:
    QString nextPath();
};

} // namespace testing_support
