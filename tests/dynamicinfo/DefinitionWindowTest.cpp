/*
 * Tests the window that edits the field definitions kept in TCONFIGINFDIN, working it through
 * clicks and keys on a fresh window built by open(). Values are read back either from the window's
 * dataset through ds(), or from the database through stored() and committed(), which show only
 * what Confirmar committed. choose() drives a combo box by keyboard, starting from its first item,
 * so the pick does not depend on which item was current. The tests cover numbering of new fields,
 * the rule that a field needs a group, the type codes, deletion of candidates' values and the
 * group list editor.
 */
#include "dynamicinfo/DynamicInfoFieldsWindow.h"
#include "maintenance/CodeListEditor.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ChoiceControls.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "tests/maintenance/MaintenanceFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QToolButton>

using ui::Answer;

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }
} // namespace

/// The definitions of the agency's own fields. Demo: fields 1 Turno (list), 2 Disponível para
/// viagens (list), 3 Pretensão salarial (number), 4 Hobbies (text); groups 1 and 2.
class DefinitionWindowTest : public MaintenanceFixture {
protected:
    // The window is made active after it is shown, so focus checks such as hasFocus() and the key
    // clicks into combo popups act on this window.
    DynamicInfoFieldsWindow& open()
    {
        window = std::make_unique<DynamicInfoFieldsWindow>(context());
        window->show();
        QApplication::setActiveWindow(window.get());
        return *window;
    }
    db::DataSet& ds() { return window->dataSet(); }
    // Finds the tool button by its action name, such as actAdicionar or actConfirmar.
    void clickButton(const char* action) { QTest::mouseClick(window->toolButton(QString::fromLatin1(action)), Qt::LeftButton); }
    /// Drops the combo box down and picks an item by keys, as the operator does.
    static void choose(QComboBox* box, const QString& text)
    {
        // The click drops the list down, and the popup's item view then takes the arrow keys.
        QTest::mouseClick(box, Qt::LeftButton);
        QAbstractItemView* view = box->view();
        ASSERT_TRUE(view->isVisible());
        const int target = box->findText(text);
        ASSERT_GE(target, 0) << text.toStdString();
        // One Up per item reaches the first item from any start, then Down target times lands on
        // the wanted one. For Lista, index 2 of the five types, that is five Ups and two Downs.
        for (int i = 0; i < box->count(); ++i)  // up to the first item
            QTest::keyClick(view, Qt::Key_Up);
        for (int i = 0; i < target; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
    }
    QVariant stored(const char* column, int field)
    {
        // Reads through committed(), so a value that is still only in the window's dataset does
        // not show.
        return committed(QStringLiteral("select %1 from TCONFIGINFDIN where DWCAMPOINFDIN = %2").arg(QLatin1String(column)).arg(field));
    }
    std::unique_ptr<DynamicInfoFieldsWindow> window;
};

TEST_F(DefinitionWindowTest, ShowsTheTypesInOrderAndOnlyTheShownGroups)
{
    // Group 3 is stored with SEXIBIR 'N', so the group combo leaves it out and keeps only the two
    // demo groups.
    database.exec(u("insert into TGRUPOINFDIN (WGRUPO, SNOMEGRUPO, SEXIBIR) values (3, 'Oculto', 'N')"));
    DynamicInfoFieldsWindow& w = open();
    EXPECT_EQ(w.windowTitle(), u("Cadastro de Informações Adicionais"));
    QStringList types;
    QList<int> codes;
    for (int i = 0; i < w.m_typeCombo->count(); ++i) {
        types << w.m_typeCombo->itemText(i);
        codes << w.m_typeCombo->itemData(i).toInt();
    }
    // Texto to Tabela carry codes 1 to 4 and Nenhuma comes last with code 0, so an item's index is
    // not the code it stores.
    EXPECT_EQ(types, (QStringList{u("Texto"), u("Número"), u("Lista"), u("Tabela"), u("Nenhuma")}));
    EXPECT_EQ(codes, (QList<int>{1, 2, 3, 4, 0}));
    EXPECT_EQ(w.m_typeCombo->currentText(), u("Lista"));  // the first definition's type
    EXPECT_EQ(w.m_groupCombo->count(), 2);
    EXPECT_EQ(w.m_groupCombo->itemText(0), u("Disponibilidade"));
    // Automatic numbering is on, so the code edit is read-only, and the setting is kept in
    // AP001.INI as GerarCodigoAuto = 1 under ConfigInfDin.
    EXPECT_TRUE(w.autoNumbering);
    EXPECT_TRUE(w.m_codeEdit->isReadOnly());
    EXPECT_FALSE(w.toolButton(u("ActLocalizar"))->isVisible());
    EXPECT_TRUE(w.navigator()->isVisible());
    EXPECT_EQ(ini::IniFile(appDir + u("AP001.INI")).readString(u("ConfigInfDin"), u("GerarCodigoAuto"), QString()), u("1"));
}

TEST_F(DefinitionWindowTest, AddNumbersTheFieldAndConfirmarStoresTheChosenTypeAndGroup)
{
    DynamicInfoFieldsWindow& w = open();
    clickButton("actAdicionar");
    // The demo holds fields 1 to 4, so the new field gets 5. After Confirmar, the counter
    // WPROX_TCONFIGINFDIN in TCONTREG also holds 5.
    EXPECT_EQ(ds().fieldByName(u("DWCAMPOINFDIN")).asInteger(), 5);
    EXPECT_TRUE(w.m_nameEdit->hasFocus());
    QTest::keyClicks(w.m_nameEdit, u("Idiomas"));
    QTest::keyClicks(w.m_optionsEdit, u("Ingles;Espanhol"));
    EXPECT_TRUE(w.m_shownCheck->isChecked()) << "a new field is shown unless the operator unticks it";
    // Lista is stored as its code 3 and Outras Informações as group 2. The options text goes to
    // STIPOCAMPOCOMPL unchanged.
    choose(w.m_typeCombo, u("Lista"));
    choose(w.m_groupCombo, u("Outras Informações"));
    clickButton("actConfirmar");
    EXPECT_EQ(ds().state(), db::DataSet::State::Browse);
    EXPECT_EQ(stored("SNOMECAMPO", 5).toString(), u("Idiomas"));
    EXPECT_EQ(stored("BYTIPOCAMPO", 5).toInt(), 3);
    EXPECT_EQ(stored("BYGRUPOINFDIN", 5).toInt(), 2);
    EXPECT_EQ(stored("STIPOCAMPOCOMPL", 5).toString(), u("Ingles;Espanhol"));
    EXPECT_EQ(stored("SEXIBIR", 5).toString(), u("S"));
    EXPECT_EQ(committed(u("select WPROX_TCONFIGINFDIN from TCONTREG")).toInt(), 5);
}

// A new field without a group would never be shown: Confirmar says so and keeps the record.
TEST_F(DefinitionWindowTest, AFieldWithoutAGroupIsNotSaved)
{
    DynamicInfoFieldsWindow& w = open();
    clickButton("actAdicionar");
    QTest::keyClicks(w.m_nameEdit, u("Sem grupo"));
    choose(w.m_typeCombo, u("Texto"));
    clickButton("actConfirmar");
    // The dataset stays in Insert with the typed name, so choosing a group and confirming again
    // saves the same record.
    EXPECT_EQ(ds().state(), db::DataSet::State::Insert);
    EXPECT_EQ(services.errors, QStringList{u("O campo \"Grupo\" precisa ser preenchido.")});
    EXPECT_EQ(committed(u("select count(*) from TCONFIGINFDIN where SNOMECAMPO = 'Sem grupo'")).toInt(), 0);
    choose(w.m_groupCombo, u("Outras Informações"));
    // Unticked, it is kept hidden: the operator's choice.
    QTest::mouseClick(w.m_shownCheck, Qt::LeftButton, {}, QPoint(4, w.m_shownCheck->height() / 2));
    clickButton("actConfirmar");
    EXPECT_EQ(ds().state(), db::DataSet::State::Browse);
    EXPECT_EQ(committed(u("select SEXIBIR from TCONFIGINFDIN where SNOMECAMPO = 'Sem grupo'")).toString(), u("N"));
}

TEST_F(DefinitionWindowTest, ChangingOnlyTheTypeIsSaved)
{
    DynamicInfoFieldsWindow& w = open();
    ASSERT_EQ(ds().fieldByName(u("DWCAMPOINFDIN")).asInteger(), 1);
    // Field 1 is a list. Choosing Texto alone puts the dataset into Edit and sets BYTIPOCAMPO to
    // code 1 before anything is confirmed.
    choose(w.m_typeCombo, u("Texto"));
    EXPECT_EQ(ds().state(), db::DataSet::State::Edit);
    EXPECT_EQ(w.m_typeCombo->currentText(), u("Texto"));
    EXPECT_EQ(ds().fieldByName(u("BYTIPOCAMPO")).asInteger(), 1);
    clickButton("actConfirmar");
    EXPECT_EQ(ds().state(), db::DataSet::State::Browse) << services.errors.join(u("|")).toStdString();
    EXPECT_EQ(ds().fieldByName(u("BYTIPOCAMPO")).asInteger(), 1);
    EXPECT_EQ(stored("BYTIPOCAMPO", 1).toInt(), 1);
}

TEST_F(DefinitionWindowTest, ANewFieldStartsWithTheTypeLastShownAndWithoutAnyTypeKeepsNone)
{
    // With every definition deleted there is no type to show, so the combo starts with index -1
    // and a field saved now leaves BYTIPOCAMPO null. The new field still gets key 5, so numbering
    // does not follow the rows left in the table.
    database.exec(u("delete from TCONFIGINFDIN"));
    DynamicInfoFieldsWindow& w = open();
    EXPECT_EQ(w.m_typeCombo->currentIndex(), -1);  // nothing shown yet: no type
    clickButton("actAdicionar");
    QTest::keyClicks(w.m_nameEdit, u("Sem tipo"));
    choose(w.m_groupCombo, u("Outras Informações"));  // a field needs a group to be shown
    clickButton("actConfirmar");
    EXPECT_TRUE(stored("BYTIPOCAMPO", 5).isNull());
    EXPECT_EQ(stored("SNOMECAMPO", 5).toString(), u("Sem tipo"));
    // Choosing Número on the saved field stores code 2. The next new field then starts with Número
    // and is saved with 2 under key 6.
    choose(w.m_typeCombo, u("Número"));
    clickButton("actConfirmar");
    EXPECT_EQ(stored("BYTIPOCAMPO", 5).toInt(), 2);
    clickButton("actAdicionar");
    EXPECT_EQ(w.m_typeCombo->currentText(), u("Número"));  // kept for the new row
    QTest::keyClicks(w.m_nameEdit, u("Outro"));
    choose(w.m_groupCombo, u("Outras Informações"));
    clickButton("actConfirmar");
    EXPECT_EQ(stored("BYTIPOCAMPO", 6).toInt(), 2);
}

TEST_F(DefinitionWindowTest, DeletingAFieldDeletesEveryCandidatesValueOfIt)
{
    ASSERT_GT(committed(u("select count(*) from TCANDIDATOINFDIN where DWCAMPOINFDIN = 1")).toInt(), 0);
    open();
    // The single queued answer, Yes, is given to the deletion question.
    services.answers = {Answer::Yes};
    clickButton("actApagar");
    EXPECT_EQ(services.questions, QStringList{u("Confirma a exclusão deste registro?")});
    EXPECT_EQ(committed(u("select count(*) from TCONFIGINFDIN where DWCAMPOINFDIN = 1")).toInt(), 0);
    // The values of field 1 go with its definition while those of field 2 stay, so only the
    // deleted field's values are removed.
    EXPECT_EQ(committed(u("select count(*) from TCANDIDATOINFDIN where DWCAMPOINFDIN = 1")).toInt(), 0);
    EXPECT_GT(committed(u("select count(*) from TCANDIDATOINFDIN where DWCAMPOINFDIN = 2")).toInt(), 0);
}

TEST_F(DefinitionWindowTest, TheGroupsButtonOpensTheListEditorAndReloadsTheGroups)
{
    DynamicInfoFieldsWindow& w = open();
    QString caption;
    int columns = 0;
    // onModal stands in for the modal loop. The handler works the list editor itself, records its
    // caption and column count, adds a shown group named Idiomas, confirms, closes and returns
    // Rejected.
    services.onModal = [&](QDialog& d) {
        caption = d.windowTitle();
        auto& editor = dynamic_cast<CodeListEditor&>(d);
        columns = editor.grid()->model()->columnCount();
        // The operator adds a shown group and closes the editor.
        editor.show();
        editor.table().append();
        editor.table().fieldByName(u("SNOMEGRUPO")).setValue(u("Idiomas"));
        editor.table().fieldByName(u("SEXIBIR")).setValue(u("S"));
        QTest::mouseClick(editor.findChild<QToolButton*>(u("confirmButton")), Qt::LeftButton);
        QTest::mouseClick(editor.findChild<QToolButton*>(u("closeButton")), Qt::LeftButton);
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(w.m_groupListButton, Qt::LeftButton);
    EXPECT_EQ(services.modalWindows, QStringList{u("TfcdDiversos")});
    EXPECT_EQ(caption, u("Lista de Grupos Inf Dinamicas"));
    EXPECT_EQ(columns, 2);  // sEXIBIR and Descrição
    // Although the editor returned Rejected, the combo is reloaded with three groups, and Idiomas
    // sits at index 1, between Disponibilidade and Outras Informações.
    EXPECT_EQ(w.m_groupCombo->count(), 3);
    EXPECT_EQ(w.m_groupCombo->findText(u("Idiomas")), 1);
    EXPECT_EQ(committed(u("select SEXIBIR from TGRUPOINFDIN where SNOMEGRUPO = 'Idiomas'")).toString(), u("S"));
}

TEST_F(DefinitionWindowTest, ATypeNoItemCarriesIsKeptWhenAnotherColumnChanges)
{
    // Code 9 matches no item of the type combo, so the combo shows none (index -1).
    database.exec(u("update TCONFIGINFDIN set BYTIPOCAMPO = 9 where DWCAMPOINFDIN = 1"));
    DynamicInfoFieldsWindow& w = open();
    EXPECT_EQ(w.m_typeCombo->currentIndex(), -1);
    w.m_nameEdit->selectAll();
    QTest::keyClicks(w.m_nameEdit, u("Turno de trabalho"));
    // Only the name changes. Confirming keeps 9, so a combo with no item does not overwrite the
    // stored type.
    clickButton("actConfirmar");
    EXPECT_EQ(stored("SNOMECAMPO", 1).toString(), u("Turno de trabalho"));
    EXPECT_EQ(stored("BYTIPOCAMPO", 1).toInt(), 9);
}
