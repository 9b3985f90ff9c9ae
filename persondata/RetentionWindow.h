#pragma once

#include "core/AppContext.h"
#include "platform/db/DataSet.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;
namespace ui {
class DataSource;
class DBGrid;
}

/// "CVs além do prazo de guarda": the candidates without contact for longer than the retention
/// period (AP001.INI [Privacidade] RetencaoMeses), with what an erasure of the current one would
/// remove, and the erasure of them all in one step after a confirmation, with progress and a way
/// to stop. Those in a selection process are kept anonymised.
class RetentionWindow final : public QDialog {
    Q_OBJECT
public:
    explicit RetentionWindow(AppContext context, QWidget* parent = nullptr);
    ~RetentionWindow() override;

    void runConsultation();
    /// Makes the period on screen the agency's setting (AP001.INI [Privacidade] RetencaoMeses).
    void saveMonthsAsSetting();
    void eraseAll();
    void openPersonData();

    // For those who watch the window (and tests).
    db::DataSet& candidates() { return m_candidates; }
    QSpinBox* monthsBox() const { return m_months; }
    QPushButton* runButton() const { return m_run; }
    QPushButton* saveMonthsButton() const { return m_saveMonths; }
    QPushButton* eraseAllButton() const { return m_eraseAll; }
    QPushButton* personDataButton() const { return m_personData; }
    ui::DBGrid* grid() const { return m_grid; }
    QLabel* preview() const { return m_preview; }
    QString statusText() const;
    /// Candidates erased by the last run of "Excluir todos" (stopped runs: those done).
    int lastErasedCount() const { return m_lastErased; }

private:
    void buildForm();
    void showPreview();
    void showStatus();

    AppContext m_context;
    db::DataSet m_candidates;
    ui::DataSource* m_source;
    QSpinBox* m_months = nullptr;
    QLabel* m_limitLabel = nullptr;
    QPushButton* m_run = nullptr;
    QPushButton* m_saveMonths = nullptr;
    QPushButton* m_personData = nullptr;
    QPushButton* m_eraseAll = nullptr;
    ui::DBGrid* m_grid = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_status = nullptr;
    QTimer* m_previewTimer = nullptr;
    QDate m_limit;
    bool m_columnsSet = false;
    int m_lastErased = 0;
};
