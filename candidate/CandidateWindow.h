#pragma once

#include "maintenance/RecordWindow.h"
#include "platform/db/MemTable.h"
#include "platform/db/Table.h"

#include <QDateTime>

#include <memory>
#include <optional>

class CandidateDetailPages;
class QLabel;
class QTabWidget;
class QToolButton;
namespace Ui {
class CandidateWindow;
}
namespace ui {
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class PictureBox;
} // namespace ui

/// Cadastro de Candidatos: one candidate at a time, its personal data on the first two pages
/// and its sub-records (schooling, employment, functions wanted, evaluations, selection
/// processes) on the five pages after them.
///
/// Other windows show a candidate with SetCandidateKey, OpenCandidate and a modal run; the main
/// window opens it with no candidate loaded.
class CandidateWindow final : public RecordWindow {
    Q_OBJECT
public:
    explicit CandidateWindow(AppContext context, QWidget* parent = nullptr);
    ~CandidateWindow() override;

    /// Drops the loaded candidate (pending changes of its row included) and names the one the
    /// next OpenCandidate loads.
    void SetCandidateKey(int key);
    /// Opens the candidate and its detail tables; what is open already stays as it is.
    void OpenCandidate();

    bool hasPendingEdit() const override;
    void saveRecord() override;
    void discardRecord() override;

    void addNewRecord() override;
    void saveChanges() override;
    void cancelChanges() override;
    void findRecord() override;

    void searchDuplicates();
    void printRecordCard();  // Ctrl+F9
    void mergeDocument();    // Imprimir
    void showPersonData();   // Dados do titular, Ctrl+Shift+D
    /// Reads a candidate's rows again after his data was erased (gone, or anonymised).
    void showCandidateAgain(int key);
    void choosePhoto();
    void chooseCvFile();
    void viewCv();           // Visualizar
    void editExtraFields();  // Inform.Adicionais
    /// Refills one of the window's list combo boxes from its auxiliary table.
    void LoadList(const QString& table, const QString& column);

    QTabWidget* pageControl() const { return m_pages; }
    /// Tells who changed the candidate shown (any of his records) last, and when.
    void showLastChange();
    /// Pages 2 to 6: the candidate's sub-records and their actions.
    CandidateDetailPages* detailPages() const { return m_detailPages; }
    /// A control of the window's design by its name.
    template <typename T>
    T* control(const char* name) const { return findChild<T*>(QString::fromLatin1(name)); }

    // The detail datasets the pages show; the four tables follow the candidate.
    db::Table m_schooling, m_employment, m_desiredFunctions, m_evaluations;
    db::DataSet m_preTests, m_functions, m_courses, m_selectionProcesses, m_paymentForms;
    db::MemTable m_leavingReasons, m_grades, m_schoolingStatuses, m_evaluationTypes, m_evaluationResults;
    ui::DataSource *m_schoolingSource, *m_employmentSource, *m_desiredFunctionsSource, *m_evaluationsSource, *m_preTestsSource,
        *m_selectionProcessesSource, *m_paymentFormsSource;

protected:
    void firstShown() override;
    void windowClosed() override;
    void updateOwnActions() override;
    QString changedMeanwhileText() const override;
    QString deletedMeanwhileText() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpStatements();
    void setUpDetailDataSets();
    void setUpControls();
    void setUpToolBar();
    void BuildCodeLists();
    void openLookups();

    /// Asks whether to keep pending changes before another candidate replaces this one; false
    /// when the operator cancels or the save failed.
    bool settlePendingChanges();
    /// Saves a pending record as a page change does; false (after the error box) when it failed.
    bool saveBeforeLeaving();
    void searchCandidate(const QString& filterField);
    void saveOnPageChange(int page);
    void checkCpf();
    void openList(const char* caption, const char* table, const char* key, const char* text);
    void lowerCaseCompetences();
    void createExtraFieldRows();
    void candidateChanged();
    bool hasCandidate() const;
    bool isPortuguese() const;
    QString iniPath() const;

    std::unique_ptr<Ui::CandidateWindow> m_ui;
    QTabWidget* m_pages = nullptr;
    CandidateDetailPages* m_detailPages = nullptr;
    ui::DBEdit *m_codeEdit = nullptr, *m_nameEdit = nullptr, *m_cityEdit = nullptr, *m_cpfEdit = nullptr, *m_cvFileEdit = nullptr;
    ui::DBComboBox *m_districtCombo = nullptr, *m_referrerCombo = nullptr, *m_wantedAreaCombo = nullptr, *m_colourCombo = nullptr;
    ui::DBLookupComboBox* m_paymentFormCombo = nullptr;
    ui::PictureBox* m_photo = nullptr;
    QAction* m_duplicatesAction = nullptr;
    QAction* m_printCardAction = nullptr;
    QAction* m_personDataAction = nullptr;
    QToolButton* m_mergeButton = nullptr;
    QLabel* m_lastChangeLabel = nullptr;
    QVariant m_changesShownFor;  // the candidate whose last change is shown
    QToolButton* m_duplicatesButton = nullptr;
    QToolButton* m_personDataButton = nullptr;
    int m_pageShown = 0;
    QVariant m_selectionCandidate;  // whose selection processes m_selectionProcesses holds
    bool m_checksCpf = true;
    bool m_changingPage = false;
};
