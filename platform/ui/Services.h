#pragma once

#include "platform/services/MessageService.h"

#include <QDateTime>
#include <QString>

class QDialog;
class QWidget;

namespace ui {

/// Buttons of a question, and the answer given.
enum class Answer { Yes, No, Cancel, Ok };
/// YesNoNoDefault: a question whose Yes cannot be undone; Enter answers No.
enum class Buttons { YesNo, YesNoCancel, OkCancel, YesNoNoDefault };

/// Everything a window asks of the desktop that a test must answer or observe: message boxes
/// and questions, modal runs of windows, file and folder choosers, opening a file with the
/// program associated with its type, and the clock. Windows receive it; tests replace it.
class Services : public MessageService {
public:
    /// Information with an OK button.
    void showMessage(const QString& text) override = 0;
    /// An error box with an OK button.
    virtual void showError(const QString& text) = 0;
    /// The same, with the technical text behind it (the database server's own words) under
    /// "Details", for support; no details: the plain box.
    virtual void showError(const QString& text, const QString& details)
    {
        (void)details;
        showError(text);
    }
    virtual void showWarning(const QString& text) = 0;
    /// A confirmation question.
    virtual Answer ask(const QString& text, Buttons buttons) = 0;

    /// Shows a window modally and returns its result code.
    virtual int runModal(QDialog& window) = 0;

    /// Empty text when the operator cancels.
    virtual QString chooseOpenFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QString chooseSaveFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) = 0;
    virtual QString chooseFolder(QWidget* parent, const QString& title, const QString& folder) = 0;
    /// Opens a file with the program the desktop associates with its type; false when it cannot.
    virtual bool openWithAssociatedProgram(const QString& path) = 0;

    virtual QDateTime now() = 0;
};

} // namespace ui
