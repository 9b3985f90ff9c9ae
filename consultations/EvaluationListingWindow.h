#pragma once

#include "core/AppContext.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DataSetModel.h"
#include "search/CandidateOpeners.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace ui {
class DataSource;
}
namespace Ui {
class EvaluationListingWindow;
}

/// What the test and interview consultation and the CV clean-up share: a period, an evaluation
/// type, an evaluation result and a sort order select candidate evaluations into a listing with
/// the type and result shown by their labels; from it the operator opens a candidate and prints.
class EvaluationListingWindow : public QDialog {
    Q_OBJECT
public:
    ~EvaluationListingWindow() override;

    // What the windows do.
    void runConsultation();
    void openSelectedCandidate();
    virtual void printResult() = 0;
    void discardResult();

    /// The conditions from the criteria as they stand (empty: none); nothing when a date typed
    /// is no real date.
    std::optional<QString> buildWhere() const;
    /// The listing's statement; nothing when a date typed is no real date.
    std::optional<QString> buildStatement() const;

    // For those who watch the window (and tests).
    db::DataSet& result() { return m_result; }
    Ui::EvaluationListingWindow& form() { return *m_ui; }
    QString statusText() const;

protected:
    /// `formKey` is the derived window's object name: its section in the language files.
    EvaluationListingWindow(AppContext context, CandidateOpeners openers, const QString& formKey, QWidget* parent);
    /// The statement's lines up to its conditions.
    virtual QString baseStatement() const = 0;
    virtual QList<ui::DataSetModel::Column> gridColumns() const = 0;
    QString constant(const char* name) const;
    /// The ordinary tool buttons wired and the window translated; the derived window calls it
    /// from its constructor, when its own buttons are set.
    void finishSetup();

    AppContext m_context;
    CandidateOpeners m_openers;
    std::unique_ptr<Ui::EvaluationListingWindow> m_ui;
    db::DataSet m_result;
    ui::DataSource* m_resultSource;

private:
    void showStatus();
};
