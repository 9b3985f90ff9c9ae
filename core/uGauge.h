#pragma once

#include <QDialog>

#include <memory>

class QProgressBar;
namespace i18n {
class LanguageManager;
}
namespace Ui {
class TFGauge;
}

/// The shared progress window of long work (the document merge): hidden until shown, centred
/// on the screen, one bar from 0 to 100.
class TFGauge final : public QDialog {
    Q_OBJECT
public:
    explicit TFGauge(i18n::LanguageManager& languages, QWidget* parent = nullptr);
    ~TFGauge() override;
    QProgressBar* Bar() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TFGauge> m_ui;
};

/// The program's progress window, set by start-up.
extern TFGauge* FGauge;
