/*
 * Strips a sub-record dialog down to adding and confirming one row, with no delete, locate or
 * navigator.
 */
#include "candidatedetails/SubRecordDialog.h"

#include "maintenance/RecordWindow.h"
#include "platform/ui/DBNavigator.h"

void setUpSubRecordDialog(RecordWindow& dialog)
{
    dialog.setActionVisible(QStringLiteral("actApagar"), false);
    dialog.setActionVisible(QStringLiteral("ActLocalizar"), false);
    dialog.navigator()->hide();
}
