#pragma once

#include "core/AppContext.h"

#include <QDialog>

#include <memory>

class QListWidget;
namespace Ui {
class RebuildListsDialog;
}

/// Refills seven auxiliary lists from the texts stored in candidates and vacancies.
class RebuildListsDialog final : public QDialog {
    Q_OBJECT
public:
    explicit RebuildListsDialog(AppContext context, QWidget* parent = nullptr);
    ~RebuildListsDialog() override;

    void rebuildLists();  // Recriar Tabelas
    void closeDialog();  // Fechar
    QStringList summary() const;

private:
    void rebuild(const QString& source, const QString& column, const QString& list);
    void keepCounterAbove(const QString& list, int highest);

    AppContext m_context;
    std::unique_ptr<Ui::RebuildListsDialog> m_ui;
    QListWidget* m_summary;
};
