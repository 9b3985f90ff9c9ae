#pragma once

#include "core/AppContext.h"
#include "persondata/PersonData.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTreeWidget;

/// "Dados do titular": every place a candidate appears (his rows, his files, the documents merged
/// for him, the mail link's copies and logs naming him), his consent, and the two requests a
/// person may make: a copy of it all (Exportar) and its erasure (Excluir dados).
class PersonDataWindow final : public QDialog {
    Q_OBJECT
public:
    PersonDataWindow(AppContext context, int candidate, QWidget* parent = nullptr);
    ~PersonDataWindow() override;

    /// Reads the person's data again and shows it; false when the candidate is gone.
    bool reload();
    void exportData();
    void eraseData();
    void saveConsent();

    /// Whether the person's data was erased from this window (the caller refreshes its rows).
    bool erased() const { return m_erased; }
    /// Whether anything of his was written from this window: his erasure or his consent.
    bool changed() const { return m_erased || m_consentSaved; }
    const std::optional<persondata::PersonData>& person() const { return m_person; }

    // For those who watch the window (and tests).
    QTreeWidget* tree() const { return m_tree; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* eraseButton() const { return m_erase; }
    QDateEdit* consentEdit() const { return m_consent; }
    QCheckBox* consentBox() const { return m_consentGiven; }
    QPushButton* saveConsentButton() const { return m_saveConsent; }

    /// What an erasure of this person removes and keeps, as the confirmation names it.
    static QString erasureSummary(const persondata::PersonData& person);

private:
    void buildForm();
    void fillTree();

    AppContext m_context;
    int m_candidate;
    persondata::Places m_places;
    std::optional<persondata::PersonData> m_person;
    QLabel* m_heading = nullptr;
    QTreeWidget* m_tree = nullptr;
    QCheckBox* m_consentGiven = nullptr;
    QDateEdit* m_consent = nullptr;
    QPushButton* m_saveConsent = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_erase = nullptr;
    bool m_erased = false;
    bool m_consentSaved = false;
    bool m_consentEdited = false;  // typed and not saved yet
};
