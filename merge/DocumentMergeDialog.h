#pragma once

#include "core/AppContext.h"
#include "platform/db/DataSet.h"
#include "platform/rtf/RtfMerge.h"

#include <QDialog>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
namespace Ui {
class DocumentMergeDialog;
}
namespace ui {
class DataSource;
class DBGrid;
class FormPlacement;
} // namespace ui

/// The document merge: fills an RTF template with the data of the candidates of a caller's
/// dataset (A) and their details (B to I), writes one document into a folder and opens it.
///
/// A caller sets the dataset of `candidatesSource()`, may put its own grid in place of
/// `candidateGrid` (its selected rows are the candidates merged; with none selected, the current
/// row), may switch the form storage off for one opening, and shows the dialog modally.
class DocumentMergeDialog final : public QDialog {
    Q_OBJECT
public:
    explicit DocumentMergeDialog(AppContext context, QWidget* parent = nullptr);
    ~DocumentMergeDialog() override;

    ui::DataSource* candidatesSource() const { return m_candidatesSource; }
    ui::DBGrid* candidateGrid() const { return m_candidateGrid; }
    /// The grid whose selected rows are merged, in place of the dialog's own.
    void setCandidateGrid(ui::DBGrid* grid) { m_candidateGrid = grid; }
    QLabel* lbArqModelo() const;
    QLineEdit* fneArqModelo() const;
    QLineEdit* deGravarArq() const;
    /// Off: neither the place nor the two paths are restored or kept this time.
    void setFormStorageActive(bool on);
    rtf::RtfMerge& scanner() { return m_scanner; }
    /// A merge is running: the buttons are disabled and the dialog does not close.
    bool isMerging() const { return m_merging; }

    // Datasets B to I, on the data module's connection and default transaction.
    db::DataSet personalData, jobs, schooling, courses, desiredFunctions,
        selectionProcesses, evaluations, dynamicInfo;

    void viewTemplate();    // Visualizar Modelo
    void mergeCandidates(); // Mesclar Dados
    void closeWindow();     // Fechar
    /// Opens B to I for one candidate; a key of 0 or below leaves them closed.
    void openCandidateDetails(int key);

    /// The nine datasets in the order the template names them A to I.
    QList<db::DataSet*> mergeDataSets();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void attachDetails();
    void releaseDetails();
    void restrictToSelection(rtf::ScanBlock& block);
    void loadRowDetails(rtf::ScanBlock& block);
    void finishRows(rtf::ScanBlock& block);
    QList<db::DataSet*> details();
    void closeDetails();
    /// The rows of A the operator selected in the grid, in its order; none when its grid selects
    /// one row at a time (its current row is no selection).
    QList<db::DataSet::Bookmark> selectedRows() const;
    bool isFirstBlockOverA(const rtf::ScanBlock& block) const;
    void setMerging(bool on);
    void closeProgress();
    void chooseTemplate();
    void chooseFolder();
    void recordDocument();

    AppContext m_context;
    std::unique_ptr<Ui::DocumentMergeDialog> m_ui;
    ui::DataSource* m_candidatesSource;
    ui::DBGrid* m_candidateGrid;
    rtf::RtfMerge m_scanner;
    ui::FormPlacement* m_formStorage;
    // Taken when a merge starts: the merge re-reads A's rows on the grid's behalf.
    QList<db::DataSet::Bookmark> m_selection;
    // The candidates merged into the document being written, recorded with it once written.
    std::vector<int> m_mergedCandidates;
    bool m_merging = false;
};
