#pragma once

#include <QDialog>

#include <memory>

class QProgressBar;
namespace i18n {
class LanguageManager;
}
namespace Ui {
class ProgressWindow;
}

/// The shared progress window of long work (the document merge): hidden until shown, centred
/// on the screen, one bar from 0 to 100.
class ProgressWindow final : public QDialog {
    Q_OBJECT
public:
    explicit ProgressWindow(i18n::LanguageManager& languages, QWidget* parent = nullptr);
    ~ProgressWindow() override;
    QProgressBar* Bar() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::ProgressWindow> m_ui;
};

/// The program's progress window, set by start-up.
extern ProgressWindow* g_progressWindow;
