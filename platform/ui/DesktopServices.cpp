/*
 * Implements Services on the real desktop. Message boxes, questions and modal windows go to Qt's
 * standard dialogs, titled with m_title and parented by parentWindow. File choosers pass through
 * to QFileDialog. Documents open through QDesktopServices, and the clock is the system's.
 */
#include "platform/ui/DesktopServices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace ui {

QWidget* DesktopServices::parentWindow() const
{
    // Parent choice runs in order: an open modal dialog, then the active window, then the window
    // given by setParentWindow (null if it has been destroyed).
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return m_parent;
}

void DesktopServices::showMessage(const QString& text)
{
    QMessageBox::information(parentWindow(), m_title, text);
}

void DesktopServices::showError(const QString& text)
{
    QMessageBox::critical(parentWindow(), m_title, text);
}

void DesktopServices::showError(const QString& text, const QString& details)
{
    // With no details this is the plain error box, with no empty "Show Details" section.
    if (details.isEmpty()) {
        showError(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, m_title, text, QMessageBox::Ok, parentWindow());
    box.setDetailedText(details);
    box.exec();
}

void DesktopServices::showWarning(const QString& text)
{
    QMessageBox::warning(parentWindow(), m_title, text);
}

Answer DesktopServices::ask(const QString& text, Buttons buttons)
{
    // Yes/No is the base set. YesNoCancel adds Cancel, OkCancel replaces the whole set, and any
    // other value keeps Yes/No.
    QMessageBox::StandardButtons set = QMessageBox::Yes | QMessageBox::No;
    if (buttons == Buttons::YesNoCancel)
        set |= QMessageBox::Cancel;
    if (buttons == Buttons::OkCancel)
        set = QMessageBox::Ok | QMessageBox::Cancel;
    // Only YesNoNoDefault makes No the default. NoButton leaves the choice to QMessageBox.
    const QMessageBox::StandardButton byDefault = buttons == Buttons::YesNoNoDefault ? QMessageBox::No : QMessageBox::NoButton;
    switch (QMessageBox::question(parentWindow(), m_title, text, set, byDefault)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Ok:
        return Answer::Ok;
    // Cancel and any other result of the box, such as a close with no matching button, count as
    // Cancel.
    default:
        return Answer::Cancel;
    }
}

int DesktopServices::runModal(QDialog& window) { return window.exec(); }

QString DesktopServices::chooseOpenFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString DesktopServices::chooseSaveFile(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, title, folder, filter);
}

QString DesktopServices::chooseFolder(QWidget* parent, const QString& title, const QString& folder)
{
    return QFileDialog::getExistingDirectory(parent, title, folder);
}

bool DesktopServices::openWithAssociatedProgram(const QString& path)
{
    // Only documents reach the desktop (windows check their type first): never a folder or a device.
    if (!QFileInfo(path).isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QDateTime DesktopServices::now() { return QDateTime::currentDateTime(); }

} // namespace ui
