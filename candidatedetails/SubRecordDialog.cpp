#include "candidatedetails/SubRecordDialog.h"

#include "maintenance/uFormManutGeral.h"
#include "platform/ui/DBNavigator.h"

void setUpSubRecordDialog(TfrmMainManut& dialog)
{
    dialog.setActionVisible(QStringLiteral("actApagar"), false);
    dialog.setActionVisible(QStringLiteral("ActLocalizar"), false);
    dialog.navigator()->hide();
}
