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
    void ActImprimirExecute();
    void actSairExecute() { close(); }
    QComboBox* lists() const { return CbListaDoc; }
    /// The code of the list chosen now; nullopt without one.
    std::optional<qint16> chosenKey() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    AppContext m_context;
    QComboBox* CbListaDoc;
    QList<QPair<QString, QString>> m_pairs;  // code = description
    bool m_shown = false;
};
