#pragma once

#include "platform/ui/Services.h"

#include <QPointer>

namespace ui {

/// The real desktop: QMessageBox, QFileDialog, QDesktopServices, the system clock.
class DesktopServices final : public Services {
public:
    /// Message boxes are centred on this window when it exists.
    void setParentWindow(QWidget* w) { m_parent = w; }
    /// The title of every message box: the application's title, given by the program.
    void setTitle(const QString& title) { m_title = title; }
    const QString& title() const { return m_title; }

    void showMessage(const QString& text) override;
    void showError(const QString& text) override;
    void showError(const QString& text, const QString& details) override;
    void showWarning(const QString& text) override;
    Answer ask(const QString& text, Buttons buttons) override;
    int runModal(QDialog& window) override;
    QString chooseOpenFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override;
    QString chooseSaveFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override;
    QString chooseFolder(QWidget* parent, const QString& title, const QString& folder) override;
    bool openWithAssociatedProgram(const QString& path) override;
    QDateTime now() override;

private:
    QWidget* parentWindow() const;
    QPointer<QWidget> m_parent;
    QString m_title;
};

} // namespace ui
