#pragma once

#include "maintenance/RecordWindow.h"

class QComboBox;
class QLabel;
class QListWidget;
class QSplitter;
class ValueGrid;
namespace Ui {
class CandidateDynamicInfoWindow;
}

/// "Informações Adicionais do Candidato": one candidate's values of the agency's own fields,
/// group by group. The grid is a working copy of one group's values: Confirmar, or choosing
/// another group, writes every row of it and commits; Cancelar reads the group again; Sair drops
/// what was typed since.
///
/// The candidate window opens it so:
///
///     CandidateDynamicInfoWindow window(context, this);
///     window.LoadCandidate(candidateKey);
///     context.services.runModal(window);
class CandidateDynamicInfoWindow final : public RecordWindow {
    Q_OBJECT
public:
    explicit CandidateDynamicInfoWindow(AppContext context, QWidget* parent = nullptr);
    ~CandidateDynamicInfoWindow() override;

    /// Opens the group list and shows the values of the candidate in the group of its current
    /// row (the first group by name); no shown group gives an empty grid.
    void LoadCandidate(int candidateKey);
    int m_candidateKey = 0;

    void cancelChanges() override;
    void saveChanges() override;

    /// Fills the grid with the shown fields of a group and the candidate's values of them.
    void LoadGroupFields(int group);
    /// Fills the list combo with the options of a list field.
    void LoadListValues(int field);
    /// Writes one value, inserting the candidate's row of the field when it has none. False
    /// (after ERRGRAVDADO was shown) when it failed.
    bool SaveFieldValue(int candidate, int field, const QString& value);
    /// Empties the grid down to one data row without field.
    void ClearGrid();

    /// The group whose fields the grid shows; 0 when none.
    int shownGroup() const { return m_shownGroup; }

    QListWidget* m_groupList;
    ValueGrid* m_valueGrid;
    QComboBox* m_listCombo;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum { FieldCodeRole = Qt::UserRole + 1, FieldTypeRole };
    void fillGroupList();
    int currentGroup();
    void showChosenGroup(int row);
    void placeListEditor(int row, int column);
    void takeListChoice();
    void hideListEditor();
    /// Hides the list editor without taking its value.
    void dropListEditor();
    /// What Tab does in the grid: the next cell, row by row (the previous one with Shift).
    void moveToNextCell(bool back);
    void saveShownGroup();

    std::unique_ptr<Ui::CandidateDynamicInfoWindow> m_ui;
    int m_shownGroup = 0;
    int m_comboRow = -1;
    bool m_fillingGroups = false;
    bool m_droppingList = false;
};
