#pragma once

#include "core/AppContext.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTreeWidget;

/// "Cópia de Segurança": where the backups of the database go (a folder chosen once), how many
/// are kept, whether one is made when the program ends, the backups there, and a backup made
/// now, with its progress and a way to stop it. The settings live in AP001.INI, [Backup].
class BackupWindow final : public QDialog {
    Q_OBJECT
public:
    explicit BackupWindow(AppContext context, QWidget* parent = nullptr);

    /// Makes a backup now (asking for the folder first when none is set); true when a good
    /// backup was written.
    bool makeBackupNow();
    /// Puts the backup chosen in the list in place of the database, after the operator says
    /// so; the database as it was is kept beside it. True when it was done.
    bool restoreSelected();
    /// Opened for a restore ("Restaurar Cópia"): the list of backups in focus, its newest
    /// chosen, and Enter restores it.
    void showForRestoring();

    /// At the program's end: a backup when the automatic one is on and the newest backup in
    /// the folder is older than its interval, shown with its progress (and a way to stop it).
    /// Only for a database of this computer; a server's backups are the server's job.
    static void backUpIfDue(const AppContext& context, QWidget* parent);

    // For those who watch the window (and tests).
    QLineEdit* folderEdit() const { return m_folder; }
    QPushButton* chooseFolderButton() const { return m_chooseFolder; }
    QSpinBox* keepBox() const { return m_keep; }
    QComboBox* automaticBox() const { return m_automatic; }
    QTreeWidget* backupList() const { return m_list; }
    QPushButton* backUpButton() const { return m_backUp; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* restoreButton() const { return m_restore; }
    QString statusText() const;

private:
    void buildForm();
    void loadSettings();
    void saveSettings();
    bool chooseFolder();
    void listBackups();
    void setWorking(bool working);
    bool showProgress(const QString& step, int percent);
    void reject() override;

    AppContext m_context;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_chooseFolder = nullptr;
    QSpinBox* m_keep = nullptr;
    QComboBox* m_automatic = nullptr;
    QTreeWidget* m_list = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_backUp = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_close = nullptr;
    bool m_working = false;
    bool m_stopAsked = false;
};
