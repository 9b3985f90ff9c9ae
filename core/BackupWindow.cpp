/*
 * The backup window: it keeps the backup folder, the number of copies to keep and the automatic
 * interval in the Backup section of AP001.INI, lists the copies found in the folder, and runs a
 * backup or a restore through backup::makeBackup and backup::restoreBackup. During a run,
 * setWorking disables the other buttons and showProgress reports each step and processes events,
 * so a click on stop or close can set m_stopAsked, which the callback returns to the backup.
 * backUpIfDue runs the same backup without the window, with a progress dialog, when the newest
 * copy is older than the interval. Both backup and restore only run when the database is on this
 * computer.
 */
#include "core/BackupWindow.h"

#include "core/DataModule.h"
#include "core/DatabaseBackup.h"
#include "platform/db/DbError.h"
#include "platform/db/ServiceManager.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Services.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// Section of AP001.INI that holds the three settings.
const QString kSection = QStringLiteral("Backup");
constexpr int kDefaultKeep = 7;
constexpr int kDefaultIntervalDays = 1;

QString backupText(const char* text) { return QCoreApplication::translate("backup", text); }

struct Settings {
    QString folder;
    int keep = kDefaultKeep;
    int intervalDays = kDefaultIntervalDays;  // 0: no backup when the program ends
};

QString iniPath(const AppContext& context) { return context.appDir + QStringLiteral("AP001.INI"); }

Settings readSettings(const AppContext& context)
{
    Settings s;
    try {
        ini::IniFile ini(iniPath(context));
        s.folder = ini.readString(kSection, QStringLiteral("Pasta"), QString());
        // At least one copy is kept, and a negative interval counts as 0.
        s.keep = std::max(1, ini.readInteger(kSection, QStringLiteral("Manter"), kDefaultKeep));
        s.intervalDays = std::max(0, ini.readInteger(kSection, QStringLiteral("IntervaloDias"), kDefaultIntervalDays));
    } catch (...) {
        // Unreadable settings: the defaults, and no folder yet.
    }
    return s;
}

backup::Login loginOf(const AppContext& context)
{
    const db::Connection& c = context.dataModule.connection;
    return {c.userName(), c.password()};
}

bool isOnThisComputer(const AppContext& context)
{
    // Only when the service manager name derived from the database name is "service_mgr" does the
    // database count as local.
    return db::ServiceManager::managerName(context.dataModule.connection.databaseName()) == QStringLiteral("service_mgr");
}

QString errorText(const std::exception& e)
{
    // A database error's own message rather than its what().
    if (const auto* dbError = dynamic_cast<const db::DbError*>(&e))
        return dbError->message();
    return QString::fromUtf8(e.what());
}

} // namespace

BackupWindow::BackupWindow(AppContext context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("BackupWindow"));
    setWindowTitle(backupText("Cópia de Segurança"));
    // The folder edit must be filled by loadSettings before listBackups reads it.
    buildForm();
    loadSettings();
    listBackups();
    resize(560, 420);
}

void BackupWindow::buildForm()
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    auto* folderLabel = new QLabel(backupText("&Pasta das cópias:"), this);
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("folder"));
    m_folder->setReadOnly(true);
    folderLabel->setBuddy(m_folder);
    m_chooseFolder = new QPushButton(backupText("&Escolher..."), this);
    m_chooseFolder->setObjectName(QStringLiteral("chooseFolder"));
    form->addWidget(folderLabel, 0, 0);
    form->addWidget(m_folder, 0, 1);
    form->addWidget(m_chooseFolder, 0, 2);

    auto* keepLabel = new QLabel(backupText("&Manter as últimas:"), this);
    m_keep = new QSpinBox(this);
    m_keep->setObjectName(QStringLiteral("keep"));
    // A kept count above 365 in the INI is brought into this range by the spin box.
    m_keep->setRange(1, 365);
    m_keep->setSuffix(QLatin1Char(' ') + backupText("cópias"));
    keepLabel->setBuddy(m_keep);
    form->addWidget(keepLabel, 1, 0);
    form->addWidget(m_keep, 1, 1, Qt::AlignLeft);

    auto* automaticLabel = new QLabel(backupText("Cópia &automática ao sair:"), this);
    m_automatic = new QComboBox(this);
    m_automatic->setObjectName(QStringLiteral("automatic"));
    // Each item carries its interval in days, matched by findData when loading and written back
    // when saving.
    m_automatic->addItem(backupText("Nunca"), 0);
    m_automatic->addItem(backupText("Uma vez por dia"), 1);
    m_automatic->addItem(backupText("Uma vez por semana"), 7);
    automaticLabel->setBuddy(m_automatic);
    form->addWidget(automaticLabel, 2, 0);
    form->addWidget(m_automatic, 2, 1, Qt::AlignLeft);
    form->setColumnStretch(1, 1);
    layout->addLayout(form);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("backups"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({backupText("Cópias na pasta"), backupText("Tamanho")});
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(m_list, 1);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setVisible(false);
    layout->addWidget(m_progress);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    auto* buttons = new QDialogButtonBox(this);
    m_backUp = buttons->addButton(backupText("&Fazer cópia agora"), QDialogButtonBox::ActionRole);
    m_backUp->setObjectName(QStringLiteral("backUp"));
    m_restore = buttons->addButton(backupText("&Restaurar a cópia..."), QDialogButtonBox::ActionRole);
    m_restore->setObjectName(QStringLiteral("restore"));
    m_stop = buttons->addButton(backupText("&Interromper"), QDialogButtonBox::ActionRole);
    m_stop->setObjectName(QStringLiteral("stop"));
    m_stop->setEnabled(false);
    m_close = buttons->addButton(QDialogButtonBox::Close);
    m_close->setText(backupText("F&echar"));
    layout->addWidget(buttons);

    connect(m_chooseFolder, &QPushButton::clicked, this, [this] { chooseFolder(); });
    connect(m_backUp, &QPushButton::clicked, this, [this] { makeBackupNow(); });
    connect(m_restore, &QPushButton::clicked, this, [this] { restoreSelected(); });
    connect(m_stop, &QPushButton::clicked, this, [this] { m_stopAsked = true; });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // Every change of the two settings is written at once.
    connect(m_keep, &QSpinBox::valueChanged, this, [this] { saveSettings(); });
    connect(m_automatic, &QComboBox::currentIndexChanged, this, [this] { saveSettings(); });
}

void BackupWindow::loadSettings()
{
    const Settings s = readSettings(m_context);
    // Blocks the change signals so that loading does not write the settings straight back.
    const QSignalBlocker keepQuiet(m_keep);
    const QSignalBlocker automaticQuiet(m_automatic);
    m_folder->setText(QDir::toNativeSeparators(s.folder));
    m_keep->setValue(s.keep);
    const int at = m_automatic->findData(s.intervalDays);
    // An interval that is none of 0, 1 or 7 (say 3) shows as once a day, and is written only when
    // something changes.
    m_automatic->setCurrentIndex(at >= 0 ? at : 1);
}

void BackupWindow::saveSettings()
{
    try {
        ini::IniFile ini(iniPath(m_context));
        // Stored with forward slashes, shown with the platform's separators.
        ini.writeString(kSection, QStringLiteral("Pasta"), QDir::fromNativeSeparators(m_folder->text()));
        ini.writeInteger(kSection, QStringLiteral("Manter"), m_keep->value());
        ini.writeInteger(kSection, QStringLiteral("IntervaloDias"), m_automatic->currentData().toInt());
    } catch (const std::exception& e) {
        m_context.services.showError(errorText(e));
    }
}

bool BackupWindow::chooseFolder()
{
    const QString chosen = m_context.services.chooseFolder(this, backupText("Pasta das cópias de segurança"),
                                                           QDir::fromNativeSeparators(m_folder->text()));
    // A cancelled choice leaves the folder and the list as they were.
    if (chosen.isEmpty())
        return false;
    m_folder->setText(QDir::toNativeSeparators(chosen));
    saveSettings();
    listBackups();
    return true;
}

void BackupWindow::listBackups()
{
    m_list->clear();
    const QString folder = QDir::fromNativeSeparators(m_folder->text());
    if (folder.isEmpty())
        return;
    const QLocale locale;
    // Listed in the order backupsIn returns; the first row is selected, and backUpIfDue takes the
    // first file as the most recent copy.
    for (const QString& file : backup::backupsIn(folder)) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, backup::takenAt(file).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        item->setText(1, locale.formattedDataSize(QFileInfo(file).size(), 1, QLocale::DataSizeTraditionalFormat));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        if (m_list->topLevelItemCount() == 1)
            m_list->setCurrentItem(item);
        item->setToolTip(0, QDir::toNativeSeparators(file));
        // The full path is kept on the row for restoreSelected.
        item->setData(0, Qt::UserRole, file);
    }
}

void BackupWindow::showForRestoring()
{
    setWindowTitle(backupText("Restaurar Cópia"));
    // Enter restores the selected copy instead of making a new one.
    m_backUp->setAutoDefault(false);
    m_restore->setDefault(true);
    m_list->setFocus();
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

QString BackupWindow::statusText() const { return m_status->text(); }

bool BackupWindow::makeBackupNow()
{
    // showProgress processes events, so a click during a run could re-enter; it is refused.
    if (m_working)
        return false;
    if (!isOnThisComputer(m_context)) {
        m_context.services.showMessage(backupText("O banco de dados está num servidor: as cópias de segurança são feitas no próprio "
                                                  "servidor (korvane-backup)."));
        return false;
    }
    // An empty folder asks for one first; cancelling that choice ends without a backup.
    if (m_folder->text().isEmpty() && !chooseFolder())
        return false;
    setWorking(true);
    bool good = false;
    try {
        const backup::Result result = backup::makeBackup(
            m_context.dataModule.connection.databaseName(), loginOf(m_context), QDir::fromNativeSeparators(m_folder->text()),
            m_keep->value(), [this](const QString& step, int percent) { return showProgress(step, percent); });
        m_status->setText(backupText("Cópia concluída e conferida: %1").arg(QDir::toNativeSeparators(result.file)));
        good = true;
    } catch (const std::exception& e) {
        // When the run ends in an exception, m_stopAsked tells an interruption from a failure.
        m_status->setText(m_stopAsked ? backupText("Cópia interrompida: nenhuma cópia nova foi gravada.")
                                      : backupText("A cópia não foi feita: %1").arg(errorText(e)));
    }
    // Must come after the status text, because it clears m_stopAsked.
    setWorking(false);
    listBackups();
    return good;
}

void BackupWindow::setWorking(bool working)
{
    m_working = working;
    // Each start and end of a run clears the stop request.
    m_stopAsked = false;
    for (QWidget* w : {static_cast<QWidget*>(m_backUp), static_cast<QWidget*>(m_restore), static_cast<QWidget*>(m_chooseFolder),
                       static_cast<QWidget*>(m_close)})
        w->setEnabled(!working);
    m_stop->setEnabled(working);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setVisible(working);
}

bool BackupWindow::showProgress(const QString& step, int percent)
{
    m_status->setText(step);
    if (percent >= 0) {
        m_progress->setRange(0, 100);
        m_progress->setValue(percent);
    } else {
        // A negative percent turns the bar into a busy indicator.
        m_progress->setRange(0, 0);
    }
    QApplication::processEvents();
    // Returning false tells the running backup that a stop was asked.
    return !m_stopAsked;
}

bool BackupWindow::restoreSelected()
{
    if (m_working)
        return false;
    const QTreeWidgetItem* chosen = m_list->currentItem();
    if (!chosen) {
        m_context.services.showMessage(backupText("Escolha na lista a cópia a restaurar."));
        return false;
    }
    if (!isOnThisComputer(m_context)) {
        m_context.services.showMessage(backupText("O banco de dados está num servidor: a restauração é feita no próprio servidor."));
        return false;
    }
    if (m_context.services.ask(backupText("Pôr a cópia de %1 no lugar do banco de dados atual? O banco atual é guardado ao "
                                          "lado dele, com outro nome.").arg(chosen->text(0)),
                               ui::Buttons::YesNo) != ui::Answer::Yes)
        return false;
    // Read before the database is released and the controls change.
    const QString file = chosen->data(0, Qt::UserRole).toString();
    const QString databaseName = m_context.dataModule.connection.databaseName();
    const backup::Login login = loginOf(m_context);
    setWorking(true);
    // setWorking just enabled the stop button; a restore turns it off again.
    m_stop->setEnabled(false);  // a restore runs to its end
    bool done = false;
    try {
        // The file must be the engine's alone while it is swapped.
        m_context.dataModule.releaseDatabase();
        const backup::Restored restored =
            backup::restoreBackup(databaseName, login, file, [this](const QString& step, int percent) { return showProgress(step, percent); });
        m_status->setText(backupText("Cópia restaurada. O banco de dados anterior foi guardado em %1; apague-o quando tiver "
                                     "conferido os dados restaurados.")
                              .arg(QDir::toNativeSeparators(restored.keptDatabase)));
        done = true;
    } catch (const std::exception& e) {
        m_status->setText(backupText("A cópia não foi restaurada: %1").arg(errorText(e)));
    }
    // The list is not refreshed after a restore.
    setWorking(false);
    return done;
}


void BackupWindow::reject()
{
    // Closing while it works asks it to stop first.
    if (m_working) {
        // The window stays open; the running work sees the request at its next progress call.
        m_stopAsked = true;
        return;
    }
    QDialog::reject();
}

void BackupWindow::backUpIfDue(const AppContext& context, QWidget* parent)
{
    const Settings s = readSettings(context);
    // Nothing is done without a folder, with the interval at 0, or with a database on a server.
    if (s.folder.isEmpty() || s.intervalDays <= 0 || !isOnThisComputer(context))
        return;
    const QStringList existing = backup::backupsIn(s.folder);
    // With the newest copy taken at 10:00 and an interval of 1 day, no backup runs until 10:00 the
    // next day.
    if (!existing.isEmpty() && backup::takenAt(existing.front()).addDays(s.intervalDays) > QDateTime::currentDateTime())
        return;
    QProgressDialog progress(backupText("Fazendo a cópia de segurança do banco de dados..."), backupText("&Interromper"), 0, 100, parent);
    progress.setObjectName(QStringLiteral("automaticBackup"));
    progress.setWindowTitle(backupText("Cópia de Segurança"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    // Without these, the dialog would close or reset when the value reaches 100.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    try {
        backup::makeBackup(context.dataModule.connection.databaseName(), loginOf(context), s.folder, s.keep,
                           [&progress](const QString& step, int percent) {
                               progress.setLabelText(step);
                               if (percent >= 0) {
                                   progress.setRange(0, 100);
                                   progress.setValue(percent);
                               } else {
                                   progress.setRange(0, 0);
                                   progress.setValue(0);
                               }
                               QApplication::processEvents();
                               // Cancelling the dialog tells the backup to stop.
                               return !progress.wasCanceled();
                           });
    } catch (const std::exception& e) {
        // A cancelled backup ends silently; any other failure is reported.
        if (!progress.wasCanceled())
            context.services.showError(backupText("A cópia de segurança automática não foi feita: %1").arg(errorText(e)));
    }
}
