#pragma once

#include "maintenance/RecordWindow.h"

class QComboBox;
class QToolButton;
namespace Ui {
class DynamicInfoFieldsWindow;
}
namespace ui {
class DBCheckBox;
class DBEdit;
class DBLookupComboBox;
class DataSource;
} // namespace ui

/// "Cadastro de Informações Adicionais": the agency's own candidate fields (name, group, type,
/// options of a list field, shown or not), numbered from the counter TCONFIGINFDIN. Deleting a
/// field deletes every candidate's value of it: the values mean nothing without their field.
class DynamicInfoFieldsWindow final : public RecordWindow {
    Q_OBJECT
public:
    explicit DynamicInfoFieldsWindow(AppContext context, QWidget* parent = nullptr);
    ~DynamicInfoFieldsWindow() override;

    void addNewRecord() override;
    void saveChanges() override;
    /// Refills the group lookup (table TGRUPOINFDIN) or the type combo box ("CONSTANTES").
    void LoadList(const QString& table, const QString& column);
    /// The groups button: the list editor on the groups, then the group lookup again.
    void editGroupList();

    /// The shown groups behind the group lookup.
    db::DataSet& groups() { return m_groups; }

    ui::DBEdit* m_codeEdit;
    ui::DBEdit* m_nameEdit;
    ui::DBEdit* m_optionsEdit;
    ui::DBCheckBox* m_shownCheck;
    QComboBox* m_typeCombo;
    ui::DBLookupComboBox* m_groupCombo;
    QToolButton* m_groupListButton;

protected:
    void firstShown() override;
    void windowClosed() override;

private:
    void showFieldType();
    void setFieldType();

    std::unique_ptr<Ui::DynamicInfoFieldsWindow> m_ui;
    db::DataSet m_groups;
    ui::DataSource* m_groupsSource;
};
