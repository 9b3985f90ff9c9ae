/*
 * Keeps the base-language texts in one table that is built on first use, and looks texts up by
 * name. An unknown name throws an exception instead of returning an empty text.
 */
#include "core/Constants.h"

#include <stdexcept>

const QHash<QString, QString>& baseConstants()
{
    // A function-local static, so the table is built once, on the first call, and shared by every
    // later lookup.
    static const QHash<QString, QString> table{
        {QStringLiteral("ERRATUALIBD"),
         QStringLiteral(" erro(s) ocorreu(ram) ao tentar atualizar a BD do sistema. Avise o suporte!")},
        {QStringLiteral("MSGSCRPTSUC"), QStringLiteral("Script de atualização do BD executado com sucesso !")},
        {QStringLiteral("MSGCONFGRAV"), QStringLiteral("Confirma a gravação dos dados?")},
        {QStringLiteral("MSGCONFEXCL"), QStringLiteral("Confirma a exclusão deste registro?")},
        {QStringLiteral("MSGRAVALTER"), QStringLiteral("Deseja salvar as alterações")},
        {QStringLiteral("TXTLOCALREG"), QStringLiteral("Localize o registro")},
        {QStringLiteral("TXTDESCRICA"), QStringLiteral("Descrição")},
        {QStringLiteral("TXTTODAS___"), QStringLiteral("Todas")},
        {QStringLiteral("ERRCARCAMPO"), QStringLiteral("Ocorreu um erro ao carregar o campo . Avise o suporte!")},
    };
    return table;
}

QString ConstantText(const QString& name)
{
    const auto& table = baseConstants();
    const auto it = table.constFind(name);
    // The exception message includes the name, so the missing constant can be found from the
    // error.
    if (it == table.constEnd())
        throw std::out_of_range("unknown text constant " + name.toStdString());
    return *it;
}
