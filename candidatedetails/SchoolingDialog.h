#pragma once

#include "maintenance/RecordWindow.h"

#include <memory>

namespace Ui {
class SchoolingDialog;
}

/// "Formação Escolar": one schooling or course row of a candidate (TCANDIDATOCURSO). Opened
/// by the candidate window for a new row (m_record opened empty, then actAdicionar) or for
/// the row given by SetRecordKey; several rows may be added in one opening.
class SchoolingDialog final : public RecordWindow {
    Q_OBJECT
public:
    /// The rows added belong to candidateKey.
    SchoolingDialog(AppContext context, int candidateKey, QWidget* parent = nullptr);
    ~SchoolingDialog() override;

    /// The row to edit: m_record (closed here when open) selects it once opened.
    void SetRecordKey(int candidateKey, int counter);
    /// The counter of the row this opening stored last; null before any.
    QVariant savedCounter() const { return m_savedCounter; }

    void saveChanges() override;
    void editCourseList();

protected:
    void firstShown() override;

private:
    void setNewRowKey();
    void numberNewRow();

    std::unique_ptr<Ui::SchoolingDialog> m_ui;
    db::DataSet m_courses;
    int m_candidateKey;
    QVariant m_savedCounter;
};
