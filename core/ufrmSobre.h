#pragma once

#include "core/AppContext.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmSobre;
}

/// The about box: the program's version and what it is for.
class TfrmSobre final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSobre(AppContext context, QWidget* parent = nullptr);
    ~TfrmSobre() override;
    QString versionText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    std::unique_ptr<Ui::TfrmSobre> m_ui;
};
