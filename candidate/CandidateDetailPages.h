#pragma once

#include "core/AppContext.h"

#include <QObject>
#include <QVariant>

#include <functional>

class QAction;
class CandidateWindow;
class RecordWindow;
namespace db {
class DataSet;
class Table;
} // namespace db
namespace ui {
class DataSource;
class DBMemo;
class DetailPage;
} // namespace ui

/// The five pages of a candidate's sub-records in the candidate window: schooling, past jobs,
/// desired functions, tests and interviews, selection processes. Each lists the candidate's
/// rows and adds, edits and deletes them through its dialog; a delete is committed at once.
/// With no stored candidate (none loaded, or one not saved yet) the actions do nothing.
class CandidateDetailPages final : public QObject {
    Q_OBJECT
public:
    /// Builds the pages into the window's tab pages 2 to 6 and adds their actions to it; called
    /// before the window opens its detail tables.
    CandidateDetailPages(CandidateWindow& window, AppContext context);

    ui::DetailPage* page(int index) const;  // 2 ... 6

    void addSchooling();
    void editSchooling();
    void deleteSchooling();
    void addEmployment();
    void editEmployment();
    void deleteEmployment();
    void addDesiredFunction();
    void editDesiredFunction();
    void deleteDesiredFunction();
    void addEvaluation();
    void editEvaluation();
    void deleteEvaluation();
    void addSelectionProcess();
    void editSelectionProcess();
    void deleteSelectionProcess();
    void mergeTestTemplate();

private:
    void addLookupFields();
    void buildPages();
    QAction* newAction(const char* name, const char* category, const char* hint, void (CandidateDetailPages::*handler)());
    /// The key of the loaded candidate when it is stored; null otherwise.
    QVariant storedCandidate() const;
    /// Re-reads a page's table and returns to the row of that key (it may have moved).
    void refreshAt(db::Table& table, const QStringList& keyFields, const QVariantList& key);
    void deleteCurrentRow(db::Table& table);
    void reopenSelectionProcesses();
    /// Runs a handler inside the window's error guard.
    void guarded(const std::function<void()>& handler);

    CandidateWindow& m_window;
    AppContext m_context;
    ui::DetailPage* m_pages[5] = {};
    ui::DBMemo* m_evaluationMemo = nullptr;
};
