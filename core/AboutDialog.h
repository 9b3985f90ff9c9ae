#pragma once

#include "core/AppContext.h"

#include <QDialog>

#include <memory>

namespace Ui {
class AboutDialog;
}

/// The about box: the program's version and what it is for.
class AboutDialog final : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(AppContext context, QWidget* parent = nullptr);
    ~AboutDialog() override;
    QString versionText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showVersion();
    std::unique_ptr<Ui::AboutDialog> m_ui;
};
