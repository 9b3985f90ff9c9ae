#pragma once

class RecordWindow;

/// What the four sub-record dialogs of a candidate share: the tool bar offers Adicionar,
/// Cancelar, Confirmar and Sair only (a row is deleted from its page, and there is nothing to
/// locate in a dialog holding one row) and no record navigator.
void setUpSubRecordDialog(RecordWindow& dialog);
