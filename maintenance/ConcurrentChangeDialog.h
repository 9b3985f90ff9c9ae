#pragma once

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QTableWidget;

/// Tells the operator that the record he is saving was changed (or deleted) by another desk
/// after he opened it, shows the other's values beside his own, and lets him decide: save his
/// values over the other's, take the values now saved, or go on editing.
class ConcurrentChangeDialog final : public QDialog {
    Q_OBJECT
public:
    enum class Choice { KeepEditing, KeepMine, TakeSaved };
    struct Row {
        QString caption;  // the field as the window labels it
        QString saved;    // what the database holds now
        QString mine;     // what the operator's screen holds
    };

    /// `rows` empty and `deleted` set: the record is gone; only taking that (dropping the edit)
    /// or going on editing is offered.
    ConcurrentChangeDialog(const QString& message, const QList<Row>& rows, bool deleted, QWidget* parent = nullptr);

    Choice choice() const { return m_choice; }
    QLabel* messageLabel() const { return m_message; }
    QTableWidget* valuesTable() const { return m_values; }
    /// Null when the record was deleted.
    QPushButton* keepMineButton() const { return m_keepMine; }
    QPushButton* takeSavedButton() const { return m_takeSaved; }
    QPushButton* keepEditingButton() const { return m_keepEditing; }

private:
    void choose(Choice choice);

    Choice m_choice = Choice::KeepEditing;
    QLabel* m_message = nullptr;
    QTableWidget* m_values = nullptr;
    QPushButton* m_keepMine = nullptr;
    QPushButton* m_takeSaved = nullptr;
    QPushButton* m_keepEditing = nullptr;
};
