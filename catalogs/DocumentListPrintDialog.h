#pragma once

#include "core/AppContext.h"

#include <QDialog>
#include <QList>
#include <QPair>

class QComboBox;

/// Chooses one document list and prints it.
class DocumentListPrintDialog final : public QDialog {
    Q_OBJECT
public:
    explicit DocumentListPrintDialog(AppContext context, QWidget* parent = nullptr);
    void printListing();
    void closeDialog() { close(); }
    QComboBox* lists() const { return m_listCombo; }
    /// The code of the list chosen now; nullopt without one.
    std::optional<qint16> chosenKey() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadDocumentLists();
    AppContext m_context;
    QComboBox* m_listCombo;
    QList<QPair<QString, QString>> m_pairs;  // code = description
    bool m_shown = false;
};
