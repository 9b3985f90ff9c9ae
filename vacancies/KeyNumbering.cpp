/*
 * Helpers shared by the company and vacancy windows. One shows the key edit for the numbering
 * mode, the other fills a typed row's missing key.
 */
#include "vacancies/KeyNumbering.h"

#include "maintenance/RecordWindow.h"
#include "platform/db/Field.h"
#include "platform/ui/DataControls.h"

#include <QPalette>

void showKeyEdit(ui::DBEdit* edit, bool autoCode)
{
    edit->setAlwaysReadOnly(autoCode);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, edit->window()->palette().color(autoCode ? QPalette::Button : QPalette::Base));
    edit->setPalette(p);
    edit->setProperty("autoCode", autoCode);
}

void numberTypedRow(RecordWindow& window)
{
    db::DataSet& ds = window.dataSet();
    if (!window.autoNumbering || ds.state() != db::DataSet::State::Insert || window.keyField.isEmpty())
        return;
    db::Field& key = ds.fieldByName(window.keyField);
    // A key the operator has already typed is kept, and only a null key takes nextNumber().
    if (key.isNull())
        key.setValue(window.nextNumber());
}
